#include "core/loadsteps.h"

#include <new>

namespace {
loadsteps::Step failing = loadsteps::Step::None;
}

void loadsteps::failForTesting(Step step)
{
    failing = step;
}

void loadsteps::allocating(Step step)
{
    if (step == failing)
        throw std::bad_alloc();
}
