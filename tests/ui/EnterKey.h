// Enter pressed in a dialog as a user presses it: in every field of a line (an edit, a drop-down,
// a spin box, a check box) it answers as OK does (an editable drop-down may first take the
// completion it proposes); in a text of many lines it stays the text's.
// No button acts while it is checked: the press is seen as the button goes down and stopped there,
// so the dialog and what it edits are left as they were.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/TabOrder.h"

namespace enterkey {

// The dialog's OK: a shown push button captioned OK (its hot key aside); none in a dialog
// without one (a message box, a status window).
inline QPushButton* OkButton(QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) return button;
  return nullptr;
}

// A text that takes Enter as a line break of its own.
inline bool TakesEnter(const QWidget* field) {
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(field)) return !text->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(field)) return !text->isReadOnly();
  return false;
}

// Which button Enter pressed in the field would press (none when none): every button of the
// dialog is watched for going down and stopped before it is clicked.
inline QAbstractButton* ButtonEnterPresses(QDialog& dialog, QWidget& field) {
  QAbstractButton* pressed = nullptr;
  std::vector<QPointer<QAbstractButton>> stopped;
  std::vector<QMetaObject::Connection> watches;
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    watches.push_back(QObject::connect(button, &QAbstractButton::pressed, button, [&pressed, &stopped, button] {
      if (pressed == nullptr) pressed = button;
      // Blocked, the button's release and click reach nobody: the press is only seen.
      button->blockSignals(true);
      stopped.emplace_back(button);
    }));
  field.setFocus(Qt::OtherFocusReason);
  QTest::keyClick(&field, Qt::Key_Return);
  for (const QMetaObject::Connection& watch : watches) QObject::disconnect(watch);
  for (const QPointer<QAbstractButton>& button : stopped)
    if (button) button->blockSignals(false);
  return pressed;
}

inline std::string Describe(const QWidget* widget) {
  if (widget == nullptr) return "nothing";
  std::string name = widget->metaObject()->className();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) name += " \"" + button->text().toStdString() + "\"";
  for (const QWidget* up = widget; up != nullptr; up = up->parentWidget())
    if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_")))
      return name + " in " + up->objectName().toStdString();
  return name;
}

}  // namespace enterkey

// Enter in each field of the dialog's shown page: OK in a field of a line, nothing in a text of
// many lines. Grids and lists are left out: a grid keeps Enter for its cell, and the pickers'
// lists are held to Enter on their own. The focus goes back where it stood.
inline void ExpectEnterAnswersAsOk(QDialog& dialog) {
  using namespace enterkey;
  if (qobject_cast<QFileDialog*>(&dialog) != nullptr) return;  // the platform's own
  QPushButton* ok = OkButton(dialog);
  if (ok == nullptr || !ok->isEnabled()) return;
  SCOPED_TRACE(dialog.metaObject()->className());
  QPointer<QWidget> focus = QApplication::focusWidget();
  for (QWidget* field : TabStops(dialog)) {
    if (qobject_cast<QPushButton*>(field) != nullptr) continue;  // a button Enter presses itself
    if (qobject_cast<QAbstractItemView*>(field) != nullptr) continue;
    QPointer<QWidget> guard(field);
    QAbstractButton* pressed = ButtonEnterPresses(dialog, *field);
    // An editable drop-down's first Enter may take the completion it proposes, as Qt's do.
    if (auto* box = qobject_cast<QComboBox*>(field); pressed == nullptr && box != nullptr && box->isEditable())
      pressed = ButtonEnterPresses(dialog, *field);
    if (!guard || !dialog.isVisible()) {
      ADD_FAILURE() << "Enter in " << (guard ? Describe(field) : "a field") << " closed the dialog or the field";
      return;
    }
    if (TakesEnter(field))
      EXPECT_EQ(pressed, nullptr) << "Enter in " << Describe(field) << " pressed " << Describe(pressed);
    else
      EXPECT_EQ(pressed, ok) << "Enter in " << Describe(field) << " pressed " << Describe(pressed);
  }
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}
