// A project file as a user has it: a subcatchment draining through one reach of each geometry
// into a pond opens, calculates by each reach routing method and saves back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaisedText.h"

#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "routing/Reach.h"
#include "routing/ReachTestHelpers.h"

namespace {

const std::string FixtureFile = std::string(PLUVEXIS_FIXTURES) + "/routing/EveryReach.pxp";
const char* const ReachNumbers[] = {"2R", "3R", "4R", "5R", "6R", "7R"};

class ReachFileTest : public ::testing::Test {
protected:
  ReachFileTest() : Hook(Dialogs), SavedSource(ProjectSourceText()) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
    SetProjectSourceText("Pluvexis test");
  }
  ~ReachFileTest() override {
    SetProjectSourceText(SavedSource);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  static void Open(TProject& project) {
    LoadProjectFromFile(project, FixtureFile, lmSkipDuplicates, lsAllSections);
    project.Name = "EveryReach";
    project.Path = "";
  }
  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  std::string SavedSource;
};

TEST_F(ReachFileTest, EveryGeometryCalculatesByEveryMethodAndSavesUnchanged) {
  const std::string original = ReadFileToString(FixtureFile);
  for (const auto& [reachMethod, pondMethod] : AllMethods) {
    SCOPED_TRACE(ReachMethodToStr(reachMethod));
    TProject project;
    Open(project);
    EXPECT_EQ(ProjectFileBytes(project), original) << "as read";
    const TReachGeometry kinds[] = {TReachGeometry::Pipe,           TReachGeometry::Trapezoid,
                                    TReachGeometry::Parabolic,      TReachGeometry::StageDischarge,
                                    TReachGeometry::StageAreaPerim, TReachGeometry::CrossSection};
    for (int i = 0; i < 6; ++i) {
      auto* reach = dynamic_cast<TReach*>(project.FindNode(ReachNumbers[i]));
      ASSERT_NE(reach, nullptr);
      EXPECT_EQ(reach->Geometry, kinds[i]);
    }
    project.ReachMethod = reachMethod;
    project.PondMethod = pondMethod;
    ASSERT_TRUE(project.CalculateAll()) << LastError();

    // What the parking lot sheds reaches the pond, less what the reaches still hold.
    const double runoff = project.FindNode("1S")->GetOutflow(1).GetVolume().Value;
    double held = 0;
    for (const char* number : ReachNumbers) {
      const THydro& storage = *project.FindNode(number)->Storage;
      held += storage.GetValue(storage.Count() - 1);
    }
    const double arrived = project.FindNode("8P")->Inflow->GetVolume().Value;
    EXPECT_GT(runoff, 0);
    // The sums of the rectangle rule against the routing's continuity, over six reaches.
    EXPECT_NEAR((arrived + held) / runoff, 1, 0.01);
    EXPECT_LT(project.FindNode("8P")->Inflow->GetPeak().Value,
              project.FindNode("1S")->GetOutflow(1).GetPeak().Value)
        << "the reaches attenuate";
    for (const char* number : ReachNumbers) {
      SCOPED_TRACE(number);
      auto* reach = static_cast<TReach*>(project.FindNode(number));
      EXPECT_GT(reach->GetOutflow(1).GetPeak().Value, 1);
      EXPECT_GT(reach->PeakDepth(), 0);
      EXPECT_LT(reach->PeakDepth(), reach->FullDepth());
    }

    project.ReachMethod = TReachMethod::MuskingumCunge;
    project.PondMethod = TPondMethod::StorInd;
    EXPECT_EQ(ProjectFileBytes(project), original) << "after calculating";
  }
}

// A value the writer would leave out, or that describes no channel, is refused with the line that
// holds it, rather than read and changed by the next save (a negative width also gave negative
// areas and flows until then).
TEST_F(ReachFileTest, ValuesASaveCouldNotKeepAreRefusedWithTheirLine) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Keys;
    std::string Fault;  // "" where the reach is read
  };
  const std::vector<TCase> cases = {
      {"a ditch as saved", {"BotWidth=4", "SideZ=3 3", "Depth=2", "Length=1000", "n=0.035"}, ""},
      {"a rectangle of width only", {"BotWidth=4", "Depth=2"}, ""},
      {"a vee of side slopes only", {"SideZ=2", "Depth=2"}, ""},
      {"a negative length", {"BotWidth=4", "Length=-1000"}, "Length=-1000\rmust be 0 or above"},
      {"a negative bottom width", {"BotWidth=-4", "SideZ=3"}, "BotWidth=-4\rmust be 0 or above"},
      {"a negative side slope", {"BotWidth=4", "SideZ=3 -1"}, "SideZ=3 -1\rmust be 0 or above"},
      {"side slopes of 0 alone", {"SideZ=0", "Depth=2"},
       "SideZ=0\ra trapezoid needs a bottom width or a side slope"},
      {"a negative reference flow", {"BotWidth=4", "RefFlow=-5"}, "RefFlow=-5\rmust be 0 or above"},
      {"a zero n", {"BotWidth=4", "n=0"}, "n=0\rmust be above 0"},
      {"a negative n", {"BotWidth=4", "n=-0.035"}, "n=-0.035\rmust be 0, or 0.001 to 1"},
      {"a segment's zero n", {"Length=100", "[SEGMENT]", "Dist=0", "Elev=4", "n=0"},
       "n=0\rmust be above 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList lines = {"[Pluvexis]", "FileUnits=English", "CalcUnits=English",
                         "[NODE]",     "Number=1R",         "Type=Reach"};
    lines.insert(lines.end(), c.Keys.begin(), c.Keys.end());
    TProject project;
    const std::string raised = RaisedMessage(
        [&] { LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections); }, "");
    EXPECT_EQ(raised, c.Fault.empty() ? "" : "Cannot load file\r\r" + c.Fault + "\rin Reach 1R");
    if (!c.Fault.empty()) continue;
    // What was read comes back from a save unchanged.
    TStringList saved;
    SaveProjectToStrings(project, saved, true);
    TProject again;
    LoadProjectFromStrings(again, saved, lmSkipDuplicates, lsAllSections);
    TStringList savedAgain;
    SaveProjectToStrings(again, savedAgain, true);
    EXPECT_EQ(savedAgain, saved);
    const auto& reach = static_cast<const TReach&>(*again.FindNode("1R"));
    EXPECT_EQ(reach.Geometry, TReachGeometry::Trapezoid);
  }
}

