// The subcatchment tables and the automatic export settings as the main window reaches them: the
// Project menu's exports and imports, Settings > Export, and what closing the project then writes.
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/shell/NodeTestSupport.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/TextLines.h"
#include "project/Undo.h"
#include "reports/ExportSet.h"
#include "ui/TestPictures.h"

namespace {

class SubcatCommandsTest : public MainFormTest {
protected:
  TProject& OpenSite() {
    const std::string file = Folder + "Site.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr);
    Messages.Requests.clear();
    return *project;
  }
  void Trigger(QMenu* menu, const char* caption) {
    Form().UpdateEnabling();
    if (QAction* action = MenuItem(menu, caption)) action->trigger();
  }
};

TEST_F(SubcatCommandsTest, MenuExportsImportBackWithoutLosingASubcatchment) {
  TProject& project = OpenSite();
  const int nodes = project.NodeCount(false);
  Messages.Answer(mrOk);
  Trigger(form->ProjectExportMenu, "&Subcatchments...");
  EXPECT_TRUE(Shown("Export subcatchment data to default files?"));
  EXPECT_TRUE(FileExists(Folder + "Site-SubAreas.csv"));
  EXPECT_TRUE(FileExists(Folder + "Site-FlowSegs.csv"));
  EXPECT_TRUE(Shown("Subcatchment data exported to:\r\r" + Folder + "Site-SubAreas.csv\r" + Folder +
                    "Site-FlowSegs.csv"))
      << "the user is told where the files went";

  Messages.Requests.clear();
  Messages.Answer(mrOk);
  Trigger(form->ProjectImportMenu, "&Subcatchments...");
  EXPECT_TRUE(Shown("Import subcatchment data from default files?"));
  ASSERT_EQ(MessageTexts().size(), 1u) << MessageTexts().back();
  EXPECT_EQ(project.NodeCount(false), nodes) << "subcatchments without segments or sub-areas stay";

  // One table to a file the user picks, and back.
  Messages.Requests.clear();
  FileDialogs.Answers.push_back(Folder + "picked.csv");
  Trigger(form->ProjectExportMenu, "Sub-&Areas...");
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].FileName, "Site-SubAreas.csv");
  FileDialogs.Answers.push_back(Folder + "picked.csv");
  Settings().ProjPath = Folder + "program/";  // the projects folder is elsewhere
  Trigger(form->ProjectImportMenu, "Sub-&Areas...");
  ASSERT_EQ(FileDialogs.Requests.size(), 2u);
  EXPECT_EQ(FileDialogs.Requests[1].Folder, project.Path) << "where the exports are, not the samples";
  EXPECT_EQ(project.NodeCount(false), nodes);
  EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();

  // A failure is shown as the import's.
  FileDialogs.Answers.push_back(Folder + "missing.csv");
  Trigger(form->ProjectImportMenu, "&Flow Segments...");
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].rfind("Flow Segment import failed:\r\r", 0), 0u) << MessageTexts()[0];
}

// A script line's export given the project's own file, another project or a backup writes the
// table under that name with ".csv" after it, never over the file named; a name ending in ".csv"
// or ".txt" is written as it stands.
TEST_F(SubcatCommandsTest, AnExportOnTheCommandLineNeverWritesOverAProjectOrABackup) {
  TProject& project = OpenSite();
  const std::string site = project.ProjectFileName();
  WriteTestFile(Folder + "Other.pxp", "[Pluvexis]\r\n");
  WriteTestFile(Folder + "Other.pxp.bku", "[Pluvexis]\r\nBackupOf=Other.pxp\r\n");
  struct Case {
    const char* name;
    std::string given, written;
  };
  const Case cases[] = {
      {"the project's own file", site, site + ".csv"},
      {"another project", Folder + "Other.pxp", Folder + "Other.pxp.csv"},
      {"a backup", Folder + "Other.pxp.bku", Folder + "Other.pxp.bku.csv"},
      {"a table", Folder + "Areas.txt", Folder + "Areas.txt"},
      {"no extension", Folder + "Areas", Folder + "Areas.csv"},
  };
  const std::string siteText = ReadTestFile(site);
  for (const Case& c : cases) {
    for (const char* key : {"/XA", "/XF"}) {
      SCOPED_TRACE(std::string(c.name) + " " + key);
      std::filesystem::remove(c.written);
      Messages.Requests.clear();
      Form().WMUserCommand("\"" + c.given + key + "\"");
      EXPECT_TRUE(FileExists(c.written)) << Messages.Texts();
      EXPECT_EQ(ReadTestFile(site), siteText);
      EXPECT_EQ(ReadTestFile(Folder + "Other.pxp"), "[Pluvexis]\r\n");
      EXPECT_EQ(ReadTestFile(Folder + "Other.pxp.bku"), "[Pluvexis]\r\nBackupOf=Other.pxp\r\n");
    }
  }
}

// An export replaces a file standing under the name only as the user's own writable file: the
// folder's permission would let a rename replace another user's file or one made read-only.
TEST_F(SubcatCommandsTest, AnExportReplacesOnlyTheUsersOwnWritableFile) {
  OpenSite();
  struct Case {
    const char* name;
    mode_t mode;
    bool anotherUser, replaced;
  };
  const Case cases[] = {
      {"the user's own file", 0644, false, true},
      {"the user's own read-only file", 0444, false, false},
      {"another user's file", 0644, true, false},
  };
  const std::string file = Folder + "Out.csv";
  for (const Case& c : cases) {
    if (c.anotherUser && geteuid() != 0) continue;  // only the superuser gives a file away
    for (const char* key : {"/XA", "/XF"}) {
      SCOPED_TRACE(std::string(c.name) + " " + key);
      std::filesystem::remove(file);
      WriteTestFile(file, "theirs\r\n");
      ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
      if (c.anotherUser) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
      }
      Messages.Requests.clear();
      Form().WMUserCommand("\"" + file + key + "\"");
      if (c.replaced) {
        EXPECT_NE(ReadTestFile(file), "theirs\r\n");
        EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
      } else {
        EXPECT_EQ(ReadTestFile(file), "theirs\r\n");
        EXPECT_NE(Messages.Texts().find("Cannot write \"" + file + "\": it is "), std::string::npos)
            << Messages.Texts();
      }
    }
  }
}

