// Every table the node editors reach from the running main window, and every table of the dialogs
// their rows open (outlets, storages, flow segments), in English and in metric units under each
// runoff method: each column is wide enough for its heading and for every value in it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MainTestSupport.h"
#include "NodeEditDriver.h"
#include "editors/SubcatEdit.h"
#include "shell/CalcSet.h"
#include "forms/Input3.h"
#include "ui/GridColumns.h"
#include "ui/ModalCloser.h"
#include "ui/TestPictures.h"

namespace {

namespace fs = std::filesystem;

struct TGridCase {
  const char* Name;
  const char* Fixture;  // under tests/fixtures; the files beside it are copied along
  std::vector<std::pair<std::string, std::string>> Changes;  // of the file's text
};

const TGridCase Cases[] = {
    {"sub-areas and flow segments", "ui/SubcatEdit.pxp", {}},
    {"sub-areas under the Rational method", "ui/SubcatEdit.pxp", {{"RunoffMethod=SCS TR-20", "RunoffMethod=Rational"}}},
    {"a Rational lot", "reports/Rational.pxp", {}},
    {"every reach", "routing/EveryReach.pxp", {}},
    {"every outlet", "ui/AllOutlets.pxp", {}},
    {"every storage", "ui/Ponds.pxp", {}},
    {"links", "ui/links/LinkEdit.pxp", {}},
    {"rainfall events", "ui/shell/CalcSet.pxp", {}},
};

class GridColumnsMainTest : public MainFormTest {
protected:
  // The fixture's folder copied, the fixture changed as the case says and set to the units.
  TProject* Open(const TGridCase& c, const std::string& units) {
    const fs::path fixture = fs::path(PLUVEXIS_FIXTURES) / c.Fixture;
    const std::string folder = Folder + units + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fixture.parent_path()))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), folder + entry.path().filename().string());
    std::ifstream in(fixture, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    std::vector<std::pair<std::string, std::string>> changes = c.Changes;
    changes.emplace_back("InputUnits=English", "InputUnits=" + units);
    for (const auto& [from, to] : changes) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    const std::string file = folder + fixture.filename().string();
    std::ofstream(file, std::ios::binary) << text;
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << testing::PrintToString(MessageTexts());
    return project;
  }
};

TEST_F(GridColumnsMainTest, EveryTableShowsItsHeadingsAndValuesWhole) {
  std::set<std::string> visited;
  std::string current;  // the case and its units
  // Each dialog's tables are read, and each row of them double-clicked as the user opens the
  // outlet, storage or segment it stands for: the dialog that opens is visited the same way.
  TModalCloser closer([&](QDialog& dialog) {
    const std::string name = dialog.metaObject()->className();
    visited.insert(name);
    ExpectColumnsShowTheirTexts(dialog);
    // The sub-areas and the custom weir of each case kept as pictures.
    if (auto* subcatchment = qobject_cast<TSubcatEditForm*>(&dialog)) subcatchment->SetActiveTab(subcatchment->AreaTab);
    if (name == "TSubcatEditForm" || name == "TDevWeirEditForm")
      KeepPicture(dialog, QString::fromStdString(current + " " + name + ".png"));
    QPointer<QDialog> guard(&dialog);
    for (TInput3Frame* table : dialog.findChildren<TInput3Frame*>())
      for (int row = 0; guard && row < table->UsedRowCount(); ++row) DoubleClickRow(table, row);
    // The tables other buttons open: the events and their lookup, the curve number lookup.
    if (auto* settings = qobject_cast<TCalcSetForm*>(&dialog); settings && guard) {
      settings->ViewEvents->click();
      for (QAction* item : settings->EventsMenu->actions())
        if (guard && item->text() == QStringLiteral("Lookup Table")) item->trigger();
    }
    if (auto* subcatchment = qobject_cast<TSubcatEditForm*>(&dialog); subcatchment && guard &&
                                                                        subcatchment->btnLookupCN->isEnabled())
      subcatchment->btnLookupCN->click();
  });
  for (const TGridCase& c : Cases)
    for (const char* units : {"English", "Metric"}) {
      current = std::string(c.Name) + " in " + units + " units";
      SCOPED_TRACE(current);
      Form().CloseAllProjects(true);
      TProject* project = Open(c, units);
      if (project == nullptr) continue;
      for (int i = 0; i < project->Nodes.Count(); ++i) {
        project->SelectAll(false);
        project->Nodes[i]->SetSelected(true);
        Form().UpdateEnabling();
        Form().ActionNodeEdit->trigger();
      }
      Form().UpdateEnabling();
      Form().ActionSetCalc->trigger();
    }
  for (const char* dialog : {"TSubcatEditForm", "TReachEditForm", "TPondEditForm", "TDevWeirEditForm",
                             "TDevAsymEditForm", "TDevPumpEditForm", "TChamberCustomForm", "TLinkEditForm",
                             "TEventViewForm", "TEventLookupForm", "TGroundSelectForm", "TManLookupForm"})
    EXPECT_TRUE(visited.count(dialog)) << dialog;
}

}  // namespace
