// The chamber dialogs as the user reaches them from the main window on a project read from disk:
// the chamber-field wizard on a new storage row, the field it lays out around its chambers, and
// the model reloaded into its owner after the chamber viewer closes.
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "editors/ChamberEdit.h"
#include "editors/ChamberPick.h"
#include "editors/ChamberPrefabSelect.h"
#include "editors/ChamberWiz.h"
#include "editors/PondEdit.h"
#include "project/Uunits.h"
#include "reports/ChamberReport.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"
#include "forms/Trees.h"
#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace fs = std::filesystem;

namespace {

class ChamberWizardMainTest : public MainFormTest {
protected:
  // A copy of a project opened in the main window, the pond selected and its editor asked for;
  // action runs in the editor.
  TPond* EditPond(const std::string& source, const std::string& number, std::function<void(TPondEditForm&)> action) {
    const std::string file = Folder + fs::path(source).filename().string();
    fs::copy_file(source, file, fs::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << Messages.Texts();
    if (project == nullptr) return nullptr;
    auto* pond = static_cast<TPond*>(project->FindNode(number));
    project->SelectAll(false);
    pond->SetSelected(true);
    Form().UpdateEnabling();
    bool shown = false;
    WhenModal<TPondEditForm>([&](TPondEditForm& editor) {
      shown = true;
      action(editor);
    });
    Form().ActionNodeEdit->trigger();
    EXPECT_TRUE(shown);
    return pond;
  }

  // The storage row chosen and the Chamber Wizard picked for it when the editor asks (the wizard
  // opens once the caller presses Edit).
  static void ChooseTheWizardOnRow(TPondEditForm& editor, int row) {
    editor.StorageTable->SetCurrentDataRow(row);
    WhenModal<TChamberPickForm>([](TChamberPickForm& pick) {
      QFocusEvent focusIn(QEvent::FocusIn);
      QApplication::sendEvent(pick.WizardTypeList->ListBox, &focusIn);
      pick.WizardTypeList->ListBox->setCurrentRow(0);
      pick.btnOKClick();
    });
  }

  // Picks a model in the chooser's drop-down tree, as the user does.
  static void PickModel(TChamberPrefabSelectFrame& chooser, const std::string& model) {
    TDropDownTree* tree = chooser.Model->DropDownTree;
    ASSERT_NE(tree, nullptr);
    tree->DropDown();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
      if (TreeNodePath(*it).toStdString() == model) {
        tree->CloseUp(*it);
        return;
      }
    ADD_FAILURE() << model << " is not offered";
  }

  static std::string ReportLine(const TChamberPrefabWiz1Form& wizard, const std::string& ending) {
    for (const QString& line : wizard.Report->toPlainText().split('\n'))
      if (line.endsWith(QString::fromStdString(ending))) return line.toStdString();
    return {};
  }

  static std::string Example() { return std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp"; }
};

}  // namespace

// Pond 4P, the empty second storage row, the Chamber Wizard: no model is shown until one is
// picked, and then the model picked is the one loaded. Arch 30 in 4 rows of 10 at its typical
// (zero) spacing: its end caps are laid out as the chamber length they count as, so the field
// holds what the chambers displace, the displacement line adds up, and the pond calculates.
TEST_F(ChamberWizardMainTest, ANewFieldShowsOnlyALoadedModelAndHoldsItsChambers) {
  std::string displacement;
  TChamberFieldStorage storage;
  TPond* pond = EditPond(Example(), "4P", [&](TPondEditForm& editor) {
    ChooseTheWizardOnRow(editor, 1);
    WhenModal<TChamberPrefabWiz1Form>([&](TChamberPrefabWiz1Form& wizard) {
      EXPECT_EQ(wizard.ChamberFrame->Model->GetText(), "") << "no model is loaded yet";
      EXPECT_EQ(wizard.Report->toPlainText().toStdString(), "Waiting for data...");
      EXPECT_FALSE(wizard.btnOK->isEnabled());
      PickModel(*wizard.ChamberFrame, "Arch 30");
      ASSERT_NE(wizard.ChamberFrame->Definition(), nullptr);
      EXPECT_EQ(wizard.ChamberFrame->Definition()->Model, "Arch 30");
      EXPECT_TRUE(wizard.btnOK->isEnabled());

      wizard.RowCount->Field->setText("4");
      wizard.ChambersRow->Field->setText("10");
      ASSERT_FALSE(wizard.AutoSpacing->isChecked());
      wizard.AutoSpacing->click();  // the model's typical spacing: none
      storage = wizard.FieldStorage();
      displacement = ReportLine(wizard, " Displacement");
      KeepPicture(wizard, "ChamberWizardArch30.png");
      EXPECT_TRUE(wizard.btnOK->isEnabled()) << wizard.Report->toPlainText().toStdString();
      QTest::mouseClick(wizard.btnOK, Qt::LeftButton);
    });
    editor.EditStorageClick();
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
  });
  ASSERT_NE(pond, nullptr);
  ASSERT_EQ(pond->StorageCount(), 3);

  // Arch 30: 7.5 ft long, a 5 ft x 3.5 ft section outside, 6 sf inside at the top (the trapezoids
  // of its widths 3, 3, 2.9, 2.6, 2, 0 at half-foot steps), 5 cf end caps. A cap counts as
  // 5 / 6 ft of chamber, so it displaces 5 / 6 x 17.5 sf outside.
  const double capOutside = 5.0 / 6 * 17.5;
  const double chambers = 40 * 17.5 * 7.5 + 2 * 4 * capOutside;
  const TUnit& volume = pond->Project->GetUnit("VolChamb");
  EXPECT_NEAR(storage.Outside, chambers, 1e-6);
  EXPECT_GE(storage.Field + 1e-6, storage.Outside) << "the field holds its chambers";
  EXPECT_NE(displacement.find(" + " + volume.FormatCost(capOutside, true) + " Cap Volume x 2 x 4 Rows = " +
                              volume.FormatCost(chambers, true) + " Displacement"),
            std::string::npos)
      << displacement;
  Messages.Requests.clear();
  EXPECT_TRUE(pond->EnsureCalculated()) << Messages.Texts();
  EXPECT_FALSE(Shown("exceeds outer storage")) << Messages.Texts();
}

// Rows that nest closer than the chambers are wide cannot hold them at no spacing: the wizard says
// so and keeps OK disabled rather than write a field every calculation of the pond would refuse;
// rows spaced apart are accepted.
TEST_F(ChamberWizardMainTest, AFieldSmallerThanItsChambersIsRefused) {
  // A model of the project's own folder: Arch 30 whose rows nest by 2 ft.
  std::ifstream arch(std::string(PLUVEXIS_DATA) + "/Chambers/Arch 30.pxc", std::ios::binary);
  std::ostringstream text;
  text << arch.rdbuf();
  std::ofstream(Folder + "Nested 30.pxc", std::ios::binary)
      << std::regex_replace(text.str(), std::regex("name=Arch 30"), "name=Nested 30") << "nesting=2\r\n";
  EditPond(Example(), "4P", [&](TPondEditForm& editor) {
    ChooseTheWizardOnRow(editor, 1);
    WhenModal<TChamberPrefabWiz1Form>([&](TChamberPrefabWiz1Form& wizard) {
      PickModel(*wizard.ChamberFrame, "Nested 30");
      wizard.RowCount->Field->setText("4");
      ASSERT_FALSE(wizard.AutoSpacing->isChecked());
      wizard.AutoSpacing->click();  // the model's typical spacing: none
      EXPECT_TRUE(wizard.FieldStorage().Overfull());
      EXPECT_FALSE(wizard.btnOK->isEnabled());
      EXPECT_TRUE(wizard.Report->toPlainText().contains("is smaller than its chambers"))
          << wizard.Report->toPlainText().toStdString();
      KeepPicture(wizard, "ChamberWizardRefused.png");
      wizard.btnOKClick();
      EXPECT_TRUE(wizard.isVisible());
      wizard.AutoSpacing->click();
      wizard.Spacing->Field->setText("24");  // inches: rows 5 ft apart, as wide as the chambers
      EXPECT_FALSE(wizard.FieldStorage().Overfull()) << wizard.Report->toPlainText().toStdString();
      EXPECT_TRUE(wizard.btnOK->isEnabled());
    });
    editor.EditStorageClick();
    EXPECT_EQ(editor.StorageTable->GetRowObject(1), nullptr) << "nothing written on Cancel";
  });
}

// After the chamber viewer closes with OK the model is loaded again, and the prefab dialog takes
// the model's length and description from it once more, as when the model is picked.
TEST_F(ChamberWizardMainTest, ThePrefabDialogTakesTheModelAgainAfterTheViewer) {
  std::string length, description, expectedLength;
  EditPond(std::string(PLUVEXIS_FIXTURES) + "/routing/ChamberField.pxp", "1P", [&](TPondEditForm& editor) {
    editor.StorageTable->SetCurrentDataRow(1);
    WhenModal<TChamberPrefabForm>([&](TChamberPrefabForm& dialog) {
      dialog.Length->Field->setText("9.99");
      dialog.Desc->Field->setText("typed over");
      bool viewed = false;
      WhenModal<TChamberReportForm>([&](TChamberReportForm& viewer) {
        viewed = true;
        viewer.accept();
      });
      QTest::mouseClick(dialog.Prefab->ViewChamber, Qt::LeftButton);
      EXPECT_TRUE(viewed);
      ASSERT_NE(dialog.Prefab->Definition(), nullptr);
      expectedLength = dialog.Length->GetUnit()->FormatValue(dialog.Prefab->Definition()->EffectiveLength(), false);
      length = dialog.Length->GetText();
      description = dialog.Desc->GetText();
    });
    editor.EditStorageClick();
  });
  EXPECT_EQ(length, expectedLength);
  EXPECT_EQ(description, "Arch 30");
}