// ---- Surcharged pipes ----

const std::string SurchargeFolder = std::string(PLUVEXIS_FIXTURES) + "/routing/reach-surcharge/";

class ReachSurchargeTest : public ReachFileTest {
protected:
  // The project of a file as a user opens it, in the event named (or the one it was saved with),
  // calculated by a pair of methods at a step; false (with a failure added) when it would not.
  bool Route(TProject& project, const std::string& file, const std::string& event,
             const TMethodCase& methods, double step) {
    Dialogs.Requests.clear();
    if (!project.OpenProject(SurchargeFolder + file, false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return false;
    }
    if (!event.empty() && !project.SelectEvent(event, true)) {
      ADD_FAILURE() << "no event " << event;
      return false;
    }
    project.ReachMethod = methods.Reach;
    project.PondMethod = methods.Pond;
    project.TimeInc = step;
    if (!project.CalculateAll()) {
      ADD_FAILURE() << "not calculated: " << LastError();
      return false;
    }
    return true;
  }
};

// The capacities the surcharge cases turn on, by Manning's formula worked by hand. The 15 in
// pipe at 0.5 % (n 0.013): A = 1.2272 sq ft, R = D / 4 = 0.3125 ft, Q = 1.486 / 0.013 x 1.2272
// x 0.3125^(2/3) x 0.005^(1/2) = 4.568 cfs. The 450 mm pipe at 0.5 % (n 0.013): A = 0.15904 m2,
// R = 0.1125 m, Q = 1 / 0.013 x 0.15904 x 0.1125^(2/3) x 0.005^(1/2) = 0.2016 m3/s; at 0.7 of its
// diameter the angle is 2 acos(-0.4) = 3.9646, A = D^2 / 8 (3.9646 - sin 3.9646) = 0.11891 m2,
// P = 0.89204 m, Q = 0.1688 m3/s. The Rational runoff of the 15 in pipe's lot: C i A = 0.9 x
// 2.68 in/h (the 30-minute depth of 1.34 in) x 3 ac = 7.236 ac in/h = 7.296 cfs for the storm's
// 30 minutes, 13,133 cu ft.
TEST_F(ReachSurchargeTest, CapacitiesAndRunoffAgreeWithManningAndTheRationalFormulaByHand) {
  TProject pipe15;
  ASSERT_TRUE(Route(pipe15, "SurchargedPipe15Rational.pxp", "", AllMethods[0], 300));
  const auto& reach15 = static_cast<const TReach&>(*pipe15.FindNode("1R"));
  EXPECT_NEAR(reach15.CapacityRow.Flow, 4.568, 0.001);
  EXPECT_NEAR(reach15.Inflow->GetPeak().Value, 7.296, 0.001);
  EXPECT_NEAR(reach15.Inflow->GetVolume().Value, 13133, 1);

  TProject pipe450;
  ASSERT_TRUE(Route(pipe450, "MetricPipe450.pxp", "", AllMethods[0], 60));
  const auto& reach450 = static_cast<const TReach&>(*pipe450.FindNode("1R"));
  EXPECT_NEAR(reach450.CapacityRow.Flow, 0.2016, 0.0001);
  // The hand value to four places, read between table rows a hundredth of the diameter apart.
  EXPECT_NEAR(reach450.PropertiesAtDepth(0.7 * 0.45).Flow, 0.1688, 0.0002);
}

// Each surcharged pipe routed by every method at steps from 15 s to 900 s keeps every drop (what
// came in left or is still held), never holds less than nothing, and never lets out more than its
// section carries at the depth it reports. Before, storage indication let the 15 in pipe drain
// more than it held once it came off full (1.7 % of its inflow made at 600 s); Muskingum-Cunge
// left it 338 cu ft below empty at 600 s (Dyn-Muskingum-Cunge 73 cu ft at 300 s); and
// Muskingum-Cunge let the 450 mm pipe pass 0.42 m3/s, twice its capacity, at a reported depth of
// 0.36 m.
TEST_F(ReachSurchargeTest, EveryMethodKeepsEveryDropAndCarriesNoMoreThanTheSectionAtItsDepth) {
  struct TCase {
    const char* File;
    const char* Event;
  };
  const TCase cases[] = {
      {"SurchargedPipe15Rational.pxp", ""},
      {"MetricPipe450.pxp", "10-yr"},
      {"MetricPipe450.pxp", "25-yr"},
      {"MetricPipe450.pxp", "100-yr"},
  };
  // Rounding: the volumes are sums over thousands of steps, and Sim-Route settles each step's
  // outflow a step late.
  constexpr double volumeShare = 1e-6;
  for (const TCase& c : cases)
    for (const double step : {15.0, 60.0, 300.0, 600.0, 900.0})
      for (const TMethodCase& methods : AllMethods) {
        SCOPED_TRACE(std::string(c.File) + " " + c.Event + " every " + std::to_string(step) +
                     " s by " + ReachMethodToStr(methods.Reach));
        TProject project;
        if (!Route(project, c.File, c.Event, methods, step)) continue;
        auto& reach = static_cast<TReach&>(*project.FindNode("1R"));
        const double in = reach.Inflow->GetVolume().Value;
        const THydro& outflow = reach.GetOutflow(1);
        const THydro& storage = *reach.Storage;
        ASSERT_GT(reach.Inflow->GetPeak().Value, reach.CapacityRow.Flow) << "a surcharging storm";
        EXPECT_NEAR(outflow.GetVolume().Value + storage.GetValue(storage.Count() - 1), in,
                    volumeShare * in);
        // What the section carries at a depth is Manning's flow there, or the stage table's
        // chord between its rows, by which the routing reads it (they differ by the chord's
        // sag). A translated outflow leaves a travel time after the reach routed it. Near a
        // pipe's crown, where Manning's flow falls from its greatest (at 0.94 of the diameter)
        // back to the full-flow capacity, the depth held by then carries less than the section
        // did at the lower depth the outflow passed: there the section carries its greatest flow.
        const bool translated = methods.Reach == TReachMethod::StorIndTrans;
        double greatest = 0;
        for (const TStageData& row : reach.StageTable) greatest = std::max(greatest, row.Flow);
        for (int32_t k = 0; k < outflow.Count(); ++k) {
          EXPECT_GE(storage.GetValue(k), -volumeShare * in) << k;
          const double depth = reach.Elevation->GetValue(k) - reach.InletInvert;
          double carried =
              std::max(reach.PropertiesAtDepth(depth).Flow, reach.ComputeAtDepth(depth).Flow);
          if (translated && carried >= reach.CapacityRow.Flow) carried = greatest;
          // The depth comes back from an elevation, rounded at the scale of the inverts.
          ASSERT_LE(outflow.GetValue(k), carried * (1 + 1e-9) + 1e-9 * reach.CapacityRow.Flow)
              << "at ordinate " << k << ", depth " << depth;
        }
      }
}

}  // namespace
