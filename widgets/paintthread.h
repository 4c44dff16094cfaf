#pragma once

// Qt paints a large area, and converts or scales a large image, in parts on
// the threads of its global thread pool, and waits until every part is done.
// A part given to a thread that cannot be started (no address space left for
// its stack) is waited for forever: the window stops painting and answering.
// Gives the pool one thread, made here and never let go, that takes every
// part in turn, so that nothing needs a new thread later. Call at start-up,
// before the first window shows.
void startPaintThread();
