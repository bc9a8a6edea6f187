// The land-use settings dialog as Settings > Land-Use opens it on a project from disk: OK without
// edits, the pollutant name rule, land-use names that would corrupt their section, the sorted
// table, the enabling rules, and Remove and Import acting at once.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <deque>
#include <fstream>

#include "ui/ModalDriver.h"
#include "editors/LandSet.h"
#include "project/ProjectFile.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/InputBox.h"
#include "forms/StringGrid.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace {

// Answers question boxes from a queue (no answer left: cancel) and records their preset texts.
class TScriptedInputBoxes : public TInputBoxService {
public:
  // The recorded entry joins title, prompt and preset with bars and is built before value is
  // overwritten, so it holds what the dialog proposed and not the scripted answer. With the queue
  // empty, value stays as the caller passed it.
  bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) override {
    Asked.push_back(title + "|" + prompt + "|" + value);
    if (Answers.empty()) return false;
    value = Answers.front();
    Answers.pop_front();
    return true;
  }
  std::deque<std::string> Answers;
  std::vector<std::string> Asked;
};

class LandSetTest : public MainFormTest {
protected:
  LandSetTest() : BoxesScope(&Boxes) {}

  // Messages shown while the project opens are dropped here, because the tests count or index
  // Messages.Requests and expect only what the dialog itself says.
  TProject* OpenLandUse() {
    TProject* project = Form().OpenProject(Copy("LandUse.pxp"), true);
    Messages.Requests.clear();  // what the window said at its start
    return project;
  }
  // The action is registered first because triggering the menu action runs the dialog modally. The
  // tests read the project right after this call and count on the dialog having ended by then.
  void Open(std::function<void(TLandSetForm&)> action) {
    WhenModal<TLandSetForm>(std::move(action));
    Form().ActionSetLand->trigger();
  }
  // Grid column 1 holds the land-use names and the pollutants start at column 2, so pollutant j of
  // the project is column j + 2.
  static std::vector<std::string> Column(TLandSetForm& form, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < form.LandUsesTable->UsedRowCount(); ++row)
      texts.push_back(form.LandUsesTable->GetCellText(column, row));
    return texts;
  }
  static std::vector<std::string> Pollutants(const TProject& project) {
    std::vector<std::string> names;
    for (int j = 0; j < project.PollutantCount(); ++j) names.push_back(project.GetPollutant(j).Name);
    return names;
  }

  // Must stay declared before BoxesScope: members are built in order and destroyed in reverse, so
  // the scope that holds this address ends before the service does.
  TScriptedInputBoxes Boxes;
  TInputBoxesScope BoxesScope;
};

TEST_F(LandSetTest, OkWithoutEditsKeepsTheProjectFileByteIdentical) {
  TProject* project = OpenLandUse();
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  // Guards the comparison below: if the land-use section were missing from the written text, equal
  // bytes would prove nothing about it.
  ASSERT_NE(before.find("Residential= 80.5\r\n"), std::string::npos);
  Open([](TLandSetForm& form) {
    // The lower-case "industrial" between two capitalised names shows that case is ignored; in
    // plain byte order it would come last.
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"Commercial", "industrial", "Residential"}));
    EXPECT_EQ(form.LandUsesTable->GetColumnTitle(2), "TSS");
    EXPECT_EQ(form.LandUsesTable->GetCellText(3, 2), "") << "a concentration of 0 shows blank";
    form.PageControl->setCurrentIndex(1);
    KeepPicture(form, "land-uses.png");
    form.btnOK->click();
  });
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
  // The flag is not cleared beforehand in this test, so this shows only that it is set after OK,
  // not that OK set it.
  EXPECT_TRUE(project->Modified);
}

