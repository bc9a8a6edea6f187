// The rainfall dialogs offscreen: each opens, reads its data, refuses what it must, and its OK
// makes the same files and events as the model functions it stands on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "DataFolderScope.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "runoff/EventLookup.h"
#include "runoff/IDF.h"
#include "runoff/RainEvent.h"
#include "runoff/RainSources.h"
#include "runoff/forms/EventCreateForm.h"
#include "runoff/forms/EventLookupForm.h"
#include "runoff/forms/IDFselectForm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "runoff/forms/StormDuratFrame.h"
#include "ui/TestPictures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Opens the rainfall dialogs offscreen, works their widgets and checks what they show, refuse and
// store. The conversion and lookup tests run the model functions on the same choices and demand
// equal files or events, so they hold the dialogs to the model rather than to fixed numbers. The
// fixture gives each test a project in a temporary folder, answers message dialogs from a script
// and records the pages that would be opened. Settings are shared by the whole process, so the
// fixture puts back the ones it saved when a test ends. Durations are compared in seconds, hence
// Hour.
constexpr double Hour = 3600;

// Keeps the targets in the order they were asked for and opens nothing; returning true tells the
// caller that the page was opened.
class FakeShell : public TShellService {
public:
  bool ShellOpen(const std::string& target) override {
    Opened.push_back(target);
    return true;
  }
  std::vector<std::string> Opened;
};

// A project folder of its own under the shipped data folder, dialogs answered by a script.
class RainfallFormsTest : public ::testing::Test {
protected:
  // The process number in the folder name keeps test programs running side by side out of each
  // other's files. The settings are copied in the initializer list, before the body or a test
  // changes them.
  RainfallFormsTest()
      : Folder(GetTempFolder() + "pluvexis-rainforms-" + std::to_string(getpid()) + "/"),
        Hook(Dialogs),
        SavedLookup(Settings().EventLookup),
        SavedId(Settings().EventID),
        SavedHelp(Settings().HelpFolder) {
    Settings().HelpFolder = std::string(PLUVEXIS_DATA) + "/help/";
    // Clears what a run that ended early may have left under the same name, then makes the project
    // folder and its model subfolder in one call.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder + "model");
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.Path = Folder;
    // A file that is found but cannot be used: its second duration, 5, is less than its first, 10.
    WriteFileAtomic(Folder + "Broken.pxi", "Comment= Broken\r\nDuration= 10 5\r\n");
    PlatformServices().Shell = &Shell;
  }
  ~RainfallFormsTest() override {
    // The platform services hold a pointer to the Shell member, so they are reset here, while that
    // member still exists.
    ResetPlatformServices();
    Settings().EventLookup = SavedLookup;
    Settings().EventID = SavedId;
    Settings().HelpFolder = SavedHelp;
    std::filesystem::remove_all(Folder);
  }

  std::string Folder;
  TShippedDataScope Data;
  // Members are built in the order they are declared, whatever the initializer list says: Dialogs
  // must stand before Hook, which is given a reference to it and is destroyed first.
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  FakeShell Shell;
  TProject Project;
  std::string SavedLookup, SavedId, SavedHelp;
};

// ---- Storm duration frame ----

