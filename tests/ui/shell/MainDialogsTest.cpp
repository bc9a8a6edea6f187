// Dialogs reached from the main window: the node, outlet and storage editors the window installs,
// the about box, the page settings, the ground cover lookup table export, the project delete
// dialog, and where every kind of dialog opens.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "MainTestSupport.h"
#include "exchange/ImportTestSupport.h"
#include "exchange/forms/ImportStatus.h"
#include "platform/qt/QtMessageDialog.h"
#include "editors/ChamberEdit.h"
#include "editors/ChamberWiz.h"
#include "editors/DevEdit.h"
#include "editors/PondEdit.h"
#include "editors/SubcatEdit.h"
#include "editors/TcEdit.h"
#include "reports/PrintReport.h"
#include "reports/PrintStatus.h"
#include "reports/RepSet.h"
#include "runoff/forms/EventCreateForm.h"
#include "runoff/forms/EventLookupForm.h"
#include "runoff/forms/IDFselectForm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "shell/About.h"
#include "shell/CalcSet.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "ui/DialogOnScreen.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"
#include "ui/reports/RecordingPrinter.h"

namespace {

// Runs the action on the modal dialog of the class once it shows; a dialog the action leaves
// open is closed, so a failing test never waits. Records whether it showed.
template <class TForm>
void OnModal(bool& shown, std::function<void(TForm&)> action = {}) {
  QTimer::singleShot(0, [&shown, action] {
    auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
    shown = form != nullptr;
    if (!form) return;
    if (action) action(*form);
    if (form->isVisible()) form->reject();
  });
}

// Checks the print job's status window the first time the job lets messages through.
struct TStatusCheckingPump : TEventPumpService {
  void ProcessMessages() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* status = qobject_cast<TPrintStatusForm*>(widget); status && status->isVisible() && !Checked) {
        ExpectWholeOnScreen(*status);
        Checked = true;
      }
  }
  bool Checked = false;
};

class MainDialogsTest : public MainFormTest {
protected:
  void SelectOnly(TProject& project, const char* number) {
    project.SelectAll(false);
    project.FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
  }
};

}  // namespace

TEST_F(MainDialogsTest, EditOpensEachNodesEditorAndTheDialogsItLeadsTo) {
  TProject& project = OpenReportFixture();
  TMainForm& window = Form();
  Messages.Requests.clear();  // what the start said

  // A subcatchment's editor opens the dialog of its flow segment's method.
  SelectOnly(project, "1S");
  bool subcatShown = false, segmentShown = false;
  OnModal<TSubcatEditForm>(subcatShown, [&](TSubcatEditForm& subcat) {
    subcat.TcTable->SetCurrentDataRow(0);
    OnModal<TTcDirectEditForm>(segmentShown);
    subcat.EditTc->trigger();
  });
  window.ActionNodeEdit->trigger();
  EXPECT_TRUE(subcatShown);
  EXPECT_TRUE(segmentShown) << "Edit Tc opens the segment's dialog";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});

  // A pond's editor opens its outlet's dialog and its storage element's.
  SelectOnly(project, "2P");
  Messages.Requests.clear();
  bool pondShown = false, outletShown = false, storageShown = false;
  OnModal<TPondEditForm>(pondShown, [&](TPondEditForm& pond) {
    pond.OutletTable->SetCurrentDataRow(0);
    OnModal<TDevEditForm>(outletShown);
    pond.EditOutlet->trigger();
    pond.StorageTable->SetCurrentDataRow(0);
    OnModal<TChamberEditForm>(storageShown);
    pond.EditStorageClick();
  });
  window.ActionNodeEdit->trigger();
  EXPECT_TRUE(pondShown);
  EXPECT_TRUE(outletShown) << "Edit Outlet opens the outlet's dialog";
  EXPECT_TRUE(storageShown) << "Edit Storage opens the storage element's dialog";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// The chamber-field wizard from the main window: open the project, edit the pond, its group's row.
TEST_F(MainDialogsTest, TheChamberWizardOpensFromThePondEditorOfTheMainWindow) {
  const std::string file = Folder + "Ponds.pxp";
  std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/Ponds.pxp", file,
                             std::filesystem::copy_options::overwrite_existing);
  TProject* project = Form().OpenProject(file, true);
  ASSERT_NE(project, nullptr);
  SelectOnly(*project, "2P");
  bool pondShown = false, wizardShown = false;
  std::string rows;
  OnModal<TPondEditForm>(pondShown, [&](TPondEditForm& pond) {
    pond.StorageTable->SetCurrentDataRow(1);
    OnModal<TChamberPrefabWiz1Form>(wizardShown, [&](TChamberPrefabWiz1Form& wizard) {
      rows = wizard.RowCount->GetText();
    });
    pond.EditStorageClick();
  });
  Form().ActionNodeEdit->trigger();
  EXPECT_TRUE(pondShown);
  EXPECT_TRUE(wizardShown);
  EXPECT_EQ(rows, "3");
}

