// Dialog state strings: tab order through nested containers, one character per control, and the
// rules for short, mismatched and disabled input.
#include "project/forms/DialogState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Controls are created out of tab order, inside a group box and a panel within it, so the walk
// must follow the tab order rather than creation order.
class TStateForm {
public:
  TStateForm() {
    auto* layout = new QVBoxLayout(&Form);
    Combo = new QComboBox(&Form);
    for (int i = 0; i < 12; ++i) Combo->addItem(QString::number(i));
    Check1 = new QCheckBox("One", &Form);
    Group = new QGroupBox("Group", &Form);
    auto* groupLayout = new QVBoxLayout(Group);
    Radio1 = new QRadioButton("A", Group);
    Radio2 = new QRadioButton("B", Group);
    Panel = new QWidget(Group);
    Check2 = new QCheckBox("Two", Panel);
    auto* edit = new QLineEdit(&Form);  // adds nothing to the state
    for (QWidget* w : {static_cast<QWidget*>(Radio1), static_cast<QWidget*>(Radio2),
                       static_cast<QWidget*>(Panel)})
      groupLayout->addWidget(w);
    for (QWidget* w : {static_cast<QWidget*>(Combo), static_cast<QWidget*>(Check1),
                       static_cast<QWidget*>(Group), static_cast<QWidget*>(edit)})
      layout->addWidget(w);
    // Tab order: Check1, Combo, Radio1, Check2, Radio2, edit.
    QWidget::setTabOrder(Check1, Combo);
    QWidget::setTabOrder(Radio1, Check2);
    auto* other = new QDialog(&Form);  // another window: its controls are not the form's
    new QCheckBox("Elsewhere", other);

    Check1->setChecked(true);
    Radio2->setChecked(true);
    Combo->setCurrentIndex(11);
  }

  QWidget Form;
  QComboBox* Combo;
  QCheckBox* Check1;
  QGroupBox* Group;
  QRadioButton* Radio1;
  QRadioButton* Radio2;
  QWidget* Panel;
  QCheckBox* Check2;
};

}  // namespace

TEST(DialogState, GetWalksInTabOrder) {
  TStateForm f;
  EXPECT_EQ(GetDialogState(&f.Form), "C9bcB");  // combo index 11 capped at 9
  f.Combo->setCurrentIndex(-1);
  EXPECT_EQ(GetDialogState(&f.Form), "C/bcB");
}

TEST(DialogState, SetRestoresWhatGetWrote) {
  TStateForm f;
  EXPECT_TRUE(SetDialogState(&f.Form, "c3BCb"));
  EXPECT_FALSE(f.Check1->isChecked());
  EXPECT_TRUE(f.Radio1->isChecked());
  EXPECT_TRUE(f.Check2->isChecked());
  EXPECT_EQ(f.Combo->currentIndex(), 3);
  EXPECT_EQ(GetDialogState(&f.Form), "c3BCb");
  EXPECT_TRUE(SetDialogState(&f.Form, "c/bcb"));  // "b" chooses nothing; "/" clears the combo
  EXPECT_TRUE(f.Radio1->isChecked());
  EXPECT_EQ(f.Combo->currentIndex(), -1);
}

TEST(DialogState, ShortMismatchedOrLongStates) {
  struct Case {
    const char* name;
    std::string state;
    bool result;
    const char* after;
  } cases[] = {
      {"one character short leaves the last control", "c3bC", false, "c3bCB"},
      {"letter for a combo stops the walk", "cC", false, "c9bcB"},
      {"check-box letter for a radio button", "c3C", false, "c3bcB"},
      {"left-over character", "c3bCBx", false, "c3bCB"},
      {"empty", "", false, "C9bcB"},
      {"index past the items keeps the combo", "C9bcB", true, "C9bcB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStateForm f;
    EXPECT_EQ(SetDialogState(&f.Form, c.state), c.result);
    EXPECT_EQ(GetDialogState(&f.Form), c.after);
  }
  TStateForm f;
  f.Combo->clear();
  f.Combo->addItem("only");
  EXPECT_TRUE(SetDialogState(&f.Form, "C5bcB"));
  EXPECT_EQ(f.Combo->currentIndex(), 0);
}

TEST(DialogState, DisabledControlsKeepTheirValue) {
  TStateForm f;
  f.Panel->setEnabled(false);  // disables Check2 through its container
  f.Check1->setEnabled(false);
  EXPECT_TRUE(SetDialogState(&f.Form, "c2BCb"));
  EXPECT_TRUE(f.Check1->isChecked());
  EXPECT_FALSE(f.Check2->isChecked());
  EXPECT_TRUE(f.Radio1->isChecked());
  EXPECT_EQ(f.Combo->currentIndex(), 2);
}

TEST(DialogState, SelectComboText) {
  QComboBox combo;
  combo.addItems({"Type II", QString::fromUtf8("Area m\xC2\xB3"), "type ii"});
  EXPECT_EQ(SelectComboText(&combo, "TYPE II"), 0);
  EXPECT_EQ(SelectComboText(&combo, "area M\xB3"), 1);  // Windows-1252 text from the model
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(SelectComboText(&combo, "Type III"), -1);
  EXPECT_EQ(combo.currentIndex(), -1);
}