TEST_F(RainfallFormsTest, TheDurationCountsOnlyOutsideTheDefaultMode) {
  TStormDuratFrame frame(&Project);
  frame.SetModeAndDuration(TDurationMode::Default, 6 * Hour);
  EXPECT_EQ(frame.ModeFrame->count(), 3);
  EXPECT_EQ(frame.ModeFrame->itemText(2), "Trim");
  EXPECT_FALSE(frame.DuratFrame->isEnabled());
  // The field shows hours while the frame takes and returns seconds: 21600 is shown as 6.00.
  EXPECT_EQ(frame.DuratFrame->Edit->text(), "6.00");
  EXPECT_EQ(frame.GetDuration(), 0);    // whatever it shows
  frame.ModeFrame->setCurrentIndex(1);  // the user picks Scale
  EXPECT_EQ(frame.GetMode(), TDurationMode::Scale);
  EXPECT_TRUE(frame.DuratFrame->isEnabled());
  EXPECT_DOUBLE_EQ(frame.GetDuration(), 6 * Hour);
  frame.DuratFrame->Edit->setText("six");
  // The error is caught and copied out so that both its message and its control can be checked. An
  // empty result means nothing was thrown, and the ASSERT below stops before it is read.
  const std::optional<EInputError> error = [&]() -> std::optional<EInputError> {
    try {
      frame.GetDuration();
    } catch (const EInputError& e) {
      return e;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(error);
  EXPECT_THAT(error->Message, ::testing::StartsWith("Storm Duration "));
  EXPECT_EQ(error->Control, frame.DuratFrame->FocusTarget());
}

// ---- IDF selection ----

TEST_F(RainfallFormsTest, TheIdfSelectionListsTheEventsOfAReadableFileOnly) {
  TIDFselectForm form(&Project);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Select IDF File");
  EXPECT_GE(form.IDFfile->findText("Ann Arbor MI"), 0);  // the library's
  EXPECT_GE(form.IDFfile->findText("Broken"), 0);        // the project's
  EXPECT_FALSE(form.btnOK->isEnabled());                 // nothing chosen yet

  // An unreadable file can still be chosen from the list. The choice puts the reason in the
  // comment label, leaves the event list empty and keeps OK disabled.
  form.IDFfile->setCurrentIndex(form.IDFfile->findText("Broken"));
  EXPECT_FALSE(form.btnOK->isEnabled());
  EXPECT_TRUE(IsErrorShown(form.IDFComment1));
  EXPECT_EQ(form.IDFComment1->text(), "Invalid IDF file: Broken\nDurations out of order");
  EXPECT_EQ(form.EventList->count(), 0);

  form.IDFfile->setCurrentIndex(form.IDFfile->findText("Ann Arbor MI"));
  EXPECT_TRUE(form.btnOK->isEnabled());
  EXPECT_FALSE(IsErrorShown(form.IDFComment1));
  ASSERT_EQ(form.EventList->count(), 10);
  // All ten events start checked, so clearing the first leaves nine and makes "2-yr" the front
  // one.
  form.EventList->item(0)->setCheckState(Qt::Unchecked);
  // The spaces around the suffix are there to be trimmed: Suffix() gives "B".
  form.EventSuffix->setText(" B ");
  form.btnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_NE(form.IdfData(), nullptr);
  EXPECT_EQ(form.IdfData()->FileName, "Ann Arbor MI");
  EXPECT_EQ(form.CheckedEvents().size(), 9u);
  EXPECT_EQ(form.CheckedEvents().front(), "2-yr");
  EXPECT_EQ(form.Suffix(), "B");
}

TEST_F(RainfallFormsTest, ViewingAnIdfFileGoesThroughTheInstalledViewer) {
  std::string viewed;
  // The viewer is installed globally and writes to a local string, so it is removed at the end of
  // the test, before that string is gone.
  SetIdfViewer([&](TProject*, const std::string& file) { viewed = file; });
  TIDFselectForm form(&Project);
  form.show();
  form.SelectIdfFile("Ann Arbor MI");
  form.btnViewIDF->click();
  EXPECT_EQ(viewed, "Ann Arbor MI");
  EXPECT_TRUE(form.btnOK->isEnabled());  // selected again afterwards
  SetIdfViewer(nullptr);
}

// ---- Rainfall files from IDF data ----

TEST_F(RainfallFormsTest, ConvertingWritesTheFilesTheModelWrites) {
  TRainSourcesForm form(&Project, "Ann Arbor MI", false, true);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Download & Convert Rainfall Data");
  // With false as the third argument the storm tab stays hidden and the dialog starts on the IDF
  // tab; the download test passes true and starts on the storm tab.
  EXPECT_FALSE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.StormTab)));
  EXPECT_EQ(form.PageControl->currentWidget(), form.IDFtab);
  EXPECT_FALSE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.OptionsTab)));
  EXPECT_TRUE(form.btnConvert->isEnabled());
  EXPECT_THAT(form.IDFComment1->text().toStdString(), HasSubstr("IDF Duration Range =  "));
  EXPECT_TRUE(form.SmoothingS1->isChecked());
  EXPECT_EQ(form.PointLabel->text(), "Number of Intervals = 240");
  EXPECT_DOUBLE_EQ(form.StormPeak->GetValue(), 12 * Hour);

  form.btnOptions->click();
  EXPECT_EQ(form.PageControl->currentWidget(), form.OptionsTab);
  // The new duration moves the peak to its middle and recounts the intervals at the same step: 60
  // intervals in 6 hours are 0.1 hour each, and the 240 before it were 24 hours at that step.
  form.StormDurat->SetValue(6 * Hour);  // the peak follows: 3 hours
  EXPECT_DOUBLE_EQ(form.StormPeak->GetValue(), 3 * Hour);
  EXPECT_EQ(form.PointLabel->text(), "Number of Intervals = 60");
  form.SepFiles->setChecked(true);
  // One of the ten events is left out and each event gets a file of its own, hence the nine files
  // counted below.
  form.EventList->item(9)->setCheckState(Qt::Unchecked);
  form.btnOptionsOK->click();
  EXPECT_EQ(form.PageControl->currentWidget(), form.ConvertTab);
  form.btnConvert->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.LastResult().Files, 9);

  // The model function, on the same choices, into another folder.
  TMassCurveOptions options = form.Options();
  // A second project with the same units but another path, so the model's files do not overwrite
  // the dialog's and the two sets can be compared.
  TProject model;
  model.SetInputUnits("English");
  model.SetReportUnits("English");
  model.Path = Folder + "model/";
  const TIDFdata idf("Ann Arbor MI", model);
  CreateMassCurves(model, &idf, form.CheckedEvents(), options);
  for (const std::string& event : form.CheckedEvents()) {
    SCOPED_TRACE(event);
    // The base name carries the choices made above, 6 hours and smoothing S1; the event is added
    // to it because the files are separate.
    const std::string name = RainfallFileName("Ann Arbor MI  6-hr S1", event, true) + ".pxr";
    EXPECT_EQ(ReadFileToString(Folder + name), ReadFileToString(Folder + "model/" + name));
  }
}

