// Default shell services: nothing happens, and the clock reads the system time.
#include "project/ShellServices.h"

#include <algorithm>
#include <chrono>

double TClockService::Now() const {
  // Day 0 of the date-time convention is 1899-12-30, 25569 days before the Unix epoch.
  constexpr double UnixEpochInDays = 25569.0;
  constexpr double SecondsPerDay = 86400.0;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return UnixEpochInDays + std::chrono::duration<double>(sinceEpoch).count() / SecondsPerDay;
}

double TClockService::Elapsed() const {
  constexpr double SecondsPerDay = 86400.0;
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return 1 + std::chrono::duration<double>(sinceStart).count() / SecondsPerDay;
}

namespace {

TReportWindowFactory InstalledReportFactory = nullptr;
TMainWindowService DefaultMainWindow;
TDrawingLinkService DefaultDrawingLink;
TClockService DefaultClock;

TShellServices Installed{&DefaultMainWindow, &DefaultDrawingLink, &DefaultClock};

}  // namespace

TShellServices& ShellServices() { return Installed; }

TReportWindow* TMainWindowService::CreateReport(TProject* project, TNode* node) {
  return InstalledReportFactory ? InstalledReportFactory(project, node) : nullptr;
}

TReportWindowFactory SetReportWindowFactory(TReportWindowFactory factory) {
  const TReportWindowFactory previous = InstalledReportFactory;
  InstalledReportFactory = factory;
  return previous;
}

void CloseReportWindows(TReportWindowList& windows) {
  while (!windows.empty()) {
    TReportWindow* window = windows.back();
    window->CloseAndRelease();
    if (!windows.empty() && windows.back() == window) windows.pop_back();
  }
}

void RefreshReportWindows(const TReportWindowList& windows, bool calculated) {
  // A window may close itself, or another one, while refreshing (a refresh can run the event
  // loop); walk a copy and pass over the windows that have left the list.
  const TReportWindowList copy = windows;
  for (TReportWindow* window : copy) {
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) continue;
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