TEST_F(MainDialogsTest, TheAboutBoxListsTheProgramAndCopiesItAll) {
  TMainForm& window = Form();
  TRecordingClipboard clipboard;
  PlatformServices().Clipboard = &clipboard;
  Settings().ResizeGrids = false;
  std::vector<std::string> lines;
  bool shown = false;
  OnModal<TAboutBox>(shown, [&](TAboutBox& about) {
    lines = {};
    for (const QString& line : about.Memo1->toPlainText().split('\n')) lines.push_back(line.toStdString());
    QTest::mouseClick(about.btnCopy, Qt::LeftButton);
    QTest::mouseClick(about.btnOK, Qt::LeftButton);
  });
  window.HelpAbout->trigger();
  ASSERT_TRUE(shown);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], TMainForm::ProgramTitle());
  EXPECT_EQ(lines[3], "Default Folder:   " + Settings().ProjPath);
  EXPECT_EQ(lines[5], "Program Folder:   " + Settings().ProgramFolder);
  EXPECT_EQ(lines[7], "App.Data Folder:  " + Settings().DataDir1);
  EXPECT_EQ(lines[9].rfind("Chamber translations: ", 0), 0u) << lines[9];
  EXPECT_NE(lines[11].find("   Resize Grids: False"), std::string::npos) << lines[11];
  EXPECT_EQ(lines[11].rfind("Screen DPI: ", 0), 0u) << lines[11];
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(clipboard.Text, all);
}

// The program's icon: the raindrop over the hydrograph, in the about box and on every window.
TEST_F(MainDialogsTest, TheAboutBoxAndTheWindowsShowTheProgramsIcon) {
  TMainForm& window = Form();
  ASSERT_FALSE(window.windowIcon().isNull());
  const auto looksLikeOurs = [](const QImage& image) {
    // At 64 pixels the drop's middle is solid blue, the plot's corner pale and the outside clear.
    EXPECT_EQ(image.pixelColor(46, 25).name().toStdString(), "#1f78c8");
    EXPECT_EQ(image.pixelColor(20, 20).name().toStdString(), "#eaf3fb");
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  };
  looksLikeOurs(window.windowIcon().pixmap(64, 64).toImage());
  bool shown = false;
  OnModal<TAboutBox>(shown, [&](TAboutBox& about) {
    EXPECT_EQ(about.windowIcon().cacheKey(), window.windowIcon().cacheKey()) << "the dialog's title bar";
    const QPixmap shownIcon = about.ProgramIconLabel->pixmap();
    EXPECT_EQ(shownIcon.size(), QSize(64, 64));
    looksLikeOurs(shownIcon.toImage());
    EXPECT_TRUE(about.ProgramIconLabel->isVisible());
    KeepPicture(about, "about.png");
    QTest::mouseClick(about.btnOK, Qt::LeftButton);
  });
  window.HelpAbout->trigger();
  EXPECT_TRUE(shown);
}

