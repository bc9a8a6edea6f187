// Default shell services: nothing happens, and the clock reads the system time.
#include "project/ShellServices.h"

#include <chrono>

double TClockService::Now() const {
  // Day 0 of the date-time convention is 1899-12-30, 25569 days before the Unix epoch.
  constexpr double UnixEpochInDays = 25569.0;
  constexpr double SecondsPerDay = 86400.0;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return UnixEpochInDays + std::chrono::duration<double>(sinceEpoch).count() / SecondsPerDay;
}

namespace {

TMainWindowService DefaultMainWindow;
TDrawingLinkService DefaultDrawingLink;
TClockService DefaultClock;

TShellServices Installed{&DefaultMainWindow, &DefaultDrawingLink, &DefaultClock};

}  // namespace

TShellServices& ShellServices() { return Installed; }

void CloseReportWindows(TReportWindowList& windows) {
  while (!windows.empty()) {
    TReportWindow* window = windows.back();
    window->CloseAndRelease();
    if (!windows.empty() && windows.back() == window) windows.pop_back();
  }
}

void RefreshReportWindows(const TReportWindowList& windows, bool calculated) {
  // A window may close itself while refreshing; walk a copy.
  const TReportWindowList copy = windows;
  for (TReportWindow* window : copy) {
    if (calculated)
      window->UpdateReport();
    else
      window->ShowUpdating();
  }
}

void ForEachReportNewestFirst(const TReportWindowList& windows, void (TReportWindow::*action)()) {
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) ((*window)->*action)();
}

void ResetShellServices() { Installed = {&DefaultMainWindow, &DefaultDrawingLink, &DefaultClock}; }
