// A static run spread over worker threads, with the results, posts and announcements of one
// thread.
#pragma once

#include "project/Node.h"

// Calculates the run's order (static, every node uncalculated, upstream before downstream) on
// worker threads when its nodes allow it and more than one thread is to be used, and posts as one
// thread would; false, with nothing done, when the run must stay on one thread.
bool RunOrderApart(TFlowItemList& order, int alreadyDone, int calculable);

// Threads a calculation may use: 0 (as the program starts) leaves it to the environment's
// PLUVEXIS_CALC_THREADS (a number, or "all" for one a processor), one thread without it.
void SetCalcThreads(int threads);
