// Every command that takes a file name, given each form of name a user types or a script names,
// acts on the file that name leads to and on nothing else: the bytes of every file in the folder
// are compared before and after, a user who answers Yes to every question included.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "exchange/BdatWriter.h"
#include "exchange/ImportTestSupport.h"
#include "exchange/forms/Sel5.h"
#include "platform/FileLock.h"
#include "project/TestTables.h"
#include "reports/Printer.h"
#include "reports/QtPrinter.h"
#include "reports/TablePaint.h"
#include "shell/CalcSet.h"
#include "ui/reports/ScriptedSaveDialog.h"

namespace {

// ---- What a user types, as the file dialogs hand it on ----

// Qt's file dialog adds the default extension only to a name without a "." that is no folder,
// accepts in an open dialog for an existing file only a name that stands, and navigates into a
// folder rather than choosing it (then nothing is chosen).
class TQtLikeFileDialogs : public TFileDialogService {
public:
  bool OpenFile(const TFileDialogRequest& request, std::string& fileName) override {
    return Answer(request, fileName, false);
  }
  bool SaveFile(const TFileDialogRequest& request, std::string& fileName) override {
    return Answer(request, fileName, true);
  }
  std::vector<std::string> Typed;  // in order; each answer taken once

private:
  bool Answer(const TFileDialogRequest& request, std::string& fileName, bool save) {
    if (Typed.empty()) return false;
    std::string name = Typed.front();
    Typed.erase(Typed.begin());
    if (std::filesystem::is_directory(name)) return false;
    const std::string last = name.substr(name.rfind('/') + 1);
    if (!request.DefaultExt.empty() && last.find('.') == std::string::npos) name += "." + request.DefaultExt;
    if (!save && request.MustExist && !std::filesystem::exists(name)) return false;
    fileName = name;
    return true;
  }
};

// The most dangerous user: Yes (or OK) to every question. Every text shown is kept.
class TAgreeingUser : public TMessageDialogHook {
public:
  TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
    Texts.push_back(request.Text);
    if (request.Buttons & mbYes) return {mrYes, false};
    if (request.Buttons & mbOK) return {mrOk, false};
    return UnattendedAnswer(request);
  }
  bool Shown(const std::string& part) const {
    for (const std::string& text : Texts)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& text : Texts) all += text + "\n";
    return all;
  }
  std::vector<std::string> Texts;
};

// ---- The rule, as this test writes it ----

bool EndsWithIgnoringCase(const std::string& name, const std::string& extension) {
  if (name.size() < extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - extension.size() + i])) != extension[i])
      return false;
  return true;
}

// The name with the command's extension: as it stands when it ends in one of its kinds', else
// with the chosen one after it (a last "." taking its letters).
std::string Leads(const std::string& name, const std::vector<std::string>& kinds, std::size_t chosen = 0) {
  for (const std::string& kind : kinds)
    if (EndsWithIgnoringCase(name, kind)) return name;
  return name.ends_with('.') ? name + kinds[chosen].substr(1) : name + kinds[chosen];
}

// Every entry under the folder: a file's bytes, a link's target, a folder's mark.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string().substr(folder.size());
    if (entry.is_symlink())
      entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[name] = "<folder>";
    else
      entries[name] = ReadTestFile(entry.path().string());
  }
  return entries;
}

// A project of one pond and one rainfall event, both named by its mark.
std::string MarkedProject(const std::string& mark) {
  return "[Pluvexis]\r\nFileUnits=English\r\n\r\n[EVENT]\r\nRainEvent=" + mark +
         "\r\nStormType=Type II 24-hr\r\nStormDepth=0.3\r\n\r\n[NODE]\r\nNumber=" + mark +
         "\r\nType=Pond\r\nName=Pond\r\nXYPos=50 -40\r\n";
}

// The mark of the project a file holds, read as this test wrote it; empty for any other file.
std::string MarkOf(const std::string& file) {
  const std::string text = ReadTestFile(file);
  const std::size_t at = text.find("Number=");
  return text.starts_with("[Pluvexis]") && at != std::string::npos
             ? text.substr(at + 7, text.find('\r', at) - at - 7)
             : std::string();
}

