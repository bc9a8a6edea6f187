// Putting a project's current event back after work that went through other events.
#include "project/EventKeeper.h"

#include <exception>

#include "project/Project.h"
#include "project/ShellServices.h"

TCurrentEventKeeper::TCurrentEventKeeper(TProject& project)
    : FProject(project),
      FEvent(&project),
      FIdfEvent(project.IDFevent),
      FName(project.CurrentEventName()),
      FModified(project.Modified),
      FFirstChangeTime(project.FirstChangeTime) {
  FEvent.Assign(&project.CurrentEvent());
}

TCurrentEventKeeper::~TCurrentEventKeeper() {
  try {
    Restore();
  } catch (const std::exception&) {
    // A recalculation failure has been shown to the user; the event is back all the same.
  }
}

void TCurrentEventKeeper::Restore() {
  if (FRestored) return;
  FRestored = true;
  if (FProject.CurrentEventName() == FName && FProject.IDFevent == FIdfEvent) {
    FProject.Modified = FModified;
    FProject.FirstChangeTime = FFirstChangeTime;
    return;
  }
  FProject.CurrentEvent().Assign(&FEvent);
  FProject.IDFevent = FIdfEvent;
  // Results and the cached storm belong to the event last printed.
  FProject.Changed(false, true, true);
  FProject.Modified = FModified;
  FProject.FirstChangeTime = FFirstChangeTime;
  ShellServices().MainWindow->RefreshEventSelector(&FProject, false);
  if (AutoCalcOn()) FProject.AutoCalculate();
}