TEST_F(LandSetTest, PollutantNamesBecomeOneWordAndStayUnique) {
  TProject* project = OpenLandUse();
  Open([this](TLandSetForm& form) {
    Boxes.Answers = {" a b ", "tss", "  "};
    form.btnAddPollutant->click();  // " a b " -> "a-b"
    form.btnAddPollutant->click();  // a name in use (any case) is refused
    form.btnAddPollutant->click();  // blank: nothing
    // Five columns are the two fixed ones plus three pollutants: the two from the file and "a-b".
    // The refused and the blank answer added none.
    EXPECT_EQ(form.LandUsesTable->Grid->ColCount(), 5);
    EXPECT_EQ(form.LandUsesTable->GetColumnTitle(4), "a-b");
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Pollutant \"tss\" is already defined"}));
    // Renaming acts on the current column, here the second pollutant.
    form.LandUsesTable->SetCol(3);
    Boxes.Answers = {"Total P", "a-b"};
    form.MenuRenamePollutantClick();  // "Total P" -> "Total-P"
    form.MenuRenamePollutantClick();  // the name of another column is refused
    EXPECT_EQ(form.LandUsesTable->GetColumnTitle(3), "Total-P");
    // The last question belongs to the refused rename. Its preset is already "Total-P", so the
    // first rename took effect in its one-word form.
    EXPECT_EQ(Boxes.Asked.back(), "Define New Pollutant|Pollutant name?|Total-P");
    form.btnOK->click();
  });
  EXPECT_EQ(Pollutants(*project), (std::vector<std::string>{"TSS", "Total-P", "a-b"}));
  ASSERT_TRUE(project->Save(true));
  TProject reopened;
  LoadProjectFromFile(reopened, project->ProjectFileName(), lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(Pollutants(reopened), (std::vector<std::string>{"TSS", "Total-P", "a-b"}));
  // Index 1 is the renamed second pollutant: its 0.3 has to survive both the rename and the column
  // added behind it.
  EXPECT_DOUBLE_EQ(reopened.LandUses.Find("Commercial")->GetConcentration(1), 0.3)
      << "concentrations stay with their pollutant";
}

TEST_F(LandSetTest, LandUseNamesThatWouldCorruptTheirSectionAreRefusedOnTheirCell) {
  TProject* project = OpenLandUse();
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  // An equals sign would split the key, brackets would read as a section heading, and "pollutants"
  // matches, apart from case, the key that lists the section's pollutants.
  for (const char* name : {"Roads=Paved", "[Roads]", "pollutants"}) {
    // Emptied on each pass so that the count of exactly one message below applies to the current
    // name alone.
    Messages.Requests.clear();
    Open([name](TLandSetForm& form) {
      // Row 3 is the first free row, since the file brings three land uses in rows 0 to 2.
      form.LandUsesTable->SetCellText(1, 3, name);
      form.btnApply->click();
      EXPECT_EQ(form.PageControl->currentWidget(), form.LandUses) << name;
    });
    ASSERT_EQ(Messages.Requests.size(), 1u) << name;
    EXPECT_NE(Messages.Requests[0].Text.find("land-use name"), std::string::npos) << Messages.Requests[0].Text;
  }
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
}

// A bad cell on the land-use tab refuses OK before the general tab's fields are stored: the
// project stays as it was, and Cancel leaves it so.
TEST_F(LandSetTest, ARefusedOKStoresNoTabAndCancelLeavesTheProjectAsItWas) {
  TProject* project = OpenLandUse();
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  Open([this, project](TLandSetForm& form) {
    ASSERT_TRUE(form.LoadingRain->isEnabled());
    form.LoadingRain->SetText("2.5");
    form.LoadingFactor->SetText("0.5");
    form.LandUsesTable->SetCellText(1, 3, "[Roads]");
    form.btnOK->click();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.PageControl->currentWidget(), form.LandUses);
    EXPECT_EQ(MessageTexts().size(), 1u);
    // Checked while the dialog is still open, before Cancel: a later check could not tell a value
    // never stored from one stored and then put back.
    EXPECT_NE(project->LoadingFactor, 0.5) << "the general tab was read, not stored";
    form.btnCancel->click();
  });
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
}

TEST_F(LandSetTest, RowsAreSortedWithoutRegardToCase) {
  OpenLandUse();
  Open([](TLandSetForm& form) {
    // A name already listed gives its row and adds nothing. "Forest" then goes in at row 1 and
    // moves "industrial" to 2 and "Residential" to 3, which leaves row 4 for "Wetland". A blank
    // name gives -1 and no row.
    EXPECT_EQ(form.FindOrInsert("COMMERCIAL"), 0);
    EXPECT_EQ(form.FindOrInsert("Forest"), 1);
    EXPECT_EQ(form.FindOrInsert("Wetland"), 4);
    EXPECT_EQ(form.FindOrInsert(" "), -1);
    EXPECT_EQ(Column(form, 1),
              (std::vector<std::string>{"Commercial", "Forest", "industrial", "Residential", "Wetland"}));
  });
}

