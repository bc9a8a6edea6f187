// Grouped name trees and the drop-down tree of a combo box.
#include "forms/Trees.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

#include "forms/AppException.h"

TNameGroup SplitGroup(const QString& name) {
  if (name.size() > 2) {
    // The search starts at the third character, so "A-1" and "AB" stay whole.
    for (qsizetype i = 2; i < name.size(); ++i) {
      if (name[i] == QLatin1Char(' ') || name[i] == QLatin1Char('-'))
        return {name.left(i + 1), name.mid(i + 1)};
    }
  }
  return {name, {}};
}

namespace {

// A group's node holds the names' common start whole, which the path of a leaf begins with; it
// shows it without the dash that joins it to its leaves ("Concrete", not "Concrete-").
constexpr int GroupStartRole = Qt::UserRole;

QTreeWidgetItem* NewGroup(QTreeWidget* tree, const QString& start) {
  QString shown = start;
  if (shown.endsWith(QLatin1Char('-'))) shown.chop(1);
  auto* group = new QTreeWidgetItem(tree, QStringList(shown));
  group->setData(0, GroupStartRole, start);
  return group;
}

QString GroupStart(const QTreeWidgetItem* node) {
  const QVariant start = node->data(0, GroupStartRole);
  return start.isValid() ? start.toString() : node->text(0);
}

}  // namespace

void FillTree(QTreeWidget* tree, const QStringList& names, int selectedIndex, bool grouped) {
  tree->clear();
  std::vector<TNameGroup> parts;
  if (grouped)
    for (const QString& name : names) parts.push_back(SplitGroup(name));
  // Names group only with their neighbours of the same first word: a name that shares it with no
  // other ("Local 3h storm", a list's "Select pipe size") stands whole, not as a group of one.
  const auto sameGroup = [&parts](int a, int b) {
    return b >= 0 && b < static_cast<int>(parts.size()) &&
           parts[a].Group.compare(parts[b].Group, Qt::CaseInsensitive) == 0;
  };
  QTreeWidgetItem* group = nullptr;
  QTreeWidgetItem* selected = nullptr;
  for (int i = 0; i < names.size(); ++i) {
    QTreeWidgetItem* made = nullptr;
    if (!grouped || parts[i].Leaf.isEmpty() || !(sameGroup(i, i - 1) || sameGroup(i, i + 1))) {
      made = new QTreeWidgetItem(tree, QStringList(names[i]));
      group = grouped && parts[i].Leaf.isEmpty() ? made : nullptr;
    } else {
      if (group == nullptr || GroupStart(group).compare(parts[i].Group, Qt::CaseInsensitive) != 0)
        group = NewGroup(tree, parts[i].Group);
      made = new QTreeWidgetItem(group, QStringList(parts[i].Leaf));
    }
    if (i == selectedIndex) selected = made;
  }
  tree->setCurrentItem(selected);
  if (selected != nullptr) {
    if (selected->parent() != nullptr) selected->parent()->setExpanded(true);
    tree->scrollToItem(selected);
  }
}

QString TreeNodePath(const QTreeWidgetItem* node, const QString& prefix) {
  if (node == nullptr) return {};
  if (node->childCount() > 0) {
    if (prefix.isEmpty()) return {};
    for (int i = 0; i < node->childCount(); ++i)
      if (!node->child(i)->text(0).startsWith(prefix)) return {};
  }
  QString path = GroupStart(node);
  for (const QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent())
    path.prepend(GroupStart(up));
  return path;
}

// ---------------------------------------------------------------------------------------------

TDropDownTree::TDropDownTree(QComboBox* combo) : QTreeWidget(combo->window()), FCombo(combo) {
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::Box);
  setMouseTracking(true);  // hot tracking: the row under the pointer is highlighted
  setUniformRowHeights(true);
  hide();
  FCloseTimer.setInterval(CloseCheckInterval);
  connect(&FCloseTimer, &QTimer::timeout, this, [this] { RunHandler([this] { CloseTimerTick(); }); });
  combo->installEventFilter(this);
  connect(combo, &QObject::destroyed, this, [this] {
    FCombo = nullptr;
    deleteLater();
  });
}

TDropDownTree* CreateDropDownTree(QComboBox* combo) { return new TDropDownTree(combo); }

int TDropDownTree::MaxDropHeight() const {
  return FCombo != nullptr ? FCombo->maxVisibleItems() * (FCombo->height() - 5) : 0;
}