TEST_F(RainfallFormsTest, ConversionInputErrorsShowOnTheirTab) {
  TRainSourcesForm form(&Project, "Ann Arbor MI", true, true);
  form.show();
  // A 24-hour storm divided by 0.117 hour gives about 205.1 intervals, which is refused.
  form.TimeStep->Edit->setText("0.117");  // 7 minutes: not whole
  form.btnConvert->click();
  // The options tab is brought into view by the error itself, so that the user lands where the
  // wrong value stands.
  EXPECT_TRUE(form.PageControl->isTabVisible(form.PageControl->indexOf(form.OptionsTab)));
  EXPECT_EQ(form.PageControl->currentWidget(), form.OptionsTab);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Number of intervals must be a whole number");
  EXPECT_NE(form.result(), QDialog::Accepted);

  form.SelectIdfFile("Broken");
  EXPECT_FALSE(form.btnConvert->isEnabled());
  EXPECT_TRUE(IsErrorShown(form.IDFComment1));
  // The handler is called directly because click() does nothing on a disabled button. It has to
  // check for a usable file itself and not rely on the button's state.
  form.btnConvertClick();  // as a keyboard accelerator would
  EXPECT_EQ(Dialogs.Requests.back().Text, "No rainfall file selected");
  EXPECT_EQ(form.PageControl->currentWidget(), form.ConvertTab);
}

