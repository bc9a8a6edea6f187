// What a run without a screen installs: nothing in it waits for a person to see it.
#include <gtest/gtest.h>

#include "exchange/DrawingLink.h"
#include "forms/FileDialogs.h"
#include "platform/Services.h"
#include "platform/qt/Attendance.h"
#include "shell/Application.h"

namespace {

class TCountingPump : public TEventPumpService {
public:
  void ProcessMessages() override { ++Count; }
  int Count = 0;
};

// The drawing import flashes each layer it checks for half a second, and a found entity blinks: an
// unattended import of a site of a few layers waited seconds for them, and a new project's, which
// checks a layer for every cover of its table, most of a minute.
TEST(UnattendedServices, TheDrawingLinkWaitsForNoFlashNobodySees) {
  TCountingPump pump;
  TEventPumpService* const previous = PlatformServices().EventPump;
  PlatformServices().EventPump = &pump;
  const TFileDialogsScope dialogs(&FileDialogs());
  PauseDrawingLink(20);
  EXPECT_GT(pump.Count, 0) << "a person at the screen sees the interface kept alive while the link waits";
  pump.Count = 0;
  InstallUnattendedServices();
  PauseDrawingLink(20);
  EXPECT_EQ(pump.Count, 0);
  SetDrawingLinkPause(nullptr);
  SetNobodyAtScreen(false);
  PlatformServices().EventPump = previous;
}

}  // namespace