TEST_F(MainDialogsTest, PageSettingsOpensTheReportPageSettings) {
  TMainForm& window = Form();
  Messages.Requests.clear();
  ASSERT_TRUE(window.ActionPageSet->isEnabled());
  bool shown = false;
  OnModal<TRepSetForm>(shown);
  window.ActionPageSet->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(MainDialogsTest, TheGroundCoverLookupTableIsExportedWhereTheUserSays) {
  TProject& project = OpenReportFixture();
  TMainForm& window = Form();
  struct Case {
    const char* name;
    std::string answer;
    std::string written;  // empty: nothing written
    bool failed;
  };
  const Case cases[] = {
      {"a name without extension takes the filter's", Folder + "covers", Folder + "covers.dta", false},
      {"a name with its own extension keeps it", Folder + "covers.rcn", Folder + "covers.rcn", false},
      {"cancelled", "", "", false},
      {"a folder that is not there", Folder + "missing/covers.dta", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    FileDialogs.Requests.clear();
    FileDialogs.Answers = {c.answer};
    window.ProjectExportRCNClick();
    ASSERT_EQ(FileDialogs.Requests.size(), 1u);
    const TFileDialogRequest& request = FileDialogs.Requests[0];
    EXPECT_EQ(request.Title, "Export " + project.CNlookup + " to:");
    EXPECT_EQ(request.Folder, Settings().DataFolder);
    EXPECT_EQ(request.FileName, "Pluvexis");
    EXPECT_EQ(request.Filter, "DTA File (*.dta)|*.dta|RCN File (*.rcn)|*.rcn");
    if (!c.written.empty()) {
      const std::string text = ReadTestFile(c.written);
      EXPECT_EQ(text.rfind("1, 1, 1, 1, ", 0), 0u) << text.substr(0, 40);
    }
    ASSERT_EQ(Messages.Requests.size(), c.failed ? 1u : 0u);
    if (c.failed) { EXPECT_EQ(Messages.Requests[0].Text.rfind("Export failed:\r\r", 0), 0u); }
  }
}

TEST_F(MainDialogsTest, TheDeleteDialogsButtonSaysDelete) {
  TMainForm& window = Form();
  FileDialogs.Answers = {""};
  window.ProjectDeleteClick();
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Delete Pluvexis Project");
  EXPECT_EQ(FileDialogs.Requests[0].AcceptLabel, "&Delete");
  EXPECT_TRUE(FileDialogs.Requests[0].MustExist);
}

// Beside a main window whose middle is near the screen's corner, every kind of dialog opens whole
// on that screen, title bar counted in, its title whole: the dialog kit's, the message box, the
// rainfall pickers, the page settings, the import's status window and the print job's.
TEST_F(MainDialogsTest, EveryDialogOpensWholeOnTheScreenOfAWindowInItsCorner) {
  OpenReportFixture();
  TMainForm& window = Form();
  const QRect area = window.screen()->availableGeometry();
  window.move(area.right() - window.width() / 2 - 40, area.bottom() - window.height() / 2 - 30);
  std::vector<std::string> checked;
  const auto check = [&checked](QDialog& dialog) {
    ExpectWholeOnScreen(dialog);
    checked.push_back(dialog.metaObject()->className());
  };

  // The calculation settings, the pickers its rainfall tab opens, and a question it asks in the
  // message box as the program shows it.
  WhenModal<TCalcSetForm>([&](TCalcSetForm& settings) {
    check(settings);
    const QList<QAction*> imports = settings.EventsMenu->actions();
    WhenModal<TMessageDialogForm>([&](TMessageDialogForm& box) {
      check(box);
      box.ButtonFor(mrNo)->click();  // merge with the events there are
    });
    WhenModal<TEventLookupForm>([&](TEventLookupForm& lookup) {
      check(lookup);
      WhenModal<TEventCreateForm>([&](TEventCreateForm& create) { check(create); });
      lookup.SelectRow(0);
      lookup.btnOK->click();
    });
    {
      TQtMessageDialog boxes;
      TMessageDialogHookScope real(boxes);
      imports[1]->trigger();
    }
    WhenModal<TIDFselectForm>([&](TIDFselectForm& select) { check(select); });
    imports[3]->trigger();
    WhenModal<TRainSourcesForm>([&](TRainSourcesForm& sources) { check(sources); });
    settings.MoreStorms->click();
  });
  window.ActionSetCalc->trigger();
  // The page settings and the about box.
  WhenModal<TRepSetForm>([&](TRepSetForm& settings) { check(settings); });
  window.ActionPageSet->trigger();
  WhenModal<TAboutBox>([&](TAboutBox& about) { check(about); });
  window.HelpAbout->trigger();
  // The print job's status window, through Print > Report.
  {
    TRecordingPrinter printer;
    TPrinterScope printing(printer);
    TStatusCheckingPump pump;
    TEventPumpService* const previousPump = PlatformServices().EventPump;
    PlatformServices().EventPump = &pump;
    WhenModal<TPrintReportForm>([&](TPrintReportForm& print) {
      check(print);
      print.btnOK->click();
    });
    window.ActionPrintReport->trigger();
    PlatformServices().EventPump = previousPump;
    EXPECT_TRUE(pump.Checked) << "the status window showed";
  }
  // The import's status window, left open when the import is done.
  Settings().AutoClose = false;
  const std::string deck = Folder + "Small.dat";
  WriteTestFile(deck, DeckText({"JOB TR-20",
                                Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, "001"}, {23, "1"},
                                         {25, "1.0"}, {37, "80."}, {49, "1.0"}}),
                                Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"},
                                         {49, "1.0"}, {61, "2"}, {63, "2"}, {70, "01"}})}));
  FileDialogs.Answers = {deck, Folder + "Small.pxp"};
  WhenModal<TImportStatusForm>([&](TImportStatusForm& status) { check(status); });
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == QStringLiteral("&TR-20...")) action->trigger();

  EXPECT_EQ(checked, (std::vector<std::string>{"TCalcSetForm", "TMessageDialogForm", "TEventLookupForm",
                                               "TEventCreateForm", "TIDFselectForm", "TRainSourcesForm",
                                               "TRepSetForm", "TAboutBox", "TPrintReportForm",
                                               "TImportStatusForm"}));
}
