// What the user sees of a calculation while it runs, and their stop of it.
#pragma once

#include "platform/Exception.h"
#include "platform/WorkStop.h"
#include "project/Mesg.h"

// A calculation's life: its message lines and progress reach the message window a few times a
// second and in full as it ends, and the user may stop it between nodes (CalcStopAsked).
class TCalcWatch {
public:
  TCalcWatch() = default;
  TCalcWatch(const TCalcWatch&) = delete;
  TCalcWatch& operator=(const TCalcWatch&) = delete;

private:
  TMesgBatch FBatch{true};
  TStoppableWork FWork;
};

// Between two nodes (or steps) of a run, on the thread that started it: when the message window
// is due, shows what the run posted and gives the interface its turn. True once the user asked to
// stop.
bool CalcStopAsked();

// A run the user stopped ends as a failed run does (its nodes left not calculated), but quietly.
class ECalcStopped : public Exception {
public:
  ECalcStopped() : Exception("Calculation stopped") {}
};
