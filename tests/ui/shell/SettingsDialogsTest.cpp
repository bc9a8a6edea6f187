// The diagram settings with their symbol size details, and the merge settings, reached from the
// main window's Settings menu and from the merge's own confirmation.
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "DiagramTestSupport.h"
#include "project/Futils.h"
#include "project/Uunits.h"
#include "NodeTestSupport.h"
#include "shell/DiagSet.h"
#include "forms/ImagePick.h"
#include "forms/Input1.h"
#include "forms/Input6.h"
#include "shell/MergeSet.h"
#include "ui/TestPictures.h"

namespace {

// Drives the dialogs as a user would, by triggering the main form's actions, and then checks the
// project, the settings or the saved file. A dialog holds up the call that opened it, so each test
// arms its callback with OnModal before the action or click that opens the dialog, and the
// callback has to close it for the test to go on. Message boxes are collected in Messages, where
// the tests count them and compare their text.
class SettingsDialogsTest : public NodeCommandTest {};

TEST_F(SettingsDialogsTest, DiagramSettingsRefuseBadValuesInOrderThenApply) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  // Both the refused value and the expected message come from this limit, so the test doesn't
  // depend on the size the project happens to suggest.
  const double suggested = project->SuggestedNodeDiam();
  const TUnit& unit = project->GetIOUnit("SymbolSize");
  struct Case {
    const char* name;
    std::string symbol;
    std::string nameHeight;
    std::string width;
    std::string refusal;
  };
  // Each row spoils one field and leaves the other two acceptable, so the message can be traced to
  // that field.
  const Case cases[] = {
      {"symbol size 0", "0", "25", "10", "Symbol Size can't be less than " + unit.FormatValue(unit.Resolution(), false)},
      {"symbol size above the maximum", unit.FormatValue(suggested + 1, false), "25", "10",
       "Symbol Size can't exceed " + unit.FormatValue(suggested, false)},
      {"name height out of range", "5", "101", "10", "Invalid Name Height"},
      {"background width 0", "5", "25", "0", "Width must be greater than zero"},
  };
  std::size_t shown = 0;
  // A named std::function, because the callback arms itself again from inside its own body. The
  // count in shown picks the row: the first four calls each try a refused row, the fifth enters
  // good values.
  std::function<void(TDiagSetForm&)> answer = [&](TDiagSetForm& dialog) {
    if (shown < std::size(cases)) {
      const Case& c = cases[shown++];
      SCOPED_TRACE(c.name);
      dialog.SymbolSize->Field->setText(QString::fromStdString(c.symbol));
      dialog.NameHeight->setText(QString::fromStdString(c.nameHeight));
      dialog.BGwidth->Field->setText(QString::fromStdString(c.width));
      const std::size_t before = Messages.Requests.size();
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
      // Checked without returning early: the next answer must be armed while the dialog waits.
      EXPECT_EQ(Messages.Requests.size(), before + 1);
      // Calling back() on an empty list is undefined, so a missing message is compared as an empty
      // string and fails normally.
      EXPECT_EQ(Messages.Requests.empty() ? std::string() : Messages.Requests.back().Text, c.refusal);
      EXPECT_TRUE(dialog.isVisible());
      // The refused dialog is still open and needs another answer, or the Run below would never
      // return.
      OnModal<TDiagSetForm>(answer);
      return;
    }
    // Every value the refusals left bad is mended, the width of the last one too.
    dialog.SymbolSize->Field->setText("5");
    dialog.BGwidth->Field->setText("10");
    // Set through the spin box, not the text: 39 stepped up once must show as 40 in the name
    // height field.
    dialog.UpDownNameHeight->setValue(39);
    dialog.UpDownNameHeight->stepUp();
    EXPECT_EQ(dialog.NameHeight->text(), "40");
    dialog.GridShow->setChecked(true);
    KeepPicture(dialog, "diagram-settings.png");
    const std::size_t before = Messages.Requests.size();
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    // The streamed text is evaluated only if the check fails, and by then there is a request for
    // back() to return.
    EXPECT_EQ(Messages.Requests.size(), before) << Messages.Requests.back().Text;
    // A refusal here would leave the dialog waiting for an answer that never comes.
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the good values were refused";
      dialog.reject();
    }
  };
  OnModal<TDiagSetForm>(answer);
  Run(form->ActionSetDiag);
  // Fails if the dialog closed before every refused row had its turn.
  EXPECT_EQ(shown, std::size(cases));
  EXPECT_DOUBLE_EQ(project->NodeDiam, 5);
  EXPECT_EQ(project->NameHeight, 40);
  EXPECT_TRUE(project->GridShow);
  // With the diameter of 5 just applied, the scale may be at most 100 / 5 = 20.
  EXPECT_LE(project->Display->Scale, 100 / 5.0);
  EXPECT_TRUE(project->Modified);
}

