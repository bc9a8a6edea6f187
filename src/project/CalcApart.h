// A static run spread over worker threads, with the results, posts and announcements of one
// thread.
#pragma once

#include <cstddef>
#include <exception>
#include <vector>

#include "project/Node.h"

// Whether the run's order (static, every node uncalculated, upstream before downstream) is
// calculated apart from its turn: its nodes allow it, and either one thread is to be used (which
// then takes ready nodes in an order of its own, showing their posts in turn after) or the order
// holds enough work side by side for threads to finish it sooner than one.
bool OrderRunsApart(const TFlowItemList& order);

// Calculates an order that runs apart (OrderRunsApart) on worker threads and the calling one,
// moving the progress bar from alreadyDone of calculable, and posts, sounds and announces every
// node up to the first failure as one thread would have. Returns that failure (null without one)
// and sets failedAt to its place in the order (the order's size without one); the nodes after it
// are left not calculated.
std::exception_ptr RunApart(TFlowItemList& order, int alreadyDone, int calculable,
                            std::size_t& failedAt);

// RunApart where the order runs apart, rethrowing its failure; false, with nothing done, when the
// run must take the order in turn.
bool RunOrderApart(TFlowItemList& order, int alreadyDone, int calculable);

// EnsureCalculated on each node in turn, ending at the first that fails (false), with the nodes'
// runs spread over threads as one order where they allow it (the same results, posts and alerts).
bool EnsureEachCalculated(const std::vector<TNode*>& nodes);

// Raises an Exception when a signal asked the program to end: a calculation stops between nodes
// rather than keep the program, and the user's unsaved work, waiting for its end.
void StopIfEndRequested();

// Threads a calculation may use: 0 (as the program starts) leaves it to the environment's
// PLUVEXIS_CALC_THREADS (a number, or "all"), else one a processor the process may run on.
void SetCalcThreads(int threads);

// Worker threads started by calculations since the process began (the calling thread of a run
// not counted), so that tests and benchmarks show whether threads ran.
int CalcThreadsStarted();