// ---- The forms of name ----

struct TNameForm {
  const char* Form;
  const char* Typed;  // in the folder
};
const TNameForm NameForms[] = {
    {"another extension", "R.old"},
    {"another extension, beside a project not open", "Other.old"},
    {"none", "Other"},
    {"two", "Other.pxp.old"},
    {"a dotted name", "Lot 4.5"},
    {"a trailing dot", "Other."},
    {"a trailing blank", "Other "},
    {"a case twin", "OTHER.PXP"},
    {"a folder", "sub"},
    {"a link", "L.pxp"},
    {"another project's backup", "B.pxp.bku"},
    {"another project's lock", "Held.pxp"},  // open in another copy
    {"another project's export", "Other~AllNodes.csv"},
    {"the drawing", "site.dxf"},
};

// ---- The commands ----

// What a command is, for what it may change.
enum class TKind { Open, Read, Delete, SaveAs, Rename, Import, Export };

class GivenNamesTest;

// Where the name comes from: Qt's file dialog (which adds the first extension to a name without
// a "." and navigates into a folder), the exports' own save dialog (which hands on the name as
// typed), or a command line's parameter.
enum class TFrom { QtDialog, OwnDialog, CommandLine };

struct TCommand {
  const char* Name;
  TKind Kind;
  TFrom From;
  std::vector<std::string> Extensions;  // of its files, the chosen one first
  void (GivenNamesTest::*Run)(const std::string& typed);
};

