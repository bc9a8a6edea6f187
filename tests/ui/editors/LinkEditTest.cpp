// The link editor on links of every source and elevation kind read from a project file:
// confirming without edits, the tabs each kind shows, the checks of Apply, the tide's round trip,
// each source kind written and read back, the File tab's listing, and the manual table panel.
#include "editors/LinkEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "editors/HydroFrame.h"
#include "ui/editors/ApplyRefusals.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"
#include "forms/FileDialogs.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/TestPictures.h"

namespace {

namespace fs = std::filesystem;

// Answers every open dialog with one file and keeps what it was asked.
class TOneFileDialog : public TFileDialogService {
public:
  // An empty Answer counts as a cancelled dialog: the request is still recorded, but the result is
  // false. Tests rely on this to see which folder and name were proposed without choosing a file.
  bool OpenFile(const TFileDialogRequest& request, std::string& fileName) override {
    Requests.push_back(request);
    fileName = Answer;
    return !Answer.empty();
  }
  std::string Answer;
  std::vector<TFileDialogRequest> Requests;
};

class LinkEditTest : public ShellTest {
protected:
  // The fixtures are copied into a temporary folder because the tests save projects, create
  // directories and copy files beside them. Each test therefore starts from unchanged input.
  LinkEditTest() {
    fs::copy(std::string(PLUVEXIS_FIXTURES) + "/ui/links", Folder(), fs::copy_options::recursive);
    Open(Folder() + "LinkEdit.pxp");
  }

  // Ends with a slash, so file names can be appended directly and the result compares equal to the
  // folder the dialog request reports.
  std::string Folder() const { return folder.path().toStdString() + "/"; }

  // Replacing the project destroys the previous one, and with it the links it owned. Pointers and
  // references from Link() end here, so the tests look links up again after reopening.
  void Open(const std::string& file) {
    project = std::make_unique<TProject>();
    EXPECT_TRUE(project->OpenProject(file, false));
  }

  // The cast is unchecked, so number must name a node that exists and is a link.
  TLink* Link(const char* number) { return static_cast<TLink*>(project->FindNode(number)); }

  // The editor is shown without a modal loop, so the test keeps control and can go on reading
  // fields, visibility and result() after OK. It works on raw pointers into the current project
  // and should not be used once Open has replaced that project.
  std::unique_ptr<TLinkEditForm> Edit(const char* number) {
    auto editor = std::make_unique<TLinkEditForm>(project.get(), Link(number));
    editor->show();
    return editor;
  }

  // Besides returning the text, this leaves Saved.pxp in the temporary folder, which the
  // round-trip tests then open. The project's own file is not the target.
  std::string SavedText() { return SavedProjectText(*project, Folder() + "Saved.pxp"); }

  static void ClickOK(TLinkEditForm& editor) { QTest::mouseClick(editor.btnOK, Qt::LeftButton); }

  // Type 0 is internal, 1 a manual table and 2 a file. The click handler is called explicitly
  // after the index is set, so that tabs and enabled fields follow the new kind.
  static void Choose(TLinkEditForm& editor, int type) {
    editor.SetLinkTypeIndex(type);
    editor.LinkTypeClick();
  }
  static void Choose(QRadioButton* kind) {
    QTest::mouseClick(kind, Qt::LeftButton);
  }

