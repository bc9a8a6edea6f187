// The stop of long work: one flag, on the thread that runs the interface and the work's polls.
#include "platform/WorkStop.h"

#include "platform/Services.h"

namespace {

int Running = 0;
bool StopAsked = false;

}  // namespace

TStoppableWork::TStoppableWork() {
  if (Running++ == 0) StopAsked = false;
}

TStoppableWork::~TStoppableWork() {
  if (--Running > 0) return;
  StopAsked = false;
  PlatformServices().EventPump->StoppableWorkEnded();
}

bool StoppableWorkRunning() { return Running > 0; }

void AskToStopWork() {
  if (Running > 0) StopAsked = true;
}

bool WorkStopAsked() { return StopAsked; }
