// Every outlet device dialog as the user reaches it: a project file on disk opened in the main
// window, its pond's editor, a double click on each outlet row; each opens whole on the screen
// with its title whole, and confirming each dialog without edits and then the pond editor saves
// the file unchanged.
#include <QAbstractItemView>
#include <QAction>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "editors/DevEdit.h"
#include "editors/DevOrificeEdit.h"
#include "editors/DevPick.h"
#include "editors/PipeShape.h"
#include "editors/PondEdit.h"
#include "project/PXTypes.h"
#include "project/ProjectFile.h"
#include "routing/Pond.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/StringGrid.h"
#include "ui/DialogOnScreen.h"
#include "ui/ModalDriver.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace {

class DevEditorsMainTest : public MainFormTest {
protected:
  TProject* OpenAllOutlets() {
    const std::string file = Folder + "AllOutlets.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/AllOutlets.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    Messages.Requests.clear();
    return project;
  }

  // Double-clicks a data row of the pond editor's outlet grid as the user would.
  static void DoubleClickRow(TPondEditForm& pond, int row) {
    TStringGrid* grid = pond.OutletTable->Grid;
    pond.OutletTable->SetCurrentDataRow(row);
    const QModelIndex cell = grid->model()->index(row + grid->FixedRows(), 1);
    emit grid->doubleClicked(cell);
  }
};

}  // namespace

TEST_F(DevEditorsMainTest, EveryDeviceOpensItsOwnDialogAndOkWithoutEditsKeepsTheFile) {
  TProject* project = OpenAllOutlets();
  ASSERT_NE(project, nullptr);
  const std::string before = WithoutViewLine(ProjectFileBytes(*project));
  TPond* pond = static_cast<TPond*>(project->FindNode("1P"));
  ASSERT_EQ(pond->DeviceCount(), 18) << "every type, the orifice twice";

  project->SelectAll(false);
  pond->SetSelected(true);
  Form().UpdateEnabling();
  std::vector<std::string> dialogs;
  WhenModal<TPondEditForm>([&](TPondEditForm& editor) {
    for (int row = 0; row < 18; ++row) {
      WhenModal<TDevEditForm>([&](TDevEditForm& dialog) {
        dialogs.push_back(dialog.metaObject()->className());
        KeepPicture(dialog, QString("device%1.png").arg(row));
        ExpectWholeOnScreen(dialog);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << dialog.metaObject()->className() << " stayed open";
      });
      DoubleClickRow(editor, row);
    }
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
  });
  Form().ActionNodeEdit->trigger();

  const std::vector<std::string> expected = {
      "TDevSCRWeditForm",    "TDevBCRWeditForm",   "TDevSCVWEditForm",     "TDevWeirEditForm",
      "TDevAsymEditForm",    "TDevBreachEditForm", "TDevOrificeEditForm",  "TDevOrificeEditForm",
      "TDevCulvertEditForm", "TDevTubeEditForm",   "TDevPumpEditForm",     "TDevChannelEditForm",
      "TDevDelayedEditForm", "TDevConstEditForm",  "TDevSpecEditForm",     "TDevExfiltEditForm",
      "TDevFlowMatchEditForm", "TDevRockfillEditForm"};
  EXPECT_EQ(dialogs, expected);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(WithoutViewLine(ProjectFileBytes(*project)), before);
}

// A new culvert on the pond's first free outlet row: a zero diameter is refused on the diameter
// itself, not by the blank fill measured against it.
TEST_F(DevEditorsMainTest, ANewCulvertOfNoDiameterIsRefusedOnItsDiameter) {
  TProject* project = OpenAllOutlets();
  ASSERT_NE(project, nullptr);
  TPond* pond = static_cast<TPond*>(project->FindNode("1P"));
  project->SelectAll(false);
  pond->SetSelected(true);
  Form().UpdateEnabling();
  std::vector<std::string> refusals;
  bool stayedOpen = false;
  WhenModal<TPondEditForm>([&](TPondEditForm& editor) {
    WhenModal<TDevPickForm>([](TDevPickForm& pick) {
      pick.DevTypeList->SetText(DeviceTypeToLongStr(TDeviceType::Culvert));
      pick.btnOKClick();
    });
    WhenModal<TDevCulvertEditForm>([&](TDevCulvertEditForm& dialog) {
      dialog.Pipe->Diameter->SetText("0");
      dialog.Pipe->PipeFill->SetText("");
      Messages.Requests.clear();
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
      refusals = MessageTexts();
      stayedOpen = dialog.isVisible();
    });
    DoubleClickRow(editor, 18);
  });
  Form().ActionNodeEdit->trigger();
  EXPECT_EQ(refusals, std::vector<std::string>{"Diameter must be greater than zero"});
  EXPECT_TRUE(stayedOpen);
}
