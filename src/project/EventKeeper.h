// Keeps a project's current event across work that selects other events (printing or tabulating
// several events): the event, and whether the project counted as modified, come back afterwards
// however the work ends.
#pragma once

#include <string>

#include "runoff/RainEvent.h"

class TProject;

class TCurrentEventKeeper {
public:
  explicit TCurrentEventKeeper(TProject& project);
  // Restore, unless already done; raises nothing.
  ~TCurrentEventKeeper();
  TCurrentEventKeeper(const TCurrentEventKeeper&) = delete;
  TCurrentEventKeeper& operator=(const TCurrentEventKeeper&) = delete;

  // Makes the kept event current again when another one was selected meanwhile: its results are
  // dropped (recalculated at once for open reports with Auto Calc on), the event selector
  // shows it, and the project's modified flag and first-change time are as they were.
  void Restore();

private:
  TProject& FProject;
  TRainEvent FEvent;
  std::string FIdfEvent;
  std::string FName;
  bool FModified;
  double FFirstChangeTime;
  bool FRestored = false;
};
