// Shared set-up of the runoff and subcatchment-result tests: a project over a chosen time span
// whose current event uses one of the test storms (a one-inch pulse in the first six minutes or a
// steady inch an hour), message dialogs answered by a script.
#pragma once

#include <string>
#include <vector>

#include "SubcatTestHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Hydro.h"
#include "project/Sutils.h"
#include "runoff/Tc.h"

inline const std::string StormFixtures = RunoffFixtures + "storms/";
inline constexpr double SecondsPerHour = 3600;
inline constexpr double InchesPerFoot = 12;

class RunoffProjectTest : public SubcatProjectTest {
protected:
  RunoffProjectTest() : Hook(Dialogs) {
    Project.Path = StormFixtures;
    SetSpan(0, 20, 0.01);
    UseStorm("Pulse");
  }

  // Time span and step in hours.
  void SetSpan(double startHours, double endHours, double dtHours) {
    Project.TimeSpanStart = startHours * SecondsPerHour;
    Project.TimeSpanEnd = endHours * SecondsPerHour;
    Project.TimeInc = dtHours * SecondsPerHour;
    Project.Changed(false, true, true);
  }

  // The current event takes the storm file; a depth (inches) above 0 rescales it.
  void UseStorm(const std::string& storm, double depthInches = 0) {
    TRainEvent& event = Project.CurrentEvent();
    event.Clear();
    event.Name = "Test";
    event.StormType = storm;
    event.StormDepth = depthInches / InchesPerFoot;
    Project.Changed(false, true, true);
  }

  // One sub-area of the given acres, CN and C, with a Direct Entry Tc in minutes (none for 0).
  TSubcat& AddRunoffSubcat(const std::string& number, double acres, double cn, double c,
                           double tcMinutes) {
    TSubcat& subcat = AddSubcat(number, {TSubArea{acres, cn, c}});
    if (tcMinutes > 0)
      static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct))).Tc =
          tcMinutes * 60;
    subcat.Changed(false, true, true);
    return subcat;
  }

  const THydro& Runoff(TSubcat& subcat) {
    EXPECT_TRUE(subcat.EnsureCalculated()) << (Dialogs.Requests.empty() ? std::string()
                                                                        : Dialogs.Requests.back().Text);
    return subcat.GetOutflow(1);
  }

  bool HasMessage(const TSubcat& subcat, const std::string& text) const {
    for (int i = 0; i < subcat.MessageCount(); ++i)
      if (subcat.GetMessage(i) == text) return true;
    return false;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};
