// What the user sees of a calculation while it runs, and their stop of it.
#pragma once

#include <cstdint>

#include "platform/Exception.h"
#include "platform/WorkStop.h"
#include "project/Mesg.h"

// A calculation's life: its message lines and progress reach the message window a few times a
// second and in full as it ends, and the user may stop it between nodes (CalcStopAsked).
class TCalcWatch {
public:
  TCalcWatch();
  // The outermost watch leaves the progress bar full, or empty when a run it watched failed or
  // was stopped: never part-filled once nothing runs. Without a run it leaves the bar alone.
  ~TCalcWatch();
  TCalcWatch(const TCalcWatch&) = delete;
  TCalcWatch& operator=(const TCalcWatch&) = delete;

  // A run under the watches now living has started; has failed or was stopped.
  static void RunStarted();
  static void RunFailed();

private:
  TMesgBatch FBatch{true};
  TStoppableWork FWork;
};

// Between two nodes (or steps) of a run, on the thread that started it: when the message window
// is due, shows what the run posted and gives the interface its turn. True once the user asked to
// stop.
bool CalcStopAsked();

class TNode;

// A run the user stopped ends as a failed run does (its nodes left not calculated), with no
// message dialog: the message window says where it stopped. Node is the first node the run left
// not calculated, none in a run stepped together (Step then tells the time step it stopped
// before).
class ECalcStopped : public Exception {
public:
  explicit ECalcStopped(TNode* node, int32_t step = -1)
      : Exception("Calculation stopped"), Node(node), Step(step) {}
  TNode* Node;
  int32_t Step;
};