class GivenNamesTest : public MainFormTest, public testing::WithParamInterface<TCommand> {
public:
  GivenNamesTest() : Dialogs(&QtDialogs), Hook(User), Work(Folder + "n/") {
    Settings().AutoClose = true;  // the import's status window closes when done
    WriteTestFile(Folder + "Small.dat",
                  DeckText({"JOB TR-20",
                            Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, "001"}, {23, "1"}, {25, "1.0"},
                                     {37, "80."}, {49, "1.0"}}),
                            Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"}, {49, "1.0"},
                                     {61, "2"}, {63, "2"}, {70, "01"}})}));
    const std::string data = Folder + "pxdata/";
    std::filesystem::create_directories(data);
    TBdatWriter index;
    index.Record(1).Int16(2).Int16(7).Str("Main Street").Int16(0);
    WriteTestFile(data + "P0", index.Bytes());
    WriteTestFile(data + "P7", SmallEarlierDiagram());
    Settings().ImpPath = data;
    SetSaveDialogHook(&SaveDialog);
  }
  ~GivenNamesTest() override { SetSaveDialogHook(nullptr); }

  // The folder as a user has it: the project R open in the window, an old copy of it kept by
  // renaming it, other projects (one with its table, one with its backup, one open in another
  // copy), a link, a folder and a drawing.
  TProject& SetUpFolder() {
    std::filesystem::remove_all(Work);
    std::filesystem::create_directories(Work + "sub");
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/shell/Site.pxp", Work + "R.pxp");
    WriteTestFile(Work + "R.old", MarkedProject("OLD"));
    WriteTestFile(Work + "Other.old", MarkedProject("OLO"));
    WriteTestFile(Work + "Other.pxp", MarkedProject("OTH"));
    WriteTestFile(Work + "Other~AllNodes.csv", "Other's table");
    WriteTestFile(Work + "Lot 4.pxp", MarkedProject("LOT"));
    WriteTestFile(Work + "B.pxp", MarkedProject("BBB"));
    WriteTestFile(Work + "B.pxp.bku", MarkedProject("BKU"));
    WriteTestFile(Work + "Held.pxp", MarkedProject("HLD"));
    WriteTestFile(Work + "site.dxf", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    WriteTestFile(Work + "sub/inside.txt", "inside");
    std::filesystem::create_symlink("Other.pxp", Work + "L.pxp");
    std::string reason;
    EXPECT_TRUE(HeldElsewhere.Lock(Work + "Held.pxp", reason)) << reason;
    TProject* project = Form().OpenProject(Work + "R.pxp", true);
    EXPECT_NE(project, nullptr);
    return *project;
  }

  void TearDownFolder() {
    Form().CloseAllProjects(true);
    HeldElsewhere.Unlock();
  }

  TProject& Current() { return *Form().CurrentProject(); }

  // ---- Each command as a user reaches it ----

  void Open(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectOpenClick();
  }
  void Add(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectAddClick();
  }
  void Merge(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectMergeClick();
  }
  void CommandLine(const std::string& typed, const char* key) { Form().WMUserCommand("\"" + typed + key + "\""); }
  void AddSwitch(const std::string& typed) { CommandLine(typed, "/A"); }
  void MergeSwitch(const std::string& typed) { CommandLine(typed, "/M"); }
  void ExportAreasSwitch(const std::string& typed) { CommandLine(typed, "/XA"); }
  void ExportSegmentsSwitch(const std::string& typed) { CommandLine(typed, "/XF"); }
  void Delete(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectDeleteClick();
  }
  void SaveAs(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectSaveAsClick();
  }
  void Rename(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectRenameClick();
  }
  void ImportTR20(const std::string& typed) {
    QtDialogs.Typed = {Folder + "Small.dat", typed};
    Form().ProjectImportTR20Click();
  }
  void ImportEarlier(const std::string& typed) {
    QtDialogs.Typed = {typed};
    QTimer::singleShot(0, [] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* picker = dynamic_cast<TSel5Form*>(widget); picker && picker->isVisible()) {
          picker->ProjectList->setCurrentRow(0);
          picker->btnOKClick();
        }
    });
    Form().ProjectImportPX5Click();
  }
  void ImportEvents(const std::string& typed) {
    TCalcSetForm dialog(&Current());
    QtDialogs.Typed = {typed};
    dialog.EventsMenu->actions()[0]->trigger();
    ImportedEvents.clear();
    for (int i = 0; i < dialog.Events.Count(); ++i) ImportedEvents.insert(dialog.Events.GetEvent(i)->Name);
  }
  void ExportAreas(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectExportSubareasClick();
  }
  void ExportSegments(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectExportFlowSegsClick();
  }
  void ExportCovers(const std::string& typed) {
    QtDialogs.Typed = {typed};
    Form().ProjectExportRCNClick();
  }
  void ExportTable(const std::string& typed) {
    TFlowTable flows;
    flows.Add("Inflow", {1, 2, 3});
    SaveDialog.Answers.push_back(TSaveDialogChoice{typed, 3});  // Comma Separated Values
    try {
      ExportTableToFile(flows.table, Work, "Table", false);
    } catch (const Exception& error) {
      User.Texts.push_back(error.Message);
    }
  }
  void DiagramToFile(const std::string& typed) {
    SaveDialog.Answers.push_back(TSaveDialogChoice{typed, 1});  // Enhanced Metafile
    Form().ActionExportDiag->trigger();
  }
  void PrintToPdf(const std::string& typed) {
    TQtPrinter printer;  // as the program installs it, on a system without a printer
    TPrinter* previous = &Printer();
    SetPrinter(&printer);
    SaveDialog.Answers.push_back(TSaveDialogChoice{typed, 1});
    Form().ActionPrintDiag->trigger();
    SetPrinter(previous);
  }

  // ---- What each may change ----

  struct TExpected {
    bool Ran = false;            // the command got the name (no dialog refused it)
    std::set<std::string> May;   // names that may change (be made, replaced or removed)
    std::set<std::string> Must;  // and those that must
    std::string Read;            // the project file to read, for the commands that read one
  };

  // The project files of a project's stem that its own acts remove with it: its side files.
  std::set<std::string> SideFilesOf(const std::string& file) const {
    std::set<std::string> names;
    const std::string stem = file.substr(0, file.size() - 4);
    for (const auto& [name, bytes] : Before)
      if ((Work + name).starts_with(stem + "~")) names.insert(name);
    return names;
  }

  std::string Relative(const std::string& file) const { return file.substr(Work.size()); }

  TExpected Expect(const TCommand& command, const std::string& typed) const {
    TExpected expected;
    if (std::filesystem::is_directory(typed)) {
      // Qt's dialog goes into the folder, the exports' dialog refuses it; a folder named before a
      // switch is read as a path into it, a project there whose making is asked about.
      if (command.From == TFrom::CommandLine)
        expected.May = {"sub/" + std::string(command.Name).substr(1) + ".pxp"};
      return expected;
    }
    std::string name = typed;
    if (command.From == TFrom::QtDialog && name.substr(name.rfind('/') + 1).find('.') == std::string::npos)
      name += command.Extensions.front();
    const bool mustExist = command.Kind == TKind::Read || command.Kind == TKind::Delete;
    if (command.From == TFrom::QtDialog && mustExist && !std::filesystem::exists(name))
      return expected;  // the dialog takes no name that stands for no file
    expected.Ran = true;
    const std::string file = Leads(name, command.Extensions);
    if (command.Kind == TKind::Export) {
      expected.Must = {Relative(file)};
      expected.May = expected.Must;
      return expected;
    }
    struct stat status {};
    const bool stands = lstat(file.c_str(), &status) == 0;
    const bool link = stands && S_ISLNK(status.st_mode);
    const bool held = file == Work + "Held.pxp";
    switch (command.Kind) {
      case TKind::Open:
        if (held) return expected;
        if (!stands) expected.Must = {Relative(file)};
        expected.May = SideFilesOf(file);
        break;
      case TKind::Read:
        expected.Read = file;
        break;
      case TKind::Delete:
        if (!stands || link || held) return expected;
        expected.Must = {Relative(file)};
        expected.May = SideFilesOf(file);
        break;
      case TKind::SaveAs:
        if (held) return expected;
        expected.Must = {Relative(link ? Work + "Other.pxp" : file)};  // through the user's own link
        break;
      case TKind::Rename:
      case TKind::Import:
        if (held || link) return expected;
        expected.Must = {Relative(file)};
        if (command.Kind == TKind::Rename) expected.Must.insert("R.pxp");
        expected.May = SideFilesOf(file);
        break;
      case TKind::Export:
        break;
    }
    expected.May.insert(expected.Must.begin(), expected.Must.end());
    return expected;
  }

  TQtLikeFileDialogs QtDialogs;
  TFileDialogsScope Dialogs;
  TAgreeingUser User;
  TMessageDialogHookScope Hook;
  ScriptedSaveDialog SaveDialog;
  TFileLock HeldElsewhere;  // another copy of the program holding Held.pxp open
  const std::string Work;   // the folder the names are typed in
  std::map<std::string, std::string> Before;
  std::set<std::string> ImportedEvents;
};

