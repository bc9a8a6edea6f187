// Projects as a user has them: every shipped example and a hand-written project file are opened
// from disk, calculated and saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DataFolderScope.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "runoff/Subcat.h"

namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

const std::string Examples = std::string(PLUVEXIS_DATA) + "/../examples/";
const std::string HandWritten = std::string(PLUVEXIS_FIXTURES) + "/project/HandWritten.pxp";
constexpr double SquareFeetPerAcre = 43560;
constexpr double InchesPerFoot = 12;

// SCS runoff depth (inches) of P inches on curve number CN with Ia = 0.2 S (TR-55 eq. 2-3, 2-4).
double RunoffInches(double p, double cn) {
  const double s = 1000 / cn - 10;
  return p > 0.2 * s ? (p - 0.2 * s) * (p - 0.2 * s) / (p + 0.8 * s) : 0;
}

class ExamplesTest : public ::testing::Test {
protected:
  ExamplesTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";  // what a first start on a US locale stores
    ResetShellServices();
  }
  ~ExamplesTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  std::string Shown() const { return Dialogs.Texts(); }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

TEST_F(ExamplesTest, EveryExampleOpensAndCalculates) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(Examples)) {
    if (entry.path().extension() != ".pxp") continue;
    ++count;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string copy = Folder.Path + entry.path().filename().string();
    fs::copy_file(entry.path(), copy);
    TProject project;
    ASSERT_TRUE(project.OpenProject(copy, false)) << Shown();
    EXPECT_TRUE(project.CalculateAll()) << Shown();
    for (const TNode* node : project.Nodes)
      EXPECT_TRUE(node->Calculated || !node->IsCalcNode()) << node->Number;
    EXPECT_THAT(Dialogs.Requests, IsEmpty()) << Shown();
    // Saved again, the project reads back to the same text.
    ASSERT_TRUE(project.Save(true));
    project.UnlockFile();  // a save keeps the file locked
    const std::string saved = ReadTestFile(copy);
    TProject reread;
    ASSERT_TRUE(reread.OpenProject(copy, false)) << Shown();
    ASSERT_TRUE(reread.Save(true));
    EXPECT_EQ(ReadTestFile(copy), saved);
  }
  EXPECT_GT(count, 0) << "no example found in " << Examples;
}

// The file names the event in its header, lists the events and leaves the curve numbers to the
// ground-cover table: one sub-area by its description (open space, good, HSG B: CN 61) and one by
// its table code and soil group (4C, impervious: CN 98).
TEST_F(ExamplesTest, AHandWrittenProjectFillsItsCurveNumbersAndCalculates) {
  const std::string file = Folder.Path + "HandWritten.pxp";
  fs::copy_file(HandWritten, file);
  TProject project;
  ASSERT_TRUE(project.OpenProject(file, false)) << Shown();
  EXPECT_EQ(project.CurrentEventName(), "10-yr");
  EXPECT_NEAR(project.StormDepth(), 5.0 / InchesPerFoot, 1e-14) << "as written, to 15 digits";
  EXPECT_FALSE(project.Modified);

  auto* park = dynamic_cast<TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(park, nullptr);
  ASSERT_EQ(park->SubAreaCount(), 2);
  EXPECT_EQ(park->GetSubArea(0).CN, 61);
  EXPECT_EQ(park->GetSubArea(0).CNindex, "3B");
  EXPECT_EQ(park->GetSubArea(1).CN, 98);
  EXPECT_EQ(park->GetSubArea(1).Desc, "Impervious (paved parking lots, roofs, driveways), HSG C");
  EXPECT_EQ(project.MissingCNCount(), 0);

  ASSERT_TRUE(project.CalculateAll()) << Shown();
  // 12 acres at the area-weighted CN (10 x 61 + 2 x 98) / 12 = 67.2, rounded to 67, under 5 in of
  // rain. The convolution keeps the excess volume, and the span holds the whole hydrograph, so
  // its volume is Q x A up to the rounding of summing 300 ordinates (1e-9 relative).
  const double expected = RunoffInches(5, 67) / InchesPerFoot * 12 * SquareFeetPerAcre;
  const double volume = park->GetOutflow(1).GetVolume().Value;
  EXPECT_NEAR(volume, expected, 1e-9 * expected);

  // The file saves with the looked-up numbers and the event named in its header.
  ASSERT_TRUE(project.Save(true));
  const std::string saved = ReadTestFile(file);
  EXPECT_NE(saved.find("CN=61\r\nCNindex=3B\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("RainEvent=10-yr\r\n\r\n[EVENT]"), std::string::npos) << saved;
}

// The same file with a bad value among the current event's header keys is refused on opening.
TEST_F(ExamplesTest, BadCurrentEventKeysRefuseTheFile) {
  struct TCase {
    const char* Line;
    const char* Reason;
    bool OneLine = true;  // the fault lies in the line put in, not between two
  };
  const TCase cases[] = {
      {"StormMode=Bogus", "Unknown duration mode: Bogus"},
      {"StormDepth=abc", "'abc' is not a valid floating point value"},
      {"StormDepth=-0.1", "StormDepth=-0.1\rmust be 0 or above"},
      {"StormDurat=-3600", "StormDurat=-3600\rmust be 0 or above"},
      {"StormDurat=3600\nStormMode=Default",
       "A storm duration needs the duration mode Scale or Trim", false},
      {"AMC=x", "'x' is not a valid floating point value"},
  };
  const std::string text = ReadTestFile(HandWritten);
  const std::string named = "RainEvent=10-yr\n";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string file = Folder.Path + "Bad.pxp";
    std::string damaged = text;
    const std::size_t at = damaged.find(named) + named.size();
    damaged.insert(at, std::string(c.Line) + "\n");
    // The message names the file and the line it was refused at: where the key was put, or the
    // header's first line.
    const auto line =
        c.OneLine ? std::count(damaged.begin(), damaged.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1 : 1;
    WriteTestFile(file, damaged);
    Dialogs.Requests.clear();
    TProject project;
    EXPECT_FALSE(project.OpenProject(file, false));
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Text,
              std::string("Error 410:  Cannot load file\r\rBad rainfall data\r") + c.Reason +
                  "\r\r" + file + ", line " + std::to_string(line));
    EXPECT_EQ(project.Nodes.Count(), 0);
  }
}

}  // namespace
