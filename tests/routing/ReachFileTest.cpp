// A project file as a user has it: a subcatchment draining through one reach of each geometry
// into a pond opens, calculates by each reach routing method and saves back byte for byte.
#include <gtest/gtest.h>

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

}  // namespace
