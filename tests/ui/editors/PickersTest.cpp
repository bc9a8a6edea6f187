// The pickers of a new outlet device and a new storage element.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "editors/ChamberPick.h"
#include "editors/DevPick.h"
#include "forms/Input5.h"
#include "ui/TestPictures.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

std::vector<std::string> Items(const TInput5Frame* list) {
  std::vector<std::string> items;
  for (int row = 0; row < list->ListBox->count(); ++row)
    items.push_back(list->ListBox->item(row)->text().toStdString());
  return items;
}

class PickersTest : public ShellTest {};

TEST_F(PickersTest, DevicePickerListsTheSeventeenTypes) {
  TDevPickForm pick;
  pick.show();
  EXPECT_EQ(pick.windowTitle(), "Select New Outlet Device");
  const std::vector<std::string> items = Items(pick.DevTypeList);
  ASSERT_EQ(items.size(), 17u);
  EXPECT_EQ(items.front(), "Sharp-Crested Rectangular Weir");
  EXPECT_EQ(items[13], "Special & User-Defined") << "the ampersand shows as it is";
  EXPECT_EQ(items.back(), "Rock Fill");
  EXPECT_FALSE(pick.SortList->isChecked());
  QTest::mouseClick(pick.btnHelp, Qt::LeftButton);
  EXPECT_EQ(help.Contexts, std::vector<int>{4470});
}

TEST_F(PickersTest, AlphabeticalOrderKeepsTheTypeNumbersAndIsRemembered) {
  TDevPickForm pick;
  pick.show();
  pick.SortList->click();
  const std::vector<std::string> items = Items(pick.DevTypeList);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  EXPECT_EQ(items.front(), "Asymmetrical Weir");
  pick.DevTypeList->SetText("Pump");
  pick.btnOKClick();
  EXPECT_EQ(pick.result(), QDialog::Accepted);
  EXPECT_EQ(pick.SelectedType(), 11);
  EXPECT_TRUE(Settings().SortDevices);

  TDevPickForm next;
  next.show();
  EXPECT_TRUE(next.SortList->isChecked()) << "the order the user chose last";
  EXPECT_EQ(Items(next.DevTypeList).front(), "Asymmetrical Weir");
  next.SortList->click();
  next.DevTypeList->SetText("Pump");
  next.btnOKClick();
  EXPECT_EQ(next.SelectedType(), 11);
  EXPECT_FALSE(Settings().SortDevices);
}

TEST_F(PickersTest, EnterTakesTheHighlightedDevice) {
  TDevPickForm pick;
  pick.show();
  pick.DevTypeList->SetText("Pump");
  QTest::keyClick(pick.DevTypeList->ListBox, Qt::Key_Return);
  EXPECT_EQ(pick.result(), QDialog::Accepted);
  EXPECT_EQ(pick.SelectedType(), 11);
}

TEST_F(PickersTest, NothingChosenGivesNoType) {
  TDevPickForm pick;
  pick.show();
  pick.DevTypeList->SetText("not a device");
  pick.btnOKClick();
  EXPECT_EQ(pick.SelectedType(), -1);
}

TEST_F(PickersTest, StoragePickerHoldsAtMostOneChoice) {
  TChamberPickForm pick;
  pick.show();
  EXPECT_EQ(pick.windowTitle(), "Select New Storage Type");
  EXPECT_EQ(Items(pick.ChamberTypeList),
            (std::vector<std::string>{"Prismatoid", "Vertical Cone/Cylinder", "Pipe Storage",
                                      "Parabolic Arch", "Prefab Chamber", "Custom Stage Data"}));
  EXPECT_EQ(Items(pick.WizardTypeList), std::vector<std::string>{"Chamber Wizard"});
  EXPECT_EQ(pick.WizardTypeList->GetIndex(), -1) << "the wizard list starts unselected";
  EXPECT_EQ(pick.ChamberTypeList->GetIndex(), 0);

  QFocusEvent focusIn(QEvent::FocusIn);
  QApplication::sendEvent(pick.WizardTypeList->ListBox, &focusIn);
  pick.WizardTypeList->ListBox->setCurrentRow(0);
  EXPECT_EQ(pick.ChamberTypeList->GetIndex(), -1) << "entering one list clears the other";
  EXPECT_EQ(pick.WizardTypeList->GetIndex(), 1) << "the wizard's own type number";

  QApplication::sendEvent(pick.ChamberTypeList->ListBox, &focusIn);
  pick.ChamberTypeList->SetText("Pipe Storage");
  EXPECT_EQ(pick.WizardTypeList->GetIndex(), -1);
  pick.btnOKClick();
  EXPECT_EQ(pick.SelectedStorageType(), 2);
  EXPECT_EQ(pick.SelectedWizardType(), -1);
}

TEST_F(PickersTest, EnterTakesTheHighlightedStorageTypeOrWizard) {
  struct Case {
    const char* name;
    bool wizard;  // the choice is in the wizard list
    int row;
    int storageType, wizardType;
  };
  const Case cases[] = {
      {"a basic option", false, 2, 2, -1},
      {"the chamber wizard", true, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChamberPickForm pick;
    pick.show();
    QListWidget* list = (c.wizard ? pick.WizardTypeList : pick.ChamberTypeList)->ListBox;
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(list, &focusIn);
    list->setCurrentRow(c.row);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(pick.SelectedStorageType(), c.storageType);
    EXPECT_EQ(pick.SelectedWizardType(), c.wizardType);
  }
}

// The keys a user types: a list's accelerator enters it with its item chosen, and Enter takes
// that choice as it takes one the mouse made.
TEST_F(PickersTest, TheKeysChooseAsTheMouseDoes) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> accelerators;  // with Alt
    int storageType, wizardType;
  };
  const Case cases[] = {
      {"Alt+W: the chamber wizard", {Qt::Key_W}, -1, 1},
      {"Alt+W, then Alt+B: back to the basic options", {Qt::Key_W, Qt::Key_B}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChamberPickForm pick;
    pick.show();
    pick.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pick));
    for (Qt::Key key : c.accelerators) QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(),
              (c.wizardType >= 0 ? pick.WizardTypeList : pick.ChamberTypeList)->ListBox);
    KeepPicture(pick, c.wizardType >= 0 ? "storage-picker-alt-w.png" : "storage-picker-alt-b.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(pick.SelectedStorageType(), c.storageType);
    EXPECT_EQ(pick.SelectedWizardType(), c.wizardType);
  }
}

TEST_F(PickersTest, ADoubleClickChoosesAndCloses) {
  TChamberPickForm pick;
  pick.show();
  QListWidgetItem* item = pick.ChamberTypeList->ListBox->item(5);
  pick.ChamberTypeList->ListBox->setCurrentItem(item);
  emit pick.ChamberTypeList->ListBox->itemDoubleClicked(item);
  EXPECT_EQ(pick.result(), QDialog::Accepted);
  EXPECT_EQ(pick.SelectedStorageType(), 5);
}

}  // namespace
