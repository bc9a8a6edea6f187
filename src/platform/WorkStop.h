// Long work the user may stop between its steps (a calculation between its nodes): the work runs
// within a TStoppableWork and polls; the interface, given its turn by the poll, asks to stop.
#pragma once

// The work's life. Nested work shares the outermost's stop, which its start clears.
class TStoppableWork {
public:
  TStoppableWork();
  ~TStoppableWork();
  TStoppableWork(const TStoppableWork&) = delete;
  TStoppableWork& operator=(const TStoppableWork&) = delete;
};

bool StoppableWorkRunning();
// The user's stop (Esc, a Stop button); nothing while no stoppable work runs.
void AskToStopWork();
bool WorkStopAsked();