TEST_P(GivenNamesTest, EachNameActsOnTheFileItLeadsToAndNothingElse) {
  const TCommand& command = GetParam();
  if (command.Run == &GivenNamesTest::PrintToPdf && !QPrinterInfo::availablePrinters().isEmpty())
    GTEST_SKIP() << "a printer is installed: the print goes there";
  for (const TNameForm& form : NameForms) {
    SCOPED_TRACE(std::string(form.Form) + ": \"" + form.Typed + "\"");
    TProject& project = SetUpFolder();
    const int nodes = project.Nodes.Count();
    Before = Snapshot(Work);
    User.Texts.clear();
    const std::string typed = Work + form.Typed;
    const TExpected expected = Expect(command, typed);
    (this->*command.Run)(typed);
    const std::map<std::string, std::string> after = Snapshot(Work);

    std::set<std::string> names;
    for (const auto& [name, bytes] : Before) names.insert(name);
    for (const auto& [name, bytes] : after) names.insert(name);
    for (const std::string& name : names) {
      const auto was = Before.find(name);
      const auto is = after.find(name);
      const bool changed = (was == Before.end()) != (is == after.end()) ||
                           (was != Before.end() && was->second != is->second);
      if (changed) {
        EXPECT_TRUE(expected.May.count(name)) << name << " changed\n" << User.All();
      }
      if (expected.Must.count(name)) {
        EXPECT_TRUE(changed) << name << " did not change\n" << User.All();
      }
    }
    if (command.Kind == TKind::Read && expected.Ran) {
      // The project read is the one the name leads to, or none, and then its file is named.
      const bool events = command.Run == &GivenNamesTest::ImportEvents;
      if (std::filesystem::exists(expected.Read)) {
        const std::string mark = MarkOf(expected.Read);
        EXPECT_TRUE(events ? ImportedEvents.count(mark) > 0 : project.FindNode(mark) != nullptr)
            << mark << "\n" << User.All();
      } else {
        if (!events) {
          EXPECT_EQ(project.Nodes.Count(), nodes) << User.All();
        }
        EXPECT_TRUE(User.Shown("\"" + expected.Read + "\": there is no such file")) << User.All();
      }
    }
    TearDownFolder();
  }
}