  QTemporaryDir folder;
};

constexpr const char* EveryLink[] = {"1L", "2L", "3L", "4L", "5L", "6L", "7L", "8L", "9L", "10L"};

TEST_F(LinkEditTest, OkWithoutEditsKeepsTheFileByteForByte) {
  // The reference is itself a save of the untouched project, so differences between the fixture's
  // formatting and the writer's cannot fail the test.
  const std::string before = SavedText();
  for (const char* number : EveryLink) {
    SCOPED_TRACE(number);
    auto editor = Edit(number);
    ClickOK(*editor);
    EXPECT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
    // Compared after each link and not once at the end, so the trace names the link whose
    // confirmation altered the file. All ten edits run on one project, so changes would also add
    // up.
    EXPECT_EQ(SavedText(), before);
  }
  EXPECT_TRUE(MessageTexts().empty()) << testing::PrintToString(MessageTexts());
  EXPECT_FALSE(Link("1L")->LargeAreas) << "an undescribed link is not given the project's large units";
}

TEST_F(LinkEditTest, OpensOnTheTabsOfTheLinksSourceAndElevation) {
  const struct {
    const char* number;
    int type;
    // A pointer to the member that holds the radio button, so one loop can look up the expected
    // button in each newly made editor.
    QRadioButton* TLinkEditForm::*kind;
  } cases[] = {{"1L", 0, &TLinkEditForm::NoElev},    {"3L", 0, &TLinkEditForm::FixedElev},
               {"4L", 1, &TLinkEditForm::NoElev},    {"5L", 2, &TLinkEditForm::NoElev},
               {"9L", 0, &TLinkEditForm::TidalElev}, {"10L", 0, &TLinkEditForm::TabularElev}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto editor = Edit(c.number);
    EXPECT_EQ(editor->LinkTypeIndex(), c.type);
    EXPECT_EQ(editor->IsTabVisible(editor->ManualTab), c.type == 1);
    EXPECT_EQ(editor->IsTabVisible(editor->FileTab), c.type == 2);
    EXPECT_EQ(editor->TimeMult->isEnabled(), c.type != 0);
    EXPECT_TRUE(((*editor).*c.kind)->isChecked());
    const bool table = (*editor).*c.kind == editor->TabularElev;
    EXPECT_EQ(editor->IsTabVisible(editor->ElevTab2), table);
    EXPECT_EQ(editor->IsTabVisible(editor->ElevTab1), !table);
    // There is one elevation selector, not one per tab: it is moved to whichever elevation tab is
    // visible. Code that expects it to stay under ElevTab1 fails for links with tables.
    EXPECT_EQ(editor->ElevSelector->parentWidget(), table ? editor->ElevTab2 : editor->ElevTab1);
  }
  auto diversion = Edit("2L");
  EXPECT_EQ(diversion->Threshold->GetText(), "1.50");
  EXPECT_EQ(diversion->TimeStart->GetText(), "0.33");
  EXPECT_EQ(diversion->TimeEnd->GetText(), "1.50");
  EXPECT_EQ(diversion->AreaMult->GetText(), "0.500");
  EXPECT_TRUE(diversion->cbLargeUnits->isChecked() == false) << "a described link shows its own flag";
  EXPECT_EQ(diversion->SliceVolume->GetUnit()->Name(), "VolSmall");
  auto lake = Edit("3L");
  // A fixed elevation has no field of its own. It is shown in the high-tide field under another
  // caption, and the low-tide field is disabled.
  EXPECT_EQ(lake->TideMax->Caption->text(), "&Elevation:");
  EXPECT_FALSE(lake->TideMin->isEnabled());
  auto tide = Edit("9L");
  EXPECT_EQ(tide->TideCycle->GetText(), "12.42");
  EXPECT_EQ(tide->TideStart->GetText(), "1.00");
  auto hand = Edit("4L");
  EXPECT_EQ(hand->ManFlow->T0Frame->GetText(), "0.17");
  EXPECT_EQ(hand->ManFlow->dtFrame->GetText(), "0.250");
  EXPECT_EQ(hand->ManFlow->EventFrame->GetText(), "10-yr");
  EXPECT_EQ(hand->ManFlow->ImpervFrame->GetText(), "40.0");
  EXPECT_EQ(hand->ManFlow->Table->GetCellText(1, 2), "7.50");
  // Grid->Cell counts the heading as row 0 while GetCellText counts data rows only, so grid row 3
  // is data row 2: 0.17 + 2 x 0.25 = 0.67.
  EXPECT_EQ(hand->ManFlow->Table->Grid->Cell(0, 3), "0.67") << "the time column: to + 2 dt";
  EXPECT_EQ(hand->ManFlow->FlowMesg->text(), "5 Flow lines present");
  auto records = Edit("8L");
  // With several events each table has its own column, so the single event field has nothing to
  // choose and is disabled; the event names move into the column titles.
  EXPECT_TRUE(records->ManFlow->cbMultiEvent->isChecked());
  EXPECT_FALSE(records->ManFlow->EventFrame->isEnabled());
  EXPECT_EQ(records->ManFlow->Table->GetColumnTitle(2), "10-yr");
  EXPECT_EQ(records->ManFlow->Table->GetCellText(2, 2), "16.00");
}

// What Apply refuses: the message, the dialog open on the tab of the bad field, and after Cancel
// the link as it was.
TEST_F(LinkEditTest, ApplyRefusals) {
  // The callbacks let the shared check reopen the project, save it and edit a link for each case.
  // A case gives its description, the link, the edit that spoils it, the expected message and the
  // tab that must be in front.
  ExpectApplyRefusals<TLinkEditForm>(
      {[this] { Open(Folder() + "LinkEdit.pxp"); }, [this] { return SavedText(); },
       [this](const char* number) { return Edit(number); }, messages},
      {
      {"an end before a start typed with it", "2L",
       [](TLinkEditForm& e) {
         // The new end of 0.50 would pass against the stored start of 0.33 and fails only against
         // the 1.00 typed with it, so the check must use both typed values. The valid threshold of
         // 3 must not reach the link either.
         e.TimeStart->SetText("1.00");
         e.TimeEnd->SetText("0.50");
         e.Threshold->SetText("3");
       },
       "End time cannot be less than start time", &TLinkEditForm::AdvancedTab},
      {"an end equal to the start", "2L", [](TLinkEditForm& e) { e.TimeEnd->SetText("0.33"); },
       "End time cannot be less than start time", &TLinkEditForm::AdvancedTab},
      {"a low tide at the high tide", "9L", [](TLinkEditForm& e) { e.TideMin->SetText("102"); },
       "High tide must be greater than low tide", &TLinkEditForm::ElevTab1},
      {"a low tide above the high tide", "9L", [](TLinkEditForm& e) { e.TideMin->SetText("103"); },
       "High tide must be greater than low tide", &TLinkEditForm::ElevTab1},
      {"a tide cycle of 0", "9L", [](TLinkEditForm& e) { e.TideCycle->SetText("0"); },
       "Tide cycle must be greater than zero", &TLinkEditForm::ElevTab1},
      {"a step of 0 under a table", "4L", [](TLinkEditForm& e) { e.ManFlow->dtFrame->SetText("0"); },
       "Time step (dt) must be greater than zero", &TLinkEditForm::ManualTab},
      {"a step of 0 under an elevation table", "10L",
       [](TLinkEditForm& e) { e.ManElev->dtFrame->SetText("0"); },
       "Time step (dt) must be greater than zero", &TLinkEditForm::ElevTab2},
      {"a file that cannot be read", "7L",
       [](TLinkEditForm& e) {
         // Setting the text alone does not count as typing. The modified flag and the
         // editingFinished signal imitate a user who changed the name and left the field.
         e.ImportFile->SetText("data/Missing.csv");
         e.ImportFile->Field->setModified(true);
         emit e.ImportFile->Field->editingFinished();
       },
       "Invalid import file", &TLinkEditForm::FileTab},
      {"an edit of event tables with different steps", "6L",
       [](TLinkEditForm& e) { e.ManFlow->Table->SetCellText(1, 2, "11"); },
       "The events' flow tables differ in start time, time step or area: edit them one event at a time",
       &TLinkEditForm::ManualTab},
      // A share of the area: the file keeps none above 1.
      {"an area multiplier above 1", "2L", [](TLinkEditForm& e) { e.AreaMult->SetText("2.5"); },
       "Area Multiplier can't exceed 1.000 \r\r(Parameter=AreaMult)", &TLinkEditForm::AdvancedTab},
      });
}

// A project's own definition of the unit may allow more than 1, but the share stays a share: a
// larger value is refused, a share up to 1 is saved and read back.
TEST_F(LinkEditTest, AWiderCustomUnitStillKeepsTheAreaMultiplierAShare) {
  // The custom definition raises the unit's limit to 999, so the field itself accepts 2.5. The
  // refusal then has to come from the editor's own check, which is why its message differs from
  // the unit's.
  project->SetCustomUnits({"AreaMult=  999.000  0  .  .  1  None  Area multiplier"}, false);
  auto editor = Edit("2L");
  editor->AreaMult->SetText("2.5");
  ClickOK(*editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Area Multiplier can't exceed 1"});
  editor->AreaMult->SetText("0.25");
  ClickOK(*editor);
  EXPECT_FALSE(editor->isVisible());
  // Saves over the project's own file in the temporary folder, so reopening LinkEdit.pxp reads the
  // edited value.
  ASSERT_TRUE(project->Save(true));
  Open(Folder() + "LinkEdit.pxp");
  EXPECT_EQ(Link("2L")->AreaMult, 0.25);
}

// SetTide takes (cycle, start, low, high): each value must land in its own field and key.
TEST_F(LinkEditTest, TheTideRoundTrips) {
  auto editor = Edit("1L");
  Choose(editor->TidalElev);
  EXPECT_EQ(editor->TideCycle->GetText(), "12.42") << "an empty cycle proposes the semidiurnal one";
  // All four values differ, so two swapped arguments would show up below.
  editor->TideMax->SetText("12.5");
  editor->TideMin->SetText("10");
  editor->TideStart->SetText("2");
  editor->TideCycle->SetText("12");
  ClickOK(*editor);
  ASSERT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  const TLink& link = *Link("1L");
  EXPECT_EQ(link.TideMax, 12.5);
  EXPECT_EQ(link.TideMin, 10);
  // The fields take hours and the link keeps seconds: 2 h is 7200 and 12 h is 43200. The
  // elevations are stored as typed.
  EXPECT_EQ(link.TideStart, 7200);
  EXPECT_EQ(link.TideCycle, 43200);
  const std::string saved = SavedText();
  EXPECT_NE(saved.find("TideMin=10\r\nTideMax=12.5\r\nTideStart=7200\r\nTideCycle=43200\r\n"), std::string::npos) << saved;

  Open(Folder() + "Saved.pxp");
  auto again = Edit("1L");
  EXPECT_TRUE(again->TidalElev->isChecked());
  EXPECT_EQ(again->TideMax->GetText(), "12.50");
  EXPECT_EQ(again->TideMin->GetText(), "10.00");
  EXPECT_EQ(again->TideStart->GetText(), "2.00");
  EXPECT_EQ(again->TideCycle->GetText(), "12.00");

  // Fixed keeps the elevation alone.
  Choose(again->FixedElev);
  EXPECT_EQ(again->TideMax->Caption->text(), "&Elevation:");
  ClickOK(*again);
  EXPECT_EQ(Link("1L")->TideMax, 12.5);
  // Changing to a fixed elevation sets the low tide and the cycle back to 0, so nothing of the
  // former tide stays behind the one elevation.
  EXPECT_EQ(Link("1L")->TideMin, 0);
  EXPECT_EQ(Link("1L")->TideCycle, 0);
}

// Each source kind written by the editor, saved, and read back from the file.
TEST_F(LinkEditTest, EachSourceKindRoundTripsThroughTheFile) {
  TOneFileDialog dialog;
  // Declared after dialog so that it ends first, while the service it points to still exists.
  TFileDialogsScope dialogs(&dialog);
  {  // manual, typed into the panel
    auto editor = Edit("1L");
    Choose(*editor, 1);
    THydroFrame& frame = *editor->ManFlow;
    frame.T0Frame->SetText("0.5");
    frame.dtFrame->SetText("0.25");
    frame.AreaFrame->SetText("1");  // acres: the project's large units
    frame.ImpervFrame->SetText("50");
    // The rows become 0, 2, 4, 0. The last 0 is typed, not blank, so it belongs to the table and
    // must be read back.
    for (int row = 0; row < 4; ++row) frame.Table->SetCellText(1, row, std::to_string(row % 3 * 2));
    ClickOK(*editor);
    ASSERT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  }
  {  // internal: the tables and the time multiplier go
    // Link 8L starts with flow tables for several events and 5L with a file, so between them they
    // check that both kinds of source data are dropped.
    auto editor = Edit("8L");
    Choose(*editor, 0);
    EXPECT_FALSE(editor->TimeMult->isEnabled());
    ClickOK(*editor);
    auto file = Edit("5L");
    Choose(*file, 0);
    ClickOK(*file);
  }
  {  // a file chosen through the dialog, stored relative to the project
    dialog.Answer = Folder() + "Gauge.csv";
    auto editor = Edit("3L");
    Choose(*editor, 2);
    QTest::mouseClick(editor->btnSelectFile, Qt::LeftButton);
    ASSERT_EQ(dialog.Requests.size(), 1u);
    EXPECT_EQ(dialog.Requests[0].Title, "Select File to Import");
    EXPECT_EQ(dialog.Requests[0].Folder, Folder()) << "no file yet: the project's folder";
    EXPECT_EQ(editor->ImportFile->GetText(), "Gauge.csv");
    EXPECT_EQ(editor->ImportHydro->GetText(), "Inflow");
    ClickOK(*editor);
  }
  {  // elevation tables in place of a tide
    auto editor = Edit("9L");
    Choose(editor->TabularElev);
    EXPECT_EQ(editor->ElevSelector->parentWidget(), editor->ElevTab2);
    for (int row = 0; row < 3; ++row) editor->ManElev->Table->SetCellText(1, row, std::to_string(100 + row));
    ClickOK(*editor);
  }
  // Called for its side effect: it writes the Saved.pxp that the next line opens. The returned
  // text is not needed.
  SavedText();
  Open(Folder() + "Saved.pxp");
  const TLink& manual = *Link("1L");
  ASSERT_EQ(manual.LinkType, TLinkType::Manual);
  ASSERT_EQ(manual.FlowTables.Count(), 1);
  const THydro& table = manual.FlowTables.GetItem(0);
  // Times are stored in seconds and areas in square feet: 0.5 h is 1800, 0.25 h is 900, 1 acre is
  // 43560 and 50 % of that is 21780.
  EXPECT_EQ(table.T0(), 1800);
  EXPECT_EQ(table.Dt(), 900);
  EXPECT_EQ(table.Area().Total, 43560);
  EXPECT_EQ(table.Area().Impervious, 21780);
  EXPECT_EQ(table.Values(), (TDynamicRealArray{0, 2, 4, 0}));
  EXPECT_EQ(table.EventName(), "");
  EXPECT_EQ(Link("8L")->LinkType, TLinkType::Internal);
  EXPECT_EQ(Link("8L")->FlowTables.Count(), 0);
  EXPECT_EQ(Link("5L")->TimeMult, 1) << "a disabled time multiplier is stored as 1";
  EXPECT_EQ(Link("3L")->LinkType, TLinkType::File);
  EXPECT_EQ(Link("3L")->File, "Gauge.csv");
  EXPECT_EQ(Link("3L")->TideMax, 100.25) << "the elevation stays with the new source";
  const TLink& stage = *Link("9L");
  // Tables replace the tide altogether: cycle and high tide are 0 again, so the link has only one
  // description of its elevation.
  EXPECT_EQ(stage.TideCycle, 0);
  EXPECT_EQ(stage.TideMax, 0);
  ASSERT_EQ(stage.ElevTables.Count(), 1);
  EXPECT_EQ(stage.ElevTables.GetItem(0).Values(), (TDynamicRealArray{100, 101, 102}));
}

TEST_F(LinkEditTest, EmptyingTheManualTableMakesTheLinkInternal) {
  auto editor = Edit("4L");
  // Clearing works on the current column, so it is chosen first; column 0 holds the times. Without
  // values the link has no manual source left, and OK stores it as internal.
  editor->ManFlow->Table->SetCurrentDataRow(0);
  editor->ManFlow->Table->SetCol(1);
  editor->ManFlow->MenuClearColumnClick();
  EXPECT_EQ(editor->ManFlow->FlowMesg->text(), "0 Flow lines present");
  ClickOK(*editor);
  EXPECT_EQ(Link("4L")->LinkType, TLinkType::Internal);
}

// Choosing the same file again through the dialog recalculates the link even though nothing in
// the project changes.
TEST_F(LinkEditTest, ReselectingTheSameFileMarksTheLinkChanged) {
  TOneFileDialog dialog;
  TFileDialogsScope dialogs(&dialog);
  {  // the dialog starts where a stored Windows-style name points
    fs::create_directory(Folder() + "data");
    fs::copy_file(Folder() + "Gauge.csv", Folder() + "data/Gauge.csv");
    const std::string stored = Folder() + "data\\Gauge.csv";
    Link("7L")->SetFileSource(stored, "");
    auto editor = Edit("7L");
    // The stored name contains a backslash, which is no separator on every platform. Loading has
    // to translate it, while the field goes on showing the name as stored.
    EXPECT_NE(editor->LoadedFile, nullptr) << "read through the native name";
    QTest::mouseClick(editor->btnSelectFile, Qt::LeftButton);
    ASSERT_EQ(dialog.Requests.size(), 1u);
    EXPECT_EQ(dialog.Requests[0].Folder, Folder() + "data/");
    EXPECT_EQ(dialog.Requests[0].FileName, "Gauge.csv");
    EXPECT_EQ(dialog.Requests[0].FilterIndex, 3) << "the entry of the current extension";
    EXPECT_EQ(editor->ImportFile->GetText(), stored) << "a cancelled dialog changes nothing";
  }
  Link("7L")->SetFileSource("Gauge.csv", "");
  // Setting the file source above may itself mark the project, so the flag is cleared only
  // afterwards.
  project->ClearModified();
  dialog.Answer = Folder() + "Gauge.csv";
  auto editor = Edit("7L");
  // This first Apply is the control: it proves that the flag set later comes from the choice in
  // the dialog and not from applying as such.
  editor->btnApplyClick();
  EXPECT_FALSE(project->Modified) << "Apply without a choice changes nothing";
  // The chosen file gives the same name as before, so comparing old and new names would find no
  // change. The choice itself has to be remembered until Apply.
  QTest::mouseClick(editor->btnSelectFile, Qt::LeftButton);
  EXPECT_EQ(editor->ImportFile->GetText(), "Gauge.csv");
  editor->btnApplyClick();
  EXPECT_TRUE(project->Modified);
  EXPECT_EQ(Link("7L")->File, "Gauge.csv");
}

// The File tab lists the file's hydrographs and the events of the chosen one.
TEST_F(LinkEditTest, TheFileTabListsHydrographsAndEvents) {
  auto editor = Edit("5L");
  ASSERT_NE(editor->LoadedFile, nullptr) << editor->FileComment->text().toStdString();
  EXPECT_EQ(editor->FileComment->text(), "Pond 2P: Detention pond");
  QStringList names;
  for (int i = 0; i < editor->ImportHydro->Field->count(); ++i) names << editor->ImportHydro->Field->itemText(i);
  EXPECT_EQ(names, (QStringList{"Inflow", "10-yr", "Baseflow"}));
  const auto events = [&] {
    QStringList items;
    for (int i = 0; i < editor->EventListBox->count(); ++i) items << editor->EventListBox->item(i)->text();
    return items;
  };
  EXPECT_EQ(events(), (QStringList{"2-yr", "10-yr", "100-yr"}));
  // Five points have four steps between them: 4 x 0.167 h gives the end of the span at 0.67 h.
  EXPECT_EQ(editor->HgraphComment->text(), "Span= 0.00 to 0.67 hrs\n5 points   dt= 0.167 hrs");
  editor->ImportHydro->SetText("10-yr");
  // SetText alone is not relied on to refresh the event list, so the change handler is called as a
  // choice by the user would do.
  editor->ImportHydroFieldChange();
  // "10-yr" is here the name of a hydrograph, not an event. Its one entry stands for every event,
  // so selecting it only explains this and the selection is taken back.
  EXPECT_EQ(events(), QStringList{"(all events)"});
  editor->EventListBox->setCurrentRow(0);
  editor->EventListBoxClick();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Event will be automatically selected\rto match active rainfall event."});
  EXPECT_EQ(editor->EventListBox->currentRow(), -1);

  // A file whose first hydrograph is for any event offers the multi-event choice.
  auto gauge = Edit("7L");
  EXPECT_EQ(gauge->ImportHydro->Field->itemText(gauge->ImportHydro->Field->count() - 1), MultiEventName);
  gauge->ImportHydro->SetText(MultiEventName);
  gauge->ImportHydroFieldChange();
  // With the multi-event choice the list changes its meaning: it shows the file's hydrographs by
  // name in place of the events of one hydrograph.
  EXPECT_EQ(gauge->EventListBox->item(0)->text(), "Inflow");

  gauge->ImportFile->SetText("data/Nothing.pxe");
  gauge->ImportFile->Field->setModified(true);
  emit gauge->ImportFile->Field->editingFinished();
  EXPECT_EQ(gauge->LoadedFile, nullptr);
  EXPECT_NE(gauge->FileComment->text().indexOf("Unable to open external hydrograph file"), -1);
  EXPECT_NE(gauge->FileComment->styleSheet().indexOf("red"), -1);
}

TEST_F(LinkEditTest, ResetAdvancedAndInternalDisablesTheTimeMultiplier) {
  auto editor = Edit("2L");
  editor->btnResetAdvancedClick();
  for (TInput1Frame* field : {editor->Threshold, editor->FlowLimit, editor->TimeLag, editor->TimeStart,
                              editor->TimeEnd, editor->SliceVolume})
    EXPECT_EQ(field->GetText(), "");
  // The other fields reset to blank, but a multiplier resets to 1, the value that leaves the area
  // unchanged.
  EXPECT_EQ(editor->AreaMult->GetText(), "1.000");
  EXPECT_TRUE(editor->cbLargeUnits->isChecked()) << "the project's large-units default";
  // The volume unit follows the large-units box. This link had the box off and showed VolSmall, so
  // the reset has to switch both together.
  EXPECT_EQ(editor->SliceVolume->GetUnit()->Name(), "VolLarge");
  ClickOK(*editor);
  const TLink& link = *Link("2L");
  EXPECT_FALSE(link.IsDiverting());
  EXPECT_EQ(link.AreaMult, 1);
}

// ---- The manual table panel ----

TEST_F(LinkEditTest, ThePanelReadsColumnsAsTables) {
  auto editor = Edit("4L");
  THydroFrame& frame = *editor->ManFlow;
  frame.ImpervFrame->SetText("0");
  frame.Table->ClearTable();
  // Trailing blank rows are no part of the table; an inner blank is 0 unless interpolated.
  for (const auto& [row, text] : std::vector<std::pair<int, std::string>>{{0, "1"}, {3, "4"}, {4, "2"}})
    frame.Table->SetCellText(1, row, text);
  // Refreshes the buttons after the cells were set by code; interpolation is offered because rows
  // 1 and 2 are blank between filled ones.
  frame.UpdateStatus();
  EXPECT_TRUE(frame.btnInterpFlow->isEnabled());
  THydros tables;
  frame.ReadTables(tables);
  ASSERT_EQ(tables.Count(), 1);
  EXPECT_EQ(tables.GetItem(0).Values(), (TDynamicRealArray{1, 0, 0, 4, 2}));
  EXPECT_EQ(tables.GetItem(0).EventName(), "10-yr");
  QTest::mouseClick(frame.btnInterpFlow, Qt::LeftButton);
  frame.ReadTables(tables);
  // From 1 in row 0 to 4 in row 3 there are three steps of 1, which gives 2 and 3. The button is
  // then disabled, as no inner blank is left to fill.
  EXPECT_EQ(tables.GetItem(0).Values(), (TDynamicRealArray{1, 2, 3, 4, 2}));
  EXPECT_FALSE(frame.btnInterpFlow->isEnabled());

  // A lone 0 is dropped; a lone 5 is a constant with step 0, and the panel says so once.
  frame.Table->ClearTable();
  frame.Table->SetCellText(1, 0, "0");
  frame.ReadTables(tables);
  // ReadTables replaces what the list held: the table from the previous read is gone and not kept
  // beside the new result.
  EXPECT_EQ(tables.Count(), 0);
  frame.Table->SetCellText(1, 0, "5");
  frame.ReadTables(tables);
  ASSERT_EQ(tables.Count(), 1);
  EXPECT_EQ(tables.GetItem(0).Dt(), 0);
  // One message in total, so reading the lone 0 before it said nothing.
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].rfind("Using a single Flow value will give a constant Flow starting at To.", 0), 0u);
  EXPECT_EQ(messages.Requests[0].SuppressBit, THydroFrame::SingleValueSuppressBit);