void TDropDownTree::DropDown() {
  if (isVisible()) {
    CloseUp(nullptr);
    return;
  }
  if (FCombo == nullptr) return;
  // The combo may have moved into its dialog after the tree was made.
  QWidget* form = FCombo->window();
  if (parentWidget() != form) setParent(form);
  QStringList names;
  for (int i = 0; i < FCombo->count(); ++i) names.append(FCombo->itemText(i));
  FillTree(this, names, FCombo->currentIndex(), true);

  const QPoint comboTop = FCombo->mapTo(form, QPoint(0, 0));
  const int clientHeight = form->height();
  int top = 0;
  int height = 0;
  if (comboTop.y() < clientHeight / 2) {
    top = comboTop.y() + FCombo->height();
    height = std::min(MaxDropHeight(), clientHeight - top);
  } else {
    height = std::min(MaxDropHeight(), comboTop.y());
    top = comboTop.y() - height;
  }
  setGeometry(comboTop.x(), top, FCombo->width(), height);
  raise();
  show();
  setFocus(Qt::PopupFocusReason);
  FCloseTimer.start();
}

void TDropDownTree::CloseUp(QTreeWidgetItem* node) {
  if (node != nullptr && FCombo != nullptr) {
    const QString name = TreeNodePath(node);
    if (name.isEmpty()) return;  // a group: the user goes on choosing
    const int index = FCombo->findText(name, Qt::MatchFixedString);  // any case
    if (index >= 0 && index != FCombo->currentIndex()) {
      FCombo->setCurrentIndex(index);
      // The pick is the user's, as if made in the combo's own list.
      emit FCombo->activated(index);
      emit FCombo->textActivated(FCombo->itemText(index));
    }
  }
  FCloseTimer.stop();
  const bool hadFocus = hasFocus();
  hide();  // hidden first, so the focus leaving it closes nothing twice
  if (hadFocus && FCombo != nullptr && FCombo->isEnabled() && FCombo->isVisible())
    FCombo->setFocus(Qt::PopupFocusReason);
}

void TDropDownTree::CloseTimerTick() {
  if (FCombo == nullptr || !FCombo->isVisible()) CloseUp(nullptr);
}

bool TDropDownTree::eventFilter(QObject* watched, QEvent* event) {
  if (FCombo != nullptr && watched == FCombo) {
    bool handled = false;
    RunHandler([&] {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
          handled = ComboMouse(event);
          break;
        case QEvent::KeyPress:
          handled = ComboKey(static_cast<QKeyEvent*>(event));
          break;
        default:
          break;
      }
    });
    if (handled) return true;
  }
  return QTreeWidget::eventFilter(watched, event);
}

bool TDropDownTree::ComboMouse(QEvent* event) {
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (event->type() == QEvent::MouseButtonRelease) return true;  // the combo's own list stays shut
  if (FClosedByComboPress) {
    FClosedByComboPress = false;  // this press took the focus from the open tree and closed it
    return true;
  }
  DropDown();
  return true;
}

bool TDropDownTree::ComboKey(QKeyEvent* event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  const int key = event->key();
  const bool opens = ((key == Qt::Key_Down || key == Qt::Key_Up) && alt) || key == Qt::Key_F4 ||
                     (key == Qt::Key_Space && !FCombo->isEditable());
  if (!opens) return false;
  DropDown();
  return true;
}

void TDropDownTree::keyPressEvent(QKeyEvent* event) {
  RunHandler([&] {
    switch (event->key()) {
      case Qt::Key_Escape:
        CloseUp(nullptr);
        event->accept();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter on a group leaves the tree open, and never reaches the dialog.
        CloseUp(currentItem());
        event->accept();
        return;
      default:
        QTreeWidget::keyPressEvent(event);
    }
  });
}

void TDropDownTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  QTreeWidgetItem* node = itemAt(event->position().toPoint());
  if (node != nullptr && node == currentItem()) RunHandler([&] { CloseUp(node); });
}

void TDropDownTree::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  if (!isVisible()) return;
  QWidget* next = QApplication::focusWidget();
  if (event->reason() == Qt::MouseFocusReason && FCombo != nullptr && next != nullptr &&
      (next == FCombo || FCombo->isAncestorOf(next))) {
    FClosedByComboPress = true;
    // Only the press under way may use the mark.
    QTimer::singleShot(0, this, [this] { FClosedByComboPress = false; });
  }
  RunHandler([this] { CloseUp(nullptr); });
}
