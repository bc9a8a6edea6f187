// The drawing import and its ground-cover tables: a table that cannot be read whole stops the
// import before anything changes; and the import's log, written line by line with CR LF.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DrawingTestSupport.h"
#include "RaisedText.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

class TStepsStatus : public TDrawingImportStatus {
public:
  explicit TStepsStatus(std::vector<std::string>& steps) : Steps(steps) {}
  bool Step(const std::string& message) override {
    Steps.push_back(message);
    return false;
  }
  std::vector<std::string>& Steps;
};

class DrawingImportTablesTest : public ::testing::Test {
protected:
  DrawingImportTablesTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
    ResetCadBridge();
    SetDrawingLinkPause([](int) {});
    SetDrawingSubAreaImporter([this](TProject&, const TSubAreaImportCall& call) { Calls.push_back(call); });
    Project.Path = Folder.Path;
    Project.Name = "Site";
    SetDrawingImportSettings(Project, "Pavement");
    Drawing = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
    WriteTestFile(Folder.Path + "Site.dxf", Drawing);
    Project.ImportAreas = "Site.dxf";
  }
  ~DrawingImportTablesTest() override {
    SetDrawingSubAreaImporter(nullptr);
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // The watershed import as the program runs it; the steps it took go to Steps.
  void ImportWatershedNow() {
    ImportWatershed(Project, true, [this] { return std::make_unique<TStepsStatus>(Steps); });
  }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
  std::string Drawing;
  std::vector<TSubAreaImportCall> Calls;
  std::vector<std::string> Steps;
};

// An override file the project names that is missing, or holds a row at fault, stops the import
// before its first step: the file is named with the line or the folders it was looked for in, and
// the drawing and the project are left as they were.
TEST_F(DrawingImportTablesTest, AnOverrideFileThatCannotBeReadWholeStopsTheImportBeforeAnythingChanges) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: none written
    std::string message;
  };
  const std::string data = std::string(PLUVEXIS_DATA) + "/";
  const Case cases[] = {
      {"missing", nullptr,
       "Cannot find file \"COsite.txt\": it is not in the project's folder " + Folder.Path +
           " nor in the data folder " + data},
      {"a curve number above 100", "Format=CSV\r\n\r\nLine= 90,,,39,105,74,80,,,,,,\r\n",
       Folder.Path + "COsite.txt, line 3, curve number of soil group B: Curve number 105 out of range (0 to 100)"},
      {"a curve number read in part", "Format=CSV\r\nLine= Code,,,A,B,C,D,Cover,,,,,\r\nLine= 90,,,6l,,,,,,,,,\r\n",
       Folder.Path + "COsite.txt, line 3, curve number of soil group A: '6l' is no number"},
      {"a code given twice", "Format=CSV\r\nLine= 90,,,39,61,74,80,,,,,,\r\nLine= 90,,,39,61,74,85,,,,,,\r\n",
       Folder.Path + "COsite.txt, lines 2 and 3: the code 90 is given twice with different values; keep one of "
                     "the two rows"},
  };
  Project.GroundOverride = "COsite.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Folder.Path + "COsite.txt");
    if (c.file != nullptr) WriteTestFile(Folder.Path + "COsite.txt", c.file);
    Project.DropGroundCoverTable();
    Steps.clear();
    EXPECT_EQ(RaisedMessage([&] { ImportWatershedNow(); }), c.message);
    TStepsStatus status(Steps);
    EXPECT_EQ(RaisedMessage([&] { ImportFromDrawing(Project, Project.ImportAreas, status); }), c.message);
    EXPECT_TRUE(Steps.empty());
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(Dialogs.Requests.empty());
    EXPECT_EQ(Project.NodeCount(false), 0);
    EXPECT_TRUE(ReadTestFile(Folder.Path + "Site.dxf") == Drawing);
    EXPECT_FALSE(std::filesystem::exists(Folder.Path + "Site.dxf.bak"));
  }
  // Mended, the file imports.
  WriteTestFile(Folder.Path + "COsite.txt", "Format=CSV\r\nLine= 90,,,39,61,74,80,,,,,,\r\nLine= 90,,,39,61.0,74,80,,,,,,\r\n");
  Project.DropGroundCoverTable();
  ImportWatershedNow();
  EXPECT_EQ(Calls.size(), 2u);
}

// Every line of the log ends with CR LF, those within a message too, which the dialogs break with
// lone CRs.
TEST_F(DrawingImportTablesTest, TheLogEndsEveryLineWithCrLf) {
  Project.ImportAreas = "Gone.dxf";
  std::vector<std::string> steps;
  TStepsStatus status(steps);
  const std::string message = RaisedMessage([&] { ImportFromDrawing(Project, Project.ImportAreas, status); });
  const std::string drawing = Project.LocateFile("Gone.dxf", {});
  EXPECT_EQ(message, "File does not exist:\r" + drawing + "\r\rWhile Opening Gone.dxf");
  // Headed by the import that wrote it, as a table import's record is.
  EXPECT_EQ(ReadTestFile(DrawingImportLogName(Project)),
            "The watershed import of " + drawing + ":\r\nOpening Gone.dxf\r\nFile does not exist:\r\n" + drawing + "\r\n");
}

}  // namespace
