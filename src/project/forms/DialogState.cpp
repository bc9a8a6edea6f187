// Dialog state strings over Qt forms, and combo selection by text.
#include "project/forms/DialogState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/qt/QtServices.h"

namespace {

// The form's stateful controls in tab order. The focus chain holds every widget of the window,
// containers before their children, in the order setTabOrder left them; widgets of other windows
// (a child dialog) are left out.
std::vector<QWidget*> StateControls(QWidget* form) {
  std::vector<QWidget*> controls;
  for (QWidget* widget = form->nextInFocusChain(); widget != nullptr && widget != form;
       widget = widget->nextInFocusChain()) {
    if (!form->isAncestorOf(widget) || widget->window() != form->window()) continue;
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) ||
        qobject_cast<QComboBox*>(widget))
      controls.push_back(widget);
  }
  return controls;
}

char ComboStateChar(const QComboBox* combo) {
  const int index = combo->currentIndex();
  return index < 0 ? '/' : static_cast<char>('0' + std::min(index, 9));
}

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Applies one state character to a control; false when the character is of the wrong kind.
bool ApplyStateChar(QWidget* control, char c, bool enabled) {
  const char upper = ToUpperAscii(c);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    if (upper != 'C') return false;
    if (enabled) box->setChecked(c == 'C');
    return true;
  }
  if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    if (upper != 'B') return false;
    if (enabled && c == 'B') radio->setChecked(true);
    return true;
  }
  auto* combo = qobject_cast<QComboBox*>(control);
  if (combo == nullptr) return false;
  if (c != '/' && (c < '0' || c > '9')) return false;
  if (!enabled) return true;
  if (c == '/')
    combo->setCurrentIndex(-1);
  else if (c - '0' < combo->count())
    combo->setCurrentIndex(c - '0');
  return true;
}

}  // namespace

std::string GetDialogState(QWidget* form) {
  std::string state;
  for (QWidget* control : StateControls(form)) {
    if (auto* box = qobject_cast<QCheckBox*>(control))
      state += box->isChecked() ? 'C' : 'c';
    else if (auto* radio = qobject_cast<QRadioButton*>(control))
      state += radio->isChecked() ? 'B' : 'b';
    else
      state += ComboStateChar(qobject_cast<QComboBox*>(control));
  }
  return state;
}

bool SetDialogState(QWidget* form, const std::string& state) {
  std::size_t used = 0;
  for (QWidget* control : StateControls(form)) {
    if (used == state.size()) return false;
    // A control counts as enabled when it would be with the form enabled: one inside a disabled
    // group box keeps its value, as the user could not have changed it either.
    if (!ApplyStateChar(control, state[used], control->isEnabledTo(form))) return false;
    ++used;
  }
  return used == state.size();
}

int SelectComboText(QComboBox* combo, const std::string& text) {
  const QString wanted = ModelTextToQt(text);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
      combo->setCurrentIndex(i);
      return i;
    }
  }
  combo->setCurrentIndex(-1);
  return -1;
}