TEST_F(LandSetTest, EnablingFollowsReportingLoadingAndMode) {
  OpenLandUse();
  Open([this](TLandSetForm& form) {
    EXPECT_FALSE(form.btnClearData->isEnabled());
    EXPECT_TRUE(form.LoadingRain->isEnabled());
    form.PolMode->SetIndex(static_cast<int>(TPollutantMode::SubcatRunoff));
    // The handler is called directly after SetIndex so that the enabling is worked out again for
    // the new mode.
    form.DoLoadingClick();
    EXPECT_FALSE(form.LoadingRain->isEnabled());
    EXPECT_FALSE(form.LoadingFactor->isEnabled());
    form.DoLandUse->click();  // off: the data stays
    EXPECT_FALSE(form.IsTabVisible(form.LandUses));
    EXPECT_FALSE(form.DoLoading->isEnabled());
    EXPECT_FALSE(form.DoLoading->isChecked());
    EXPECT_TRUE(form.btnClearData->isEnabled());
    EXPECT_EQ(Messages.Requests.back().Text.substr(0, 38), "Land-use reporting has been disabled,\r");
    EXPECT_EQ(Messages.Requests.back().SuppressBit, 20);
    form.DoLandUse->click();
    EXPECT_TRUE(form.IsTabVisible(form.LandUses));
    // Switching reporting off only hid the tab, so the three land uses are back without reading
    // the file again.
    EXPECT_EQ(form.LandUsesTable->UsedRowCount(), 3);
  });
}

TEST_F(LandSetTest, RemoveActsAtOnceEvenWhenTheDialogIsCancelled) {
  TProject* project = OpenLandUse();
  // Cleared so that Modified at the end can be credited to Remove, as the dialog itself is
  // rejected.
  project->ClearModified();
  Open([this](TLandSetForm& form) {
    // Reporting has to be off first, because the Remove button is disabled while it is on. The Yes
    // is set up before the click that asks for it.
    form.DoLandUse->click();
    Messages.Answer(mrYes);
    form.btnClearData->click();
    EXPECT_EQ(form.LandUsesTable->Grid->ColCount(), 2) << "no pollutant columns are left";
    EXPECT_FALSE(form.DoLandUse->isChecked());
    form.reject();
  });
  EXPECT_TRUE(project->LandUses.IsEmpty());
  EXPECT_EQ(project->PollutantCount(), 0);
  EXPECT_FALSE(project->LandUse);
  EXPECT_TRUE(project->Modified);
}

TEST_F(LandSetTest, ImportReplacesThePollutantsAtOnceWithTheirOwnConcentrations) {
  TProject* project = OpenLandUse();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the import reads it. Binary mode keeps the line ends exactly as written.
  std::ofstream(Folder + "Other.pxp", std::ios::binary)
      << "[Pluvexis]\r\nFileUnits=English\r\nName=Other\r\n\r\n[LANDUSE]\r\nPollutants= TN\r\nCommercial= 7\r\n";
  FileDialogs.Answers = {Folder + "Other"};
  project->ClearModified();
  Open([this](TLandSetForm& form) {
    Messages.Answer(mrOk);  // replace current pollutants
    form.btnImportPollutant->click();
    // Two fixed columns and TN: the imported list takes the place of the old pollutants and is not
    // appended to them.
    EXPECT_EQ(form.LandUsesTable->Grid->ColCount(), 3);
    EXPECT_EQ(form.LandUsesTable->GetColumnTitle(2), "TN");
    form.reject();
  });
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Import Pollutants from another project");
  EXPECT_EQ(Pollutants(*project), (std::vector<std::string>{"TN"}));
  // Index 0 now means TN, so the 7 has to come from the imported file and not from the project's
  // earlier first pollutant.
  EXPECT_DOUBLE_EQ(project->LandUses.Find("Commercial")->GetConcentration(0), 7);
  EXPECT_TRUE(project->Modified);
}

}  // namespace
