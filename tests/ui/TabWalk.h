// Tab pressed around a whole dialog as a user presses it: every field it reaches must stand after
// the ones reached before it, never above one in its column nor left of one in its row, so that
// values typed with Tab land in the fields the user reads them into.
#pragma once

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabwalk {

// What the user sees holding the focus: a cell editor counts as its grid, the line of a
// drop-down or spin box as the box.
inline QWidget* Field(QWidget* focus, const QWidget& dialog) {
  for (QWidget* widget = focus; widget != nullptr && widget != &dialog; widget = widget->parentWidget())
    if (qobject_cast<QAbstractItemView*>(widget) != nullptr) return widget;
  if (QWidget* box = focus != nullptr ? focus->parentWidget() : nullptr;
      qobject_cast<QComboBox*>(box) != nullptr || qobject_cast<QAbstractSpinBox*>(box) != nullptr)
    return box;
  return focus;
}

// A text that takes Tab as a character of its own (a data file's text).
inline bool TakesTab(const QWidget* field) {
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
    return !text->isReadOnly() && !text->tabChangesFocus();
  return false;
}

inline QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// b stands before a: in a's row (their heights share more than a few pixels) and wholly left of
// it, or in a's column (their widths share more than a few pixels) and wholly above it.
inline bool Before(const QRect& b, const QRect& a) {
  constexpr int Few = 3;  // pixels a frame may share with its neighbour's
  const bool sameRow = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > Few;
  const bool sameColumn = std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > Few;
  return (sameRow && b.right() < a.left() + Few) || (sameColumn && b.bottom() < a.top() + Few);
}

inline std::string Name(const QWidget* widget) {
  std::string name = widget->metaObject()->className();
  for (const QWidget* up = widget; up != nullptr; up = up->parentWidget())
    if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
      name += " in " + up->objectName().toStdString();
      break;
    }
  const QRect place = OnScreen(*widget);
  return name + " at " + std::to_string(place.x()) + "," + std::to_string(place.y());
}

// The fields in the order Tab reaches them, once around, from where the focus stands; a grid
// is left from its last cell, as Tab walks its cells first.
inline std::vector<QWidget*> TabRound(QWidget& dialog, int most = 200) {
  std::vector<QWidget*> round;
  for (int press = 0; press < most; ++press) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &dialog) {
      ADD_FAILURE() << "the focus left the dialog, to "
                    << (focus != nullptr ? focus->window()->metaObject()->className() : "nothing");
      break;
    }
    QWidget* field = Field(focus, dialog);
    if (!round.empty() && field == round.front()) break;
    if (std::find(round.begin(), round.end(), field) == round.end()) round.push_back(field);
    if (auto* view = qobject_cast<QAbstractItemView*>(field); view != nullptr && view->tabKeyNavigation()) {
      if (focus != view && view->viewport()->isAncestorOf(focus))
        QTest::keyClick(focus, Qt::Key_Escape);  // a cell being typed in
      QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
      focus = QApplication::focusWidget();
    }
    // Such a text is left as its container leaves it on Tab.
    QTest::keyClick(TakesTab(field) ? field->parentWidget() : focus, Qt::Key_Tab);
  }
  return round;
}

}  // namespace tabwalk

// Tab from the field that has the focus round the dialog and back: each field stands after all
// those before it, counted from the field Tab wraps to.
inline void ExpectTabFollowsTheScreen(QWidget& dialog) {
  using namespace tabwalk;
  SCOPED_TRACE(dialog.metaObject()->className());
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) {
    ADD_FAILURE() << "the dialog never became active";
    return;
  }
  if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != &dialog)
    QTest::keyClick(&dialog, Qt::Key_Tab);
  const std::vector<QWidget*> round = TabRound(dialog);
  // Counted from each field in turn: the wrap is where the fewest fields stand out of order.
  std::vector<std::string> best;
  for (std::size_t start = 0; start < round.size(); ++start) {
    std::vector<std::string> wrong;
    for (std::size_t i = 0; i < round.size(); ++i)
      for (std::size_t j = i + 1; j < round.size(); ++j) {
        const QWidget* earlier = round[(start + i) % round.size()];
        const QWidget* later = round[(start + j) % round.size()];
        if (Before(OnScreen(*later), OnScreen(*earlier))) wrong.push_back(Name(later) + " after " + Name(earlier));
      }
    if (start == 0 || wrong.size() < best.size()) best = wrong;
    if (best.empty()) break;
  }
  for (const std::string& pair : best) ADD_FAILURE() << "Tab reaches " << pair;
}