TEST_F(RainfallFormsTest, DownloadButtonsOpenTheSupportPages) {
  const std::string savedUnits = Settings().UnitsFile;
  // Without a project the form makes its own while it is constructed, and takes the units from
  // this setting. The setting is therefore changed only around the constructor.
  Settings().UnitsFile = "English";                // the units of new projects
  TRainSourcesForm form(nullptr, "", true, true);  // a temporary project of its own
  Settings().UnitsFile = savedUnits;
  EXPECT_EQ(form.MyProject->Path, IncludeTrailingSlash(Settings().ProjPath));
  form.show();
  EXPECT_EQ(form.PageControl->currentWidget(), form.StormTab);
  form.btnStormLibrary->click();
  form.btnIDFlibrary->click();
  form.btnPFDdownload->click();
  EXPECT_THAT(Shell.Opened,
              ElementsAre(RainfallSourcesPage(), RainfallSourcesPage(), RainfallSourcesPage()));
  form.btnRainfallNext->click();
  EXPECT_EQ(form.PageControl->currentWidget(), form.ConvertTab);
  // The notes promise no download: they say where the files are read.
  for (QWidget* tab : {form.StormTab, form.IDFtab, form.RainfallTab})
    for (const QLabel* note : tab->findChildren<QLabel*>()) {
      // The search takes in every label inside these three tabs, nested ones too, so a label added
      // there must also mention the project's folder or this test fails.
      const std::string text = note->text().toStdString();
      EXPECT_THAT(text, Not(HasSubstr("downloaded into"))) << text;
      EXPECT_THAT(text, HasSubstr("project's folder")) << text;
    }
  // Each tab shows its whole caption.
  const QTabBar& tabs = *form.PageControl->tabBar();
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.isTabVisible(i)) {
      // A tab narrower than its text would show a shortened caption. Hidden tabs are skipped.
      EXPECT_GE(tabs.tabRect(i).width(), tabs.fontMetrics().horizontalAdvance(tabs.tabText(i)))
          << tabs.tabText(i).toStdString();
    }
  KeepPicture(form, "rainfall-sources.png");
}

// ---- Event lookup ----

// Answers the create dialog with a fixed choice instead of showing it.
class TAnsweredLookupForm : public TEventLookupForm {
public:
  using TEventLookupForm::TEventLookupForm;
  // Notes what the lookup put into the create dialog, then plays the user: Cancel if Answer is
  // false, otherwise suffix "B", keep the project's events, OK. It picks no distribution, so OK
  // succeeds only where a single one is offered and therefore preselected.
  int ExecCreateForm(TEventCreateForm& form) override {
    // The form can be asked more than once in a test, and Offered should hold the last list alone.
    Offered.clear();
    for (int i = 0; i < form.StormTypes->count(); ++i)
      Offered.push_back(QtTextToModel(form.StormTypes->item(i)->text()));
    State = QtTextToModel(form.LabelState->text());
    if (!Answer) return QDialog::Rejected;
    form.Suffix->setCurrentIndex(2);  // "B"
    form.ReplaceAll->setChecked(false);
    form.btnOK->click();
    return form.result();
  }
  bool Answer = true;
  TStringList Offered;
  std::string State;
};