// A subcatchment the table names and the project lacks is made by the import; Undo Now takes it
// away again rather than undoing an older step.
TEST_F(SubcatCommandsTest, ASubcatchmentMadeByAnImportIsUndoneByUndoNow) {
  TProject& project = OpenSite();
  FileDialogs.Answers.push_back(Folder + "picked.csv");
  Trigger(form->ProjectExportMenu, "Sub-&Areas...");
  // Records, not physical lines: the headings hold line breaks inside their quotes.
  const TStringList lines = ReadTextLines(Folder + "picked.csv");
  const auto records = JoinCsvRecords(lines);
  ASSERT_GE(records.size(), 2u);
  const std::string row = records[1].Text;
  const std::size_t comma = row.find(',');
  ASSERT_NE(comma, std::string::npos) << row;
  ASSERT_EQ(project.FindNode("99S"), nullptr);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  text += "99S" + row.substr(comma) + "\r\n";
  WriteFileAtomic(Folder + "picked.csv", text);
  const int steps = project.UndoList.Count();

  FileDialogs.Answers.push_back(Folder + "picked.csv");
  Trigger(form->ProjectImportMenu, "Sub-&Areas...");
  ASSERT_NE(project.FindNode("99S"), nullptr) << (MessageTexts().empty() ? "" : MessageTexts()[0]);
  EXPECT_GT(project.UndoList.Count(), steps);
  EXPECT_EQ(project.UndoList.GetItem(0)->ActionName(), "Node New");
  EXPECT_EQ(project.UndoList.GetItem(0)->NodeNumber, "99S");
  project.SelectAll(false);
  Form().UpdateEnabling();
  form->ActionNodeUndoNow->trigger();
  EXPECT_EQ(project.FindNode("99S"), nullptr);
}

TEST_F(SubcatCommandsTest, ExportSettingsFromTheSettingsMenuThenClosingWritesTheFiles) {
  TProject& project = OpenSite();
  project.Export.set(exUnrouted);
  int notices = 0;
  WhenModal<TExportSetForm>([&](TExportSetForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Automatic Export Settings");
    EXPECT_TRUE(dialog.ExportUnrouted->isChecked());
    EXPECT_FALSE(dialog.ExportAllColumns->isEnabled());
    EXPECT_FALSE(dialog.AllEvents->isEnabled());
    QTest::mouseClick(dialog.ExportOutflows, Qt::LeftButton);
    EXPECT_FALSE(dialog.ExportUnrouted->isChecked()) << "the two exclude each other";
    QTest::mouseClick(dialog.ExportNodeTables, Qt::LeftButton);
    EXPECT_TRUE(dialog.ExportAllColumns->isEnabled());
    EXPECT_TRUE(dialog.AllEvents->isEnabled());
    QTest::mouseClick(dialog.ExportAllColumns, Qt::LeftButton);
    QTest::mouseClick(dialog.AllEvents, Qt::LeftButton);
    // Unchecked again: the dependants are cleared and disabled.
    QTest::mouseClick(dialog.ExportNodeTables, Qt::LeftButton);
    EXPECT_FALSE(dialog.ExportAllColumns->isEnabled());
    EXPECT_FALSE(dialog.ExportAllColumns->isChecked());
    EXPECT_FALSE(dialog.AllEvents->isChecked());
    QTest::mouseClick(dialog.ExportNodeTables, Qt::LeftButton);
    QTest::mouseClick(dialog.ExportSubcats, Qt::LeftButton);
    QTest::mouseClick(dialog.ExportDiagram, Qt::LeftButton);
    for (const auto& request : Messages.Requests)
      notices += request.Text == "Exported data becomes available only\rafter the current project is closed.";
    KeepPicture(dialog, "export-settings.png");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  form->UpdateEnabling();
  form->ActionSetExport->trigger();
  EXPECT_EQ(notices, 1) << "once per opening";
  EXPECT_EQ(ExportSetToStr(project.Export), "All Diagram NodeTables Subcats ");
  EXPECT_TRUE(project.Modified);

  // OK without changes leaves the project as it was.
  project.Save(true);
  WhenModal<TExportSetForm>([](TExportSetForm& dialog) { QTest::mouseClick(dialog.btnOK, Qt::LeftButton); });
  form->ActionSetExport->trigger();
  EXPECT_FALSE(project.Modified);

  Messages.Requests.clear();
  form->CloseAllProjects(false);
  EXPECT_TRUE(FileExists(Folder + "Site-SubAreas.csv"));
  EXPECT_TRUE(FileExists(Folder + "Site~AllNodes.csv"));
  EXPECT_TRUE(FileExists(Folder + "Site~Pond 4P.pxe"));
  // The diagram picture is an enhanced metafile: its header carries " EMF" at byte 40.
  const std::string picture = ReadFileToString(Folder + "Site~Diagram.emf");
  ASSERT_GE(picture.size(), 44u);
  EXPECT_EQ(picture.substr(40, 4), " EMF");
}

}  // namespace
