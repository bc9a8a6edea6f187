// The calculation's turns for the interface, a few times a second.
#include "project/CalcWatch.h"

#include "platform/Services.h"

bool CalcStopAsked() {
  if (MessageLog().ShowWhenDue()) PlatformServices().EventPump->PollStop();
  return WorkStopAsked();
}

namespace {

int Watches = 0;
bool WatchedRunStarted = false;
bool WatchedRunFailed = false;

}  // namespace

TCalcWatch::TCalcWatch() {
  if (Watches++ > 0) return;
  WatchedRunStarted = false;
  WatchedRunFailed = false;
}

TCalcWatch::~TCalcWatch() {
  if (--Watches > 0 || !WatchedRunStarted) return;
  // Before the batch ends, so that the window is told the last position with the last lines.
  SetCalcProgress(WatchedRunFailed ? 0 : 1);
}

void TCalcWatch::RunStarted() {
  // The interface has its turn before the first node, whatever the clock: an Esc pressed with
  // the command that started the run stops it here, where a short run would otherwise end
  // before its first poll fell due and leave the Esc to a window that ignores it.
  if (!WatchedRunStarted) PlatformServices().EventPump->PollStop();
  WatchedRunStarted = true;
}

void TCalcWatch::RunFailed() {
  WatchedRunStarted = true;
  WatchedRunFailed = true;
}