const std::vector<std::string> Project = {".pxp"};
const std::vector<std::string> Table = {".csv", ".txt"};
const TCommand Commands[] = {
    {"Open", TKind::Open, TFrom::QtDialog, Project, &GivenNamesTest::Open},
    {"Add", TKind::Read, TFrom::QtDialog, Project, &GivenNamesTest::Add},
    {"/A", TKind::Read, TFrom::CommandLine, Project, &GivenNamesTest::AddSwitch},
    {"Merge", TKind::Read, TFrom::QtDialog, Project, &GivenNamesTest::Merge},
    {"/M", TKind::Read, TFrom::CommandLine, Project, &GivenNamesTest::MergeSwitch},
    {"ImportEvents", TKind::Read, TFrom::QtDialog, Project, &GivenNamesTest::ImportEvents},
    {"Delete", TKind::Delete, TFrom::QtDialog, Project, &GivenNamesTest::Delete},
    {"SaveAs", TKind::SaveAs, TFrom::QtDialog, Project, &GivenNamesTest::SaveAs},
    {"Rename", TKind::Rename, TFrom::QtDialog, Project, &GivenNamesTest::Rename},
    {"ImportTR20", TKind::Import, TFrom::QtDialog, Project, &GivenNamesTest::ImportTR20},
    {"ImportEarlier", TKind::Import, TFrom::QtDialog, Project, &GivenNamesTest::ImportEarlier},
    {"ExportSubAreas", TKind::Export, TFrom::QtDialog, Table, &GivenNamesTest::ExportAreas},
    {"ExportFlowSegments", TKind::Export, TFrom::QtDialog, Table, &GivenNamesTest::ExportSegments},
    {"/XA", TKind::Export, TFrom::CommandLine, Table, &GivenNamesTest::ExportAreasSwitch},
    {"/XF", TKind::Export, TFrom::CommandLine, Table, &GivenNamesTest::ExportSegmentsSwitch},
    {"ExportGroundCovers", TKind::Export, TFrom::QtDialog, {".dta", ".rcn"}, &GivenNamesTest::ExportCovers},
    {"ExportTable", TKind::Export, TFrom::OwnDialog, {".csv", ".emf", ".wmf", ".txt"}, &GivenNamesTest::ExportTable},
    {"DiagramToFile", TKind::Export, TFrom::OwnDialog, {".emf", ".wmf", ".bmp", ".jpg"}, &GivenNamesTest::DiagramToFile},
    {"PrintToPdf", TKind::Export, TFrom::OwnDialog, {".pdf"}, &GivenNamesTest::PrintToPdf},
};

void PrintTo(const TCommand& command, std::ostream* out) { *out << command.Name; }

std::string CommandName(const testing::TestParamInfo<TCommand>& info) {
  std::string name;
  for (const char c : std::string(info.param.Name))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, GivenNamesTest, testing::ValuesIn(Commands), CommandName);

}  // namespace