  // The time column follows to and dt as they are typed.
  frame.T0Frame->SetText("1");
  frame.dtFrame->SetText("0.5");
  // Grid row 4 is data row 3 because of the heading row: 1 + 3 x 0.5 = 2.50.
  EXPECT_EQ(frame.Table->Grid->Cell(0, 4), "2.50") << "data row 3: to + 3 dt";
  frame.dtFrame->SetText("x");
  EXPECT_EQ(frame.Table->Grid->Cell(0, 4), "2.50") << "left alone while dt does not read";
}

TEST_F(LinkEditTest, MultiEventMovesTheColumnToItsEvent) {
  auto editor = Edit("4L");
  THydroFrame& frame = *editor->ManFlow;
  frame.cbMultiEvent->click();
  EXPECT_TRUE(frame.cbMultiEvent->isChecked());
  EXPECT_FALSE(frame.EventFrame->isEnabled());
  // One time column and one column for each of the two events. The values go to the column of the
  // event they belonged to, not to the first one, so 10-yr ends up in column 2.
  EXPECT_EQ(frame.Table->Grid->ColCount(), 3);
  EXPECT_EQ(frame.Table->GetCellText(1, 2), "") << "2-yr";
  EXPECT_EQ(frame.Table->GetCellText(2, 2), "7.50") << "10-yr";
  // Copy and paste a column across events.
  frame.Table->SetCol(2);
  frame.MenuCopyColumnClick();
  frame.Table->SetCol(1);
  frame.MenuPasteColumnClick();
  EXPECT_EQ(frame.Table->GetCellText(1, 2), "7.50");
  ClickOK(*editor);
  ASSERT_EQ(editor->result(), QDialog::Accepted) << testing::PrintToString(MessageTexts());
  const THydros& tables = Link("4L")->FlowTables;
  ASSERT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.GetItem(0).EventName(), "2-yr");
  EXPECT_EQ(tables.GetItem(1).EventName(), "10-yr");
  // The tables differ in event name alone, which shows that pasting copied the whole column and
  // not just the cell checked above.
  EXPECT_EQ(tables.GetItem(0).Values(), tables.GetItem(1).Values());

  // Back to one table: the current column's values with its event.
  auto single = Edit("4L");
  // The current column decides which table survives the return to a single one. Choosing column 1
  // keeps the 2-yr values, and the event field takes its name from there.
  single->ManFlow->Table->SetCol(1);
  single->ManFlow->cbMultiEvent->click();
  EXPECT_EQ(single->ManFlow->EventFrame->GetText(), "2-yr");
  EXPECT_EQ(single->ManFlow->Table->Grid->ColCount(), 2);
}

