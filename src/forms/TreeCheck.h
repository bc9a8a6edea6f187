// A permanent two-level tree of names with a check image on each leaf, used to pick which of a
// library's curves to draw.
#pragma once

#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>

// The check state of a node, kept as the node's state-image index.
enum TCheckState : int {
  csNoImage = -1,
  csUnchecked = 1,
  csChecked = 2,
  csDisabled = 5  // greyed; never toggles
};

// The tree of a check frame: draws each node's state as a check box and reports presses on it.
class TCheckTree : public QTreeWidget {
  Q_OBJECT

public:
  explicit TCheckTree(QWidget* parent);
  // Where the node's check box is drawn, in viewport coordinates; empty without one.
  QRect CheckRect(const QTreeWidgetItem* node);

  std::function<void(QTreeWidgetItem*)> OnStateClick;  // a press on a node's check box
  std::function<void(QTreeWidgetItem*)> OnSpace;       // Space on the current node

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TTreeCheckFrame : public QWidget {
  Q_OBJECT

public:
  explicit TTreeCheckFrame(QWidget* parent);

  // Fills the tree (FillTree, grouped as Grouped says) selecting the named node, gives every leaf
  // without a check state the unchecked one, and checks the selected node.
  void Fill(const QStringList& names, const QString& selectedName);

  // Each takes a node, or none for the current node.
  bool IsChecked(QTreeWidgetItem* node = nullptr) const;
  void SetChecked(QTreeWidgetItem* node, bool on);
  void Uncheck(QTreeWidgetItem* node);  // a checked node becomes unchecked; others stay
  // On: a childless node without a check state becomes unchecked; off: an unchecked or checked
  // node becomes disabled.
  void SetNodeEnabled(QTreeWidgetItem* node, bool on);
  void HideCheck(QTreeWidgetItem* node);
  QString GetItemName(QTreeWidgetItem* node, const QString& prefix = {}) const;
  // Only an unchecked or checked node changes, to the other state; then OnToggle.
  void Toggle(QTreeWidgetItem* node);

  static int State(const QTreeWidgetItem* node);
  static void SetState(QTreeWidgetItem* node, int state);

  TCheckTree* Tree;
  bool Grouped = true;
  std::function<void(QTreeWidgetItem*)> OnToggle;

private:
  QTreeWidgetItem* NodeOrCurrent(QTreeWidgetItem* node) const;
  void ResetLeaves();
};