// A background picture keeps its shape: choosing one shows it at the width's height for its
// aspect, and a width typed after keeps the aspect.
TEST_F(SettingsDialogsTest, ABackgroundPictureKeepsItsAspectAsTheWidthChanges) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  QImage picture(200, 100, QImage::Format_RGB32);  // twice as wide as high
  picture.fill(Qt::white);
  const std::string file = project->Path + "Site.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  bool shown = false;
  OnModal<TDiagSetForm>([&](TDiagSetForm& dialog) {
    shown = true;
    // Switched off first, so that finding it on later proves that choosing the picture did it.
    dialog.BGshow->setChecked(false);
    dialog.BGwidth->SetValue(400);
    dialog.BG->SetFileText(file);  // typed, then the field left
    dialog.BG->ReloadIfChanged();
    EXPECT_TRUE(dialog.BGshow->isChecked()) << "a picture just chosen is shown";
    // The picture is 200 by 100, so a width of 400 gives a height of 200, and 300 below gives 150.
    EXPECT_DOUBLE_EQ(dialog.BGheight->GetValue(), 200);
    // With the old text selected, the typed digits replace it instead of being added to it.
    dialog.BGwidth->Field->selectAll();
    QTest::keyClicks(dialog.BGwidth->Field, "300");
    EXPECT_DOUBLE_EQ(dialog.BGheight->GetValue(), 150);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    if (dialog.isVisible()) {
      ADD_FAILURE() << Messages.Requests.back().Text;
      dialog.reject();
    }
  });
  Run(form->ActionSetDiag);
  ASSERT_TRUE(shown);
  EXPECT_DOUBLE_EQ(project->BGArea.X2 - project->BGArea.X1, 300);
  EXPECT_DOUBLE_EQ(project->BGArea.Y2 - project->BGArea.Y1, 150);
  EXPECT_TRUE(project->BGShow);
}

TEST_F(SettingsDialogsTest, OKWithoutEditsChangesNothingInTheSavedFile) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  // Saved once before comparing, so both texts come from the same writer and the fixture's own
  // formatting can't show up as a difference.
  ASSERT_TRUE(project->Save(true));
  const std::string before = ReadFileToString(project->ProjectFileName());
  OnModal<TDiagSetForm>([](TDiagSetForm& dialog) { QTest::mouseClick(dialog.btnOK, Qt::LeftButton); });
  Run(form->ActionSetDiag);
  // Checked before the second save, so it reflects the dialog alone.
  EXPECT_FALSE(project->Modified);
  ASSERT_TRUE(project->Save(true));
  EXPECT_EQ(ReadFileToString(project->ProjectFileName()), before);
}

TEST_F(SettingsDialogsTest, TheDetailsSelectTheClosePairs) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  OnModal<TDiagSetForm>([&](TDiagSetForm& dialog) {
    // Armed before the Details click, since that click doesn't return until the inner dialog
    // closes.
    OnModal<TSymbolSizeForm>([&](TSymbolSizeForm& details) {
      std::vector<std::string> listed;
      for (int i = 0; i < details.NodeList->count(); ++i) listed.push_back(details.NodeList->item(i)->text().toStdString());
      EXPECT_FALSE(listed.empty());
      EXPECT_NE(listed.front(), "None found!");
      // Opening the details also selects the listed nodes in the project, one for each row.
      EXPECT_EQ(static_cast<int>(listed.size()), project->SelectedCount(false));
      details.btnBoth->click();
      EXPECT_GE(details.NodeList->count(), static_cast<int>(listed.size()));
      details.ScanRadius->Field->setText("0.5");
      // Changing the text is enough to refresh the list; a message takes the first row when there
      // are no nodes to show.
      EXPECT_EQ(details.NodeList->item(0)->text(), "None found!");
      details.ScanRadius->Field->setText("x");
      EXPECT_EQ(details.NodeList->item(0)->text(), "Invalid radius!");
      KeepPicture(details, "symbol-size.png");
      details.accept();
    });
    QTest::mouseClick(dialog.btnDetails, Qt::LeftButton);
    // Leaves the diagram settings without applying them.
    dialog.reject();
  });
  Run(form->ActionSetDiag);
}

TEST_F(SettingsDialogsTest, MergeSettingsFromTheMenuAndFromTheMergeConfirmation) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Settings().MergeItems = 0xFFFF;
  OnModal<TMergeSetForm>([](TMergeSetForm& dialog) {
    EXPECT_TRUE(dialog.Options[15]->isChecked()) << "no stored text: all sixteen on";
    EXPECT_EQ(dialog.Options[15]->text(), "Remove unlocked disused nodes");
    EXPECT_TRUE(dialog.CheckPopup->isChecked());
    dialog.Options[15]->setChecked(false);
    dialog.CheckShowCmd->setChecked(true);
    KeepPicture(dialog, "merge-settings.png");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  Run(form->SetMerge);
  // Option 15 is the top bit: 0xFFFF without 0x8000 is 0x7FFF, so the other fifteen stay on.
  EXPECT_EQ(Settings().MergeItems, 0x7FFF);
  EXPECT_TRUE(Settings().ShowCmd);
  Settings().ShowCmd = false;

  // The merge's "Settings" button: the popup switched off there, the next merge asks nothing.
  const std::string other = Copy("Mouse.pxp", "Newer.pxp");
  // Queued before the merge asks; this answer leads to the settings dialog armed next.
  Messages.Answer(mrIgnore);
  OnModal<TMergeSetForm>([](TMergeSetForm& dialog) {
    dialog.CheckPopup->setChecked(false);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  form->MergeProjectFile(project, other, false);
  EXPECT_TRUE(Settings().SkipMesgs.test(TMergeSetForm::MergeConfirmBit));
  // Requests from this index on belong to the second merge. Other messages are allowed there, only
  // the confirmation is not.
  const std::size_t asked = Messages.Requests.size();
  form->MergeProjectFile(project, other, false);
  for (std::size_t i = asked; i < Messages.Requests.size(); ++i)
    EXPECT_EQ(Messages.Requests[i].Text.find("Ready to merge"), std::string::npos);
}

}  // namespace