TEST_F(RainfallFormsTest, TheLookupMakesTheEventsTheModelMakes) {
  Settings().EventLookup = "";
  // The remembered location must be set before the form is made; the form then opens with that row
  // selected.
  Settings().EventID = "6404";
  TRainEvents events(&Project);
  // An event the lookup knows nothing about, to show that merging leaves the project's own events
  // in place.
  events.AddEvent()->Name = "Kept";
  TAnsweredLookupForm form(nullptr, &events, &Project);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Rainfall Event Lookup");
  EXPECT_EQ(form.LookupSelect->currentText(), "NRCS2-Rain.txt");
  ASSERT_EQ(form.EventsTable->rowCount(), 13);
  EXPECT_EQ(form.StateSelect->count(), 3);  // AK, MO, OR
  EXPECT_EQ(form.SelectedRow(), RowOfId(form.Table(), "6404"));
  EXPECT_EQ(form.EventsTable->item(form.SelectedRow(), 2)->text(), "Crook");
  EXPECT_EQ(form.EventsTable->item(form.SelectedRow(), 4)->text(), "1.30");  // 1-yr, inches
  EXPECT_EQ(form.EventsTable->item(form.SelectedRow(), 11)->text(), "");     // 200-yr blank

  form.StateSelect->setCurrentIndex(1);
  // Setting the index from code does not send the signal of a user's choice, activated, so the
  // handler is called by hand.
  form.StateSelectFieldChange();
  EXPECT_EQ(form.SelectedRow(), FirstRowOfState(form.Table(), "MO"));
  // The row is kept from before OK, to give the model function the same location and to check the
  // ID stored afterwards.
  const int row = form.SelectedRow();
  form.btnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_THAT(form.Offered, ElementsAre("Type II"));
  EXPECT_EQ(form.State, "State:  MO");

  TRainEvents expected(&Project);
  expected.AddEvent()->Name = "Kept";
  // The same starting list, row and answers as the dialog had: Type II, suffix "B", nothing
  // replaced. The events are then compared by the lines they would be saved as.
  CreateLookupEvents(expected, form.Table(), row, {"Type II", "B", false}, Project);
  ASSERT_EQ(events.Count(), expected.Count());
  for (int i = 0; i < events.Count(); ++i) {
    TStringList got, want;
    events.GetEvent(i)->SaveToStrings(got);
    expected.GetEvent(i)->SaveToStrings(want);
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(events.Note, expected.Note);
  // OK stores the chosen location's ID in the settings, the value the next lookup starts from.
  EXPECT_EQ(Settings().EventID, form.Table().Rows[static_cast<std::size_t>(row)].ID);
}

TEST_F(RainfallFormsTest, TheLookupAsksForALocationAndChangesNothingUnconfirmed) {
  TRainEvents events(&Project);
  events.AddEvent()->Name = "Kept";
  TAnsweredLookupForm form(nullptr, &events, &Project);
  form.show();
  // With no row selected, OK stops at an information message before the create dialog is reached.
  form.EventsTable->clearSelection();
  form.btnOK->click();
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Please select a valid location");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtInformation);

  form.SelectRow(0);
  form.Answer = false;  // Cancel in the create dialog
  form.btnOK->click();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(events.Count(), 1);
  EXPECT_EQ(events.GetEvent(0)->Name, "Kept");

  // Cancel in the question whether to replace an event of the same name: the lookup stays open,
  // so that its caller changes nothing either.
  TRainEvent* own = events.AddEvent();
  // The first depth heading with the suffix "B" is the name the lookup gives its own event, so the
  // merge is bound to meet this one. Its depth of 1 shows afterwards that it was not overwritten.
  own->Name = form.Table().Heading.Depths[0] + " B";
  own->StormDepth = 1;
  form.Answer = true;
  Dialogs.Answer(mrCancel);
  form.btnOK->click();
  EXPECT_NE(form.result(), QDialog::Accepted) << Dialogs.Texts();
  // No answer left over proves that the question was really put; without this check a merge that
  // never asked could pass unnoticed.
  EXPECT_EQ(Dialogs.PendingAnswers(), 0u) << "the merge asked";
  // Cancel drops the whole merge, including the new events whose names clash with nothing.
  ASSERT_EQ(events.Count(), 2);
  EXPECT_EQ(events.GetEvent(1)->StormDepth, 1);

  form.btnWebHelp->click();
  EXPECT_THAT(Shell.Opened, ElementsAre(RainfallSourcesPage()));
}

TEST_F(RainfallFormsTest, TheCreateDialogNeedsADistribution) {
  TEventCreateForm form;
  // With two distributions offered none is preselected, so the first OK is refused and the dialog
  // must not report acceptance.
  form.SetLocation("State:  MD", "County:  Adams", {"NOAA_A", "Type II"});
  EXPECT_EQ(form.windowTitle(), "Create Rainfall Events");
  EXPECT_FALSE(form.ReplaceAll->isChecked()) << "the project's events stay unless the user says so";
  // "(none)" stands first and "B" has index 2, which fits 1 + 26 entries: no suffix, then the
  // letters.
  EXPECT_EQ(form.Suffix->count(), 27);
  form.btnOK->click();
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Please select a storm distribution");
  EXPECT_NE(form.result(), QDialog::Accepted);

  form.StormTypes->setCurrentRow(1);
  form.btnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Choice().Distribution, "Type II");
  EXPECT_EQ(form.Choice().Suffix, "");  // "(none)"
  EXPECT_FALSE(form.Choice().ReplaceAll);

  TEventCreateForm single;
  single.SetLocation("State:  MD", "County:  Adams", {"Type II"});
  single.btnOK->click();
  EXPECT_EQ(single.result(), QDialog::Accepted);  // the only one was preselected
}

}  // namespace
