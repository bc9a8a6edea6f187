// The subcatchment editor as Node > Edit opens it on a project from disk: the land-use picker of
// the area table, and the automatic-import boxes that hand the areas and the Tc to the drawing.
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "editors/SubcatEdit.h"
#include "runoff/Subcat.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs each test as one round trip: OpenLoading writes a private copy of the fixture project to
// the test folder and opens it in the main form, EditNode selects a node and triggers the edit
// action, and the callback works the modal editor from inside. Results picked up in the callback
// go into locals of the test, which are compared after EditNode returns, next to what the project
// itself now holds. OpenLoading must come first, since EditNode and Subcat look nodes up in the
// project it returns.
class SubcatEditMainTest : public MainFormTest {
protected:
  // The loading project copied from disk, with extra header lines when given.
  TProject& OpenLoading(const std::string& headerLines = {}) {
    std::ifstream in(std::string(PLUVEXIS_FIXTURES) + "/reports/Loading.pxp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string project = text.str();
    // The searched text is 18 characters long with its newline, so the extra lines land at the
    // start of the line after LoadingFactor. They must bring their own newline, or they run into
    // the key that follows.
    project.insert(project.find("LoadingFactor=0.9\n") + 18, headerLines);
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before OpenProject reads it.
    std::ofstream(Folder + "Loading.pxp", std::ios::binary) << project;
    TProject* opened = Form().OpenProject(Folder + "Loading.pxp", true);
    EXPECT_NE(opened, nullptr);
    // Messages raised while opening are dropped, so the tests count just those the editor causes.
    Messages.Requests.clear();
    return *opened;
  }

  // The callback is registered before the trigger because the modal editor runs inside that call.
  // The flag catches an editor that never opens: the callback's expectations would then be skipped
  // without a failure.
  void EditNode(TProject& project, const char* number, std::function<void(TSubcatEditForm&)> action) {
    project.SelectAll(false);
    project.FindNode(number)->SetSelected(true);
    // Selecting by code is followed by an explicit update of the actions, since triggering a
    // disabled QAction does nothing.
    Form().UpdateEnabling();
    bool shown = false;
    WhenModal<TSubcatEditForm>([&](TSubcatEditForm& editor) {
      shown = true;
      action(editor);
    });
    Form().ActionNodeEdit->trigger();
    EXPECT_TRUE(shown) << number;
  }

  // The cast is unchecked and the lookup result is dereferenced, so the number must be that of an
  // existing subcatchment.
  static TSubcat& Subcat(TProject& project, const char* number) {
    return static_cast<TSubcat&>(*project.FindNode(number));
  }
};

TEST_F(SubcatEditMainTest, TheLandUsePickerListsTheProjectsLandUsesAndSetsTheRows) {
  TProject& project = OpenLoading();
  std::vector<std::string> offered;
  std::string preset;
  EditNode(project, "1S", [&](TSubcatEditForm& editor) {
    editor.SetActiveTab(editor.AreaTab);
    editor.AreaTable->SetCurrentDataRow(1);  // the lots, Residential
    ASSERT_TRUE(editor.btnLookupLand->isEnabled());
    // The picker opens on top of the editor, so its callback too has to be in place before the
    // button is clicked.
    WhenModal<TLandUsePickForm>([&](TLandUsePickForm& picker) {
      for (int i = 0; i < picker.LandUseList->ListBox->count(); ++i)
        offered.push_back(picker.LandUseList->ListBox->item(i)->text().toStdString());
      preset = picker.LandUseList->GetText();
      picker.LandUseList->SetText("Open");
      picker.btnOKClick();
    });
    editor.btnLookupLand->click();
    // The choice is checked in the cell first, before OK; the sub-area in the project is checked
    // once the editor is done.
    EXPECT_EQ(editor.AreaTable->GetCellText(TSubcatEditForm::LandUseColumn, 1), "Open");
    editor.btnOKClick();
  });
  // A picker that never opened would leave this list empty and fail here.
  EXPECT_EQ(offered, (std::vector<std::string>{"Open", "Residential"}));
  EXPECT_EQ(preset, "Residential") << "the row's own land use chosen";
  EXPECT_EQ(Subcat(project, "1S").GetSubArea(1).LandUse, "Open");
  EXPECT_EQ(Subcat(project, "1S").GetSubArea(0).LandUse, "Open") << "the other row as it was";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(SubcatEditMainTest, TheLandUsePickerTakesOKOnlyWithALandUseSelected) {
  TProject& project = OpenLoading();
  // Both flags start at the opposite of what is expected, so a picker that never opens fails both
  // checks.
  bool okBeforePick = true;
  bool okAfterPick = false;
  EditNode(project, "1S", [&](TSubcatEditForm& editor) {
    editor.SetActiveTab(editor.AreaTab);
    // A land use no longer in the table: the picker opens with nothing selected.
    editor.AreaTable->SetCellText(TSubcatEditForm::LandUseColumn, 1, "Parking");
    editor.AreaTable->SetCurrentDataRow(1);
    WhenModal<TLandUsePickForm>([&](TLandUsePickForm& picker) {
      okBeforePick = picker.btnOK->isEnabled();
      picker.LandUseList->ListBox->setCurrentRow(1);  // Residential, as a click picks it
      okAfterPick = picker.btnOK->isEnabled();
      picker.btnOK->click();
    });
    editor.btnLookupLand->click();
    EXPECT_EQ(editor.AreaTable->GetCellText(TSubcatEditForm::LandUseColumn, 1), "Residential");
    editor.btnCancel->click();
  });
  EXPECT_FALSE(okBeforePick) << "OK offered with no land use selected";
  EXPECT_TRUE(okAfterPick);
  EXPECT_EQ(Subcat(project, "1S").GetSubArea(1).LandUse, "Residential") << "Cancel keeps the file's own";
}

// OK refused on the Area tab has already written the name and notes; Cancel takes them back, so
// the subcatchment is as it was when the editor opened, its undo steps too.
TEST_F(SubcatEditMainTest, CancelAfterARefusedOKLeavesTheSubcatchmentAsItWas) {
  TProject& project = OpenLoading();
  TStringList before;
  project.FindNode("1S")->WriteToList(before, true);
  // The count is taken before the editor opens, so a step left behind by either the refused OK or
  // the Cancel would show.
  const int steps = project.UndoList.Count();
  EditNode(project, "1S", [&](TSubcatEditForm& editor) {
    editor.NodeName->SetText("Renamed");
    editor.NodeNotes->setPlainText(QStringLiteral("A note"));
    // Setting the text by code leaves the document unmodified, whereas typing marks it; the flag
    // is set by hand so that the note counts as a user's edit.
    editor.NodeNotes->document()->setModified(true);
    editor.SetActiveTab(editor.AreaTab);
    editor.AreaTable->SetCellText(TSubcatEditForm::AreaColumn, 0, "");
    editor.btnOK->click();
    ASSERT_TRUE(editor.isVisible()) << "a blank area is refused";
    // Proves that there is something for Cancel to take back; without this the comparisons below
    // could pass on an editor that wrote nothing.
    EXPECT_EQ(Subcat(project, "1S").Name, "Renamed") << "written before the Area tab was read";
    editor.btnCancel->click();
  });
  EXPECT_EQ(MessageTexts().size(), 1u);
  TStringList after;
  project.FindNode("1S")->WriteToList(after, true);
  // Comparing the node's written lines covers the notes and the other keys written there, beyond
  // the name checked below.
  EXPECT_EQ(after, before);
  EXPECT_EQ(Subcat(project, "1S").Name, "North lots");
  EXPECT_EQ(project.UndoList.Count(), steps) << "no step to undo what Cancel took back";
}

TEST_F(SubcatEditMainTest, AutomaticImportBoxesLockTheTablesAndAreKeptPerSubcatchment) {
  // The header line names Area and Tc as import items, which gives both boxes of the editor
  // something to switch.
  TProject& project = OpenLoading("ImportItems=Position Area Tc \n");
  EditNode(project, "1S", [&](TSubcatEditForm& editor) {
    editor.SetActiveTab(editor.AreaTab);
    ASSERT_TRUE(editor.ImportArea->isEnabled());
    EXPECT_TRUE(editor.ImportArea->isChecked()) << "imported unless the subcatchment says not";
    EXPECT_FALSE(editor.AreaTable->isEnabled()) << "the drawing writes the areas";
    EXPECT_FALSE(editor.btnLookupLand->isEnabled());
    // Visibility is asked relative to the editor, so the answer depends on the label and its
    // parents up to the editor, not on the editor being on screen.
    EXPECT_TRUE(editor.ImportAreaMsg->isVisibleTo(&editor));
    editor.ImportArea->click();
    EXPECT_TRUE(editor.AreaTable->isEnabled());
    EXPECT_TRUE(editor.btnLookupLand->isEnabled());
    EXPECT_FALSE(editor.ImportAreaMsg->isVisibleTo(&editor));
    // Unchecking the area box leaves the Tc box and its table locked: each box governs its own
    // table.
    EXPECT_TRUE(editor.ImportTc->isChecked());
    EXPECT_FALSE(editor.TcTable->isEnabled());
    editor.btnOKClick();
  });
  EXPECT_FALSE(Subcat(project, "1S").IsAutoImported(imArea));
  EXPECT_TRUE(Subcat(project, "1S").IsAutoImported(imTc));
  EXPECT_TRUE(Subcat(project, "2S").IsAutoImported(imArea)) << "the other subcatchment keeps importing";
  ASSERT_TRUE(project.Save(true));
  std::ifstream saved(Folder + "Loading.pxp", std::ios::binary);
  std::stringstream text;
  text << saved.rdbuf();
  // The file records the exception, the item not to import, which is why a subcatchment without
  // the key goes on importing.
  EXPECT_NE(text.str().find("NoImport=Area"), std::string::npos);
  // Reopened, the editor shows the box as it was left.
  EditNode(project, "1S", [&](TSubcatEditForm& editor) {
    EXPECT_FALSE(editor.ImportArea->isChecked());
    EXPECT_TRUE(editor.AreaTable->isEnabled());
  });
}

}  // namespace
