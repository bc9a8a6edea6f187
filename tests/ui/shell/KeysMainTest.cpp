// The keys a user types in the dialogs, each dialog reached from the main window on a project
// opened from disk: Tab goes through the fields in the order they stand on screen, Enter in a
// field answers as OK in every editor and every dialog it opens, every picker
// takes Enter after a choice made with the arrows, and Ctrl+Tab in an editor's grid turns the
// editor's page.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "NodeEditDriver.h"
#include "editors/ChamberEdit.h"
#include "editors/ChamberPick.h"
#include "editors/DevEdit.h"
#include "editors/DevPick.h"
#include "editors/DevTableWeirEdit.h"
#include "editors/GroundTable.h"
#include "editors/Mannings.h"
#include "editors/NodeEdit.h"
#include "editors/PondEdit.h"
#include "editors/PondWiz.h"
#include "editors/ReachEdit.h"
#include "editors/SubcatEdit.h"
#include "editors/TcEdit.h"
#include "project/PXTypes.h"
#include "shell/PickNode.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/StringGrid.h"
#include "ui/EnterKey.h"
#include "ui/ModalDriver.h"
#include "ui/TabWalk.h"

namespace {

namespace fs = std::filesystem;

class KeysMainTest : public MainFormTest {
protected:
  // A copy of tests/fixtures/<fixture>, opened in the window (made the current project again
  // when it already is).
  TProject& OpenCopy(const std::string& fixture) {
    const std::string file = Folder + fs::path(fixture).filename().string();
    for (TProject* open : Form().OpenProjects)
      if (open->ProjectFileName() == file) {
        Form().ActivateProject(open);
        return *open;
      }
    fs::copy_file(std::string(PLUVEXIS_FIXTURES) + "/" + fixture, file, fs::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << fixture;
    Messages.Requests.clear();
    return *project;
  }

  template <class TEditor>
  void EditNode(TProject& project, const char* number, std::function<void(TEditor&)> action) {
    EditNodeFromMain<TEditor>(Form(), project, number, std::move(action));
  }

  // Tab goes round the dialog in the order its fields stand, and Enter in its fields answers as
  // OK (stopped before OK acts).
  static void ExpectKeysOf(QDialog& dialog) {
    ExpectTabFollowsTheScreen(dialog);
    ExpectEnterAnswersAsOk(dialog);
  }

  // The dialog the click opens, walked with Tab and Enter and cancelled.
  template <class TForm>
  static void WalkOpened(const std::function<void()>& open) {
    WhenModal<TForm>([](TForm& dialog) { ExpectKeysOf(dialog); });
    open();
  }

  // Each shown page of a tabbed editor in turn.
  static void WalkPages(TNodeEditForm& editor) {
    for (int page = 0; page < editor.PageControl->count(); ++page) {
      if (!editor.PageControl->isTabVisible(page)) continue;
      editor.PageControl->setCurrentIndex(page);
      SCOPED_TRACE(editor.PageControl->tabText(page).toStdString());
      ExpectKeysOf(editor);
    }
  }

};

TEST_F(KeysMainTest, TabFollowsTheScreenAndEnterAnswersAsOkInEveryEditorAndEveryDialogItOpens) {
  // Every kind of node editor, every shape of reach, on every page.
  const struct {
    const char* fixture;
    std::vector<const char*> nodes;
  } editors[] = {
      {"ui/SubcatEdit.pxp", {"1S"}},
      {"routing/EveryReach.pxp", {"2R", "3R", "4R", "5R", "6R", "7R"}},
      {"ui/AllOutlets.pxp", {"1P"}},
      {"ui/shell/Site.pxp", {"3L"}},
  };
  for (const auto& set : editors) {
    TProject& project = OpenCopy(set.fixture);
    for (const char* node : set.nodes) {
      SCOPED_TRACE(node);
      EditNode<TNodeEditForm>(project, node, [](TNodeEditForm& editor) { WalkPages(editor); });
    }
  }

  // The time-of-concentration dialog of every method, each chosen in the picker.
  TProject& subcats = OpenCopy("ui/SubcatEdit.pxp");
  EditNode<TSubcatEditForm>(subcats, "1S", [](TSubcatEditForm& editor) {
    editor.SetActiveTab(editor.TcTab);
    const int blankRow = editor.TcTable->UsedRowCount();
    for (int method = 0; method < TcMethodCount; ++method) {
      SCOPED_TRACE(TcMethodToLongStr(static_cast<TTcMethod>(method)));
      editor.TcTable->SetCurrentDataRow(blankRow);
      WhenModal<TTcPickForm>([method](TTcPickForm& picker) {
        ExpectKeysOf(picker);
        picker.TcList->ListBox->setCurrentRow(method);
        WhenModal<TTc0EditForm>([](TTc0EditForm& segment) { ExpectKeysOf(segment); });
        picker.btnOK->click();
      });
      editor.btnEditTc->click();
    }
    editor.SetActiveTab(editor.AreaTab);
    editor.AreaTable->SetCurrentDataRow(0);
    WalkOpened<TGroundSelectForm>([&editor] { editor.btnLookupCN->click(); });
  });

  // Every outlet device's dialog, and the chamber chooser of the custom weir's table.
  TProject& outlets = OpenCopy("ui/AllOutlets.pxp");
  EditNode<TPondEditForm>(outlets, "1P", [](TPondEditForm& pond) {
    for (int row = 0; row < 18; ++row) {
      WhenModal<TDevEditForm>([](TDevEditForm& device) {
        ExpectKeysOf(device);
        if (auto* weir = qobject_cast<TDevWeirEditForm*>(&device))
          WalkOpened<TDevPrefabSelectForm>([weir] { weir->MenuAddChamber->trigger(); });
      });
      DoubleClickRow(pond.OutletTable, row);
    }
    const int blankRow = pond.OutletTable->UsedRowCount();
    pond.OutletTable->SetCurrentDataRow(blankRow);
    WalkOpened<TDevPickForm>([&pond] { pond.btnEditOutlet->click(); });
  });

  // Every storage element's dialog, and those the storage picker opens.
  TProject& ponds = OpenCopy("ui/Ponds.pxp");
  EditNode<TPondEditForm>(ponds, "1P", [](TPondEditForm& pond) {
    const int stored = pond.StorageTable->UsedRowCount();
    for (int row = 0; row < stored; ++row) WalkOpened<TChamberEditForm>([&pond, row] { DoubleClickRow(pond.StorageTable, row); });
    const struct {
      bool wizard;
      int row;
    } picks[] = {{false, ChamberTypeCount - 1}, {true, 0}};
    for (const auto& pick : picks) {
      pond.StorageTable->SetCurrentDataRow(stored);
      WhenModal<TChamberPickForm>([pick](TChamberPickForm& picker) {
        ExpectKeysOf(picker);
        TInput5Frame* list = pick.wizard ? picker.WizardTypeList : picker.ChamberTypeList;
        list->SetFocus();
        list->ListBox->setCurrentRow(pick.row);
        if (pick.wizard)
          WhenModal<TPondWizForm>([](TPondWizForm& wizard) { ExpectKeysOf(wizard); });
        else
          WhenModal<TChamberEditForm>([](TChamberEditForm& storage) { ExpectKeysOf(storage); });
        picker.btnOK->click();
      });
      pond.btnEditStorage->click();
    }
  });

  // The roughness lookup of a channel.
  TProject& reaches = OpenCopy("routing/EveryReach.pxp");
  EditNode<TReachEditForm>(reaches, "3R", [](TReachEditForm& reach) {
    WalkOpened<TManLookupForm>([&reach] { reach.Mannings->LookupBtn->click(); });
  });
}

// Arrow keys choose, Enter takes the choice: in every picker the program has. Each picker opens
// with its list or box holding the focus; the choice it hands on is read where it lands.
TEST_F(KeysMainTest, EveryPickerTakesEnterAfterAChoiceMadeWithTheArrows) {
  // The arrow pressed in the picker, then Enter; what the arrow chose, and whether Enter closed
  // the picker taking it.
  struct TPress {
    std::string Chosen;
    bool Taken = false;
  };
  const auto press = [](QDialog& picker, Qt::Key arrow) {
    TPress result;
    picker.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&picker));
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
      ADD_FAILURE() << "no control of " << picker.windowTitle().toStdString() << " has the focus";
      return result;
    }
    QTest::keyClick(focus, arrow);
    focus = QApplication::focusWidget();
    if (auto* list = qobject_cast<QListWidget*>(focus); list && list->currentItem())
      result.Chosen = list->currentItem()->text().toStdString();
    else if (auto* box = qobject_cast<QComboBox*>(focus))
      result.Chosen = box->currentText().toStdString();
    QTest::keyClick(focus, Qt::Key_Return);
    result.Taken = picker.result() == QDialog::Accepted && !picker.isVisible();
    return result;
  };

  {
    SCOPED_TRACE("Select New Tc Method");
    TProject& project = OpenCopy("ui/SubcatEdit.pxp");
    TPress pressed;
    std::string opened;
    EditNode<TSubcatEditForm>(project, "1S", [&](TSubcatEditForm& editor) {
      editor.SetActiveTab(editor.TcTab);
      editor.TcTable->SetCurrentDataRow(editor.TcTable->UsedRowCount());
      WhenModal<TTcPickForm>([&](TTcPickForm& picker) {
        WhenModal<TTc0EditForm>([&](TTc0EditForm& segment) { opened = segment.windowTitle().toStdString(); });
        pressed = press(picker, Qt::Key_Down);
      });
      editor.btnEditTc->click();
    });
    EXPECT_TRUE(pressed.Taken);
    EXPECT_EQ(pressed.Chosen, TcMethodToLongStr(static_cast<TTcMethod>(1)));
    EXPECT_NE(opened.find(pressed.Chosen), std::string::npos) << opened;
  }
  {
    SCOPED_TRACE("Select Land-Use");
    TProject& project = OpenCopy("reports/Loading.pxp");
    TPress pressed;
    std::string landUse;
    EditNode<TSubcatEditForm>(project, "1S", [&](TSubcatEditForm& editor) {
      editor.SetActiveTab(editor.AreaTab);
      editor.AreaTable->SetCurrentDataRow(1);  // Residential, the last of the list
      WhenModal<TLandUsePickForm>([&](TLandUsePickForm& picker) { pressed = press(picker, Qt::Key_Up); });
      editor.btnLookupLand->click();
      landUse = editor.AreaTable->GetCellText(TSubcatEditForm::LandUseColumn, 1);
    });
    EXPECT_TRUE(pressed.Taken);
    EXPECT_EQ(pressed.Chosen, "Open");
    EXPECT_EQ(landUse, "Open");
  }
  {
    SCOPED_TRACE("Select Curve Number");
    TProject& project = OpenCopy("ui/SubcatEdit.pxp");
    TPress pressed;
    EditNode<TSubcatEditForm>(project, "1S", [&](TSubcatEditForm& editor) {
      editor.SetActiveTab(editor.AreaTab);
      editor.AreaTable->SetCurrentDataRow(0);
      WhenModal<TGroundSelectForm>([&](TGroundSelectForm& picker) { pressed = press(picker, Qt::Key_Down); });
      editor.btnLookupCN->click();
    });
    EXPECT_TRUE(pressed.Taken);
  }
  {
    SCOPED_TRACE("Select New Outlet Device and Select New Storage Type");
    TProject& project = OpenCopy("ui/Ponds.pxp");
    TPress device, storage;
    std::string deviceDialog, storageDialog;
    EditNode<TPondEditForm>(project, "3P", [&](TPondEditForm& pond) {
      pond.OutletTable->SetCurrentDataRow(pond.OutletTable->UsedRowCount());
      WhenModal<TDevPickForm>([&](TDevPickForm& picker) {
        WhenModal<TDevEditForm>([&](TDevEditForm& dialog) { deviceDialog = dialog.metaObject()->className(); });
        device = press(picker, Qt::Key_Down);
      });
      pond.btnEditOutlet->click();
      pond.SetActiveTab(pond.StorageTab);
      pond.StorageTable->SetCurrentDataRow(pond.StorageTable->UsedRowCount());
      WhenModal<TChamberPickForm>([&](TChamberPickForm& picker) {
        WhenModal<TChamberEditForm>([&](TChamberEditForm& dialog) { storageDialog = dialog.metaObject()->className(); });
        storage = press(picker, Qt::Key_Down);
      });
      pond.btnEditStorage->click();
    });
    EXPECT_TRUE(device.Taken);
    EXPECT_EQ(device.Chosen, DeviceTypeToLongStr(static_cast<TDeviceType>(1)));
    EXPECT_EQ(deviceDialog, "TDevBCRWeditForm");
    EXPECT_TRUE(storage.Taken);
    EXPECT_EQ(storage.Chosen, ChamberTypeToLongStr(static_cast<TChamberType>(1)));
    EXPECT_FALSE(storageDialog.empty());
  }
  {
    SCOPED_TRACE("Select Chamber");
    TProject& project = OpenCopy("ui/AllOutlets.pxp");
    TPress pressed;
    EditNode<TPondEditForm>(project, "1P", [&](TPondEditForm& pond) {
      WhenModal<TDevWeirEditForm>([&](TDevWeirEditForm& weir) {
        WhenModal<TDevPrefabSelectForm>([&](TDevPrefabSelectForm& picker) { pressed = press(picker, Qt::Key_Down); });
        weir.MenuAddChamber->trigger();
      });
      DoubleClickRow(pond.OutletTable, 3);  // the custom weir
    });
    EXPECT_TRUE(pressed.Taken);
    EXPECT_FALSE(pressed.Chosen.empty());
  }
  {
    SCOPED_TRACE("Manning's n lookup");
    TProject& project = OpenCopy("routing/EveryReach.pxp");
    TPress pressed;
    std::string before, after;
    EditNode<TReachEditForm>(project, "3R", [&](TReachEditForm& reach) {
      before = reach.Mannings->GetText();
      WhenModal<TManLookupForm>([&](TManLookupForm& picker) { pressed = press(picker, Qt::Key_Down); });
      reach.Mannings->LookupBtn->click();
      after = reach.Mannings->GetText();
    });
    EXPECT_TRUE(pressed.Taken);
    EXPECT_NE(after, before);
  }
  {
    SCOPED_TRACE("Find Node");
    TProject& project = OpenCopy("ui/shell/Site.pxp");
    project.SelectAll(false);
    project.FindNode("1S")->SetSelected(true);
    TPress pressed;
    WhenModal<TPickNodeForm>([&](TPickNodeForm& picker) { pressed = press(picker, Qt::Key_Down); });
    Form().UpdateEnabling();
    Form().ActionNodeFind->trigger();
    EXPECT_TRUE(pressed.Taken);
    const TNode* chosen = project.FindNode(pressed.Chosen);
    ASSERT_NE(chosen, nullptr) << pressed.Chosen;
    EXPECT_NE(pressed.Chosen, "1S");
    EXPECT_TRUE(chosen->Selected);
  }
}

// Ctrl+Tab turns an editor's page wherever its focus is, in a grid and in a cell being typed
// in too; Ctrl+Shift+Tab turns it back.
TEST_F(KeysMainTest, CtrlTabInAnEditorsGridTurnsThePage) {
  TProject& project = OpenCopy("ui/SubcatEdit.pxp");
  EditNode<TSubcatEditForm>(project, "1S", [](TSubcatEditForm& editor) {
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    for (const bool typing : {false, true}) {
      SCOPED_TRACE(typing ? "a cell being typed in" : "a cell of the grid");
      editor.SetActiveTab(editor.AreaTab);
      TStringGrid* grid = editor.AreaTable->Grid;
      editor.AreaTable->SetFocus();
      editor.AreaTable->SetCurrentDataRow(0);
      editor.AreaTable->SetCol(TSubcatEditForm::AreaColumn);
      if (typing) QTest::keyClick(grid, Qt::Key_5);
      const int column = grid->Col();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
      EXPECT_NE(editor.ActiveTab(), editor.AreaTab) << "the page stayed";
      EXPECT_EQ(grid->Col(), column) << "the cell moved";
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_EQ(editor.ActiveTab(), editor.AreaTab);
    }
  });
}

}  // namespace
