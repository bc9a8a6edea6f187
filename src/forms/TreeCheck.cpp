// The check tree frame.
#include "forms/TreeCheck.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "forms/AppException.h"
#include "forms/Trees.h"

namespace {

// Keeps a check state on tree nodes and lets the user flip it by mouse or Space. The tree only
// detects the press and passes the node through its callbacks to the frame's Toggle, which changes
// the state and then reports it. The state lives under StateRole, and SetState mirrors it into
// Qt's check role for drawing, so states must be written through SetState to keep the two in step.
constexpr int StateRole = Qt::UserRole + 1;

}  // namespace

TCheckTree::TCheckTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIndentation(19);
  setMouseTracking(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Button));
  setPalette(colours);
}

// The style leaves room for a check box only when the option says the item has one, so the feature
// is set by hand before asking for the rectangle.
QRect TCheckTree::CheckRect(const QTreeWidgetItem* node) {
  if (node == nullptr || TTreeCheckFrame::State(node) == csNoImage) return {};
  const QModelIndex index = indexFromItem(node);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.index = index;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void TCheckTree::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so the pressed node has become current by the time the handler
  // runs.
  QTreeWidget::mousePressEvent(event);
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* node = itemAt(point);
  if (event->button() == Qt::LeftButton && node != nullptr && CheckRect(node).contains(point) &&
      OnStateClick)
    RunHandler([&] { OnStateClick(node); });
}

void TCheckTree::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (OnSpace) RunHandler([this] { OnSpace(currentItem()); });
    event->accept();  // the tree's own Space handling would select instead
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

TTreeCheckFrame::TTreeCheckFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Tree = new TCheckTree(this);
  layout->addWidget(Tree);
  Tree->OnStateClick = [this](QTreeWidgetItem* node) { Toggle(node); };
  Tree->OnSpace = [this](QTreeWidgetItem* node) { Toggle(node); };
}

// The node must not be null. One that never had a state reads as csNoImage, the same as one whose
// check was hidden.
int TTreeCheckFrame::State(const QTreeWidgetItem* node) {
  const QVariant state = node->data(0, StateRole);
  return state.isValid() ? state.toInt() : csNoImage;
}

void TTreeCheckFrame::SetState(QTreeWidgetItem* node, int state) {
  if (node == nullptr) return;
  node->setData(0, StateRole, state);
  // The check box shows the state; the node is never user-checkable, so only Toggle changes it.
  switch (state) {
    case csUnchecked:
      node->setData(0, Qt::CheckStateRole, Qt::Unchecked);
      break;
    case csChecked:
      node->setData(0, Qt::CheckStateRole, Qt::Checked);
      break;
    case csDisabled:
      // Partially checked is only how a disabled node looks; State still tells it apart because it
      // reads StateRole.
      node->setData(0, Qt::CheckStateRole, Qt::PartiallyChecked);
      break;
    default:
      node->setData(0, Qt::CheckStateRole, QVariant());
      break;
  }
  // Tree items are user-checkable by default. Left so, Qt would flip the drawn box by itself on a
  // click while StateRole kept the old state.
  node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
}

QTreeWidgetItem* TTreeCheckFrame::NodeOrCurrent(QTreeWidgetItem* node) const {
  return node != nullptr ? node : Tree->currentItem();
}

void TTreeCheckFrame::Fill(const QStringList& names, const QString& selectedName) {
  // A name not in the list gives index -1: no node becomes current and nothing is checked below.
  FillTree(Tree, names, static_cast<int>(names.indexOf(selectedName)), Grouped);
  ResetLeaves();
  if (QTreeWidgetItem* selected = Tree->currentItem()) SetState(selected, csChecked);
}

void TTreeCheckFrame::ResetLeaves() {
  for (QTreeWidgetItemIterator it(Tree); *it != nullptr; ++it) {
    QTreeWidgetItem* node = *it;
    const int state = State(node);
    // A disabled leaf passes this test too and becomes unchecked; only unchecked and checked
    // leaves keep their state.
    if (node->childCount() == 0 && state != csUnchecked && state != csChecked)
      SetState(node, csUnchecked);
  }
}

bool TTreeCheckFrame::IsChecked(QTreeWidgetItem* node) const {
  node = NodeOrCurrent(node);
  return node != nullptr && State(node) == csChecked;
}

// Overrides any earlier state, disabled or hidden included, and does not call OnToggle.
void TTreeCheckFrame::SetChecked(QTreeWidgetItem* node, bool on) {
  SetState(NodeOrCurrent(node), on ? csChecked : csUnchecked);
}

void TTreeCheckFrame::Uncheck(QTreeWidgetItem* node) {
  node = NodeOrCurrent(node);
  if (node != nullptr && State(node) == csChecked) SetState(node, csUnchecked);
}

// Disabling forgets whether the node was checked: a checked node (2) goes to disabled (5), and
// enabling it again gives unchecked (1).
void TTreeCheckFrame::SetNodeEnabled(QTreeWidgetItem* node, bool on) {
  if (node == nullptr) return;
  const int state = State(node);
  const bool checkable = state == csUnchecked || state == csChecked;
  if (on && node->childCount() == 0 && !checkable) SetState(node, csUnchecked);
  if (!on && checkable) SetState(node, csDisabled);
}

void TTreeCheckFrame::HideCheck(QTreeWidgetItem* node) { SetState(node, csNoImage); }

// A group yields an empty name unless a prefix is given and the text of each of its children
// starts with it.
QString TTreeCheckFrame::GetItemName(QTreeWidgetItem* node, const QString& prefix) const {
  return TreeNodePath(NodeOrCurrent(node), prefix);
}

void TTreeCheckFrame::Toggle(QTreeWidgetItem* node) {
  if (node == nullptr) return;
  const int state = State(node);
  if (state != csUnchecked && state != csChecked) return;
  SetState(node, state == csChecked ? csUnchecked : csChecked);
  // Called after the state is set, so the handler reads the new one.
  if (OnToggle) OnToggle(node);
}
