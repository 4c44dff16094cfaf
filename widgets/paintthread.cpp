#include "widgets/paintthread.h"

#include <QThreadPool>

void startPaintThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // An idle thread is kept rather than ended after 30 s and started anew:
    // starting it again is what can fail once memory runs short.
    pool->setExpiryTimeout(-1);
    // Parts beyond the one thread wait in the pool's queue for it; with a
    // higher count the pool would start further threads for them.
    pool->setMaxThreadCount(1);
    // The thread is made now, while there is room for its stack.
    pool->start([] {});
}
