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

void ResetShellServices() { Installed = {&DefaultMainWindow, &DefaultDrawingLink, &DefaultClock}; }