TEST_F(LinkEditTest, ATableOfADeletedEventFallsBackToAny) {
  // The name is set on the stored table directly, because the editor offers only events the
  // project defines and could not produce this state.
  Link("4L")->FlowTables.GetItem(0).SetEventName("500-yr");
  auto editor = Edit("4L");
  EXPECT_EQ(editor->ManFlow->EventFrame->GetText(), "Any");
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"500-yr event no longer exists.\r\rSelect desired event for Flow table."});
}

// The dialog as it looks, grabbed for a person to check.
TEST_F(LinkEditTest, TheDialogDrawsItsTables) {
  const auto grab = [&](TLinkEditForm& editor, TTabSheet* tab, const char* name) {
    editor.SetActiveTab(tab);
    // Lets the pending layout and paint events of the newly shown tab run before the picture is
    // taken.
    QApplication::processEvents();
    KeepPicture(editor, name);
  };
  auto records = Edit("8L");
  grab(*records, records->ManualTab, "LinkManual.png");
  auto stage = Edit("10L");
  grab(*stage, stage->ElevTab2, "LinkElevationTables.png");
  EXPECT_EQ(stage->ManElev->Table->GetCellText(2, 2), "102.00");
  EXPECT_EQ(stage->ManElev->FlowMesg->text(), "4 Elevation lines present");
  auto tide = Edit("9L");
  grab(*tide, tide->ElevTab1, "LinkTide.png");
  auto diversion = Edit("2L");
  grab(*diversion, diversion->AdvancedTab, "LinkAdvanced.png");
  auto file = Edit("5L");
  grab(*file, file->FileTab, "LinkFile.png");
}

TEST_F(LinkEditTest, TheLinkOpensItsEditorThroughTheEditorHook) {
  TQtEditorServices editors;
  RegisterLinkEditor(editors);
  TEditorServicesScope installed(&editors);
  // Queued before Edit() is called, since that call blocks in the dialog's modal loop. The timer
  // fires inside the loop, fills the field and confirms, which lets Edit() return.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TLinkEditForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->Threshold->SetText("2.5");
    form->btnOKClick();
  });
  Link("1L")->Edit();
  EXPECT_EQ(Link("1L")->Threshold, 2.5);
}

}  // namespace
