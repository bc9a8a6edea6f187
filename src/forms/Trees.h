// Long lists of names that share prefixes, shown as two-level trees: names are grouped by their
// first word, and a drop-down tree takes the place of a combo box's list.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

class QComboBox;

// A name split into its group and leaf. For a name of more than 2 characters the group runs up
// to and including the first blank or "-" at character 3 or later; the rest is the leaf. A name
// without one, or of 2 characters or fewer, is a group of its own with an empty leaf. The group
// followed by the leaf gives the name back.
struct TNameGroup {
  QString Group;
  QString Leaf;
};
TNameGroup SplitGroup(const QString& name);

// Clears the tree and adds the names in order: grouped, a group different (without regard to
// case) from the current root starts a new root and a non-empty leaf becomes a child of the
// current root, but a name whose group neither neighbour in the list shares is a root of its
// own, whole; not grouped, every name is a root. The node made for the name at selectedIndex
// (its leaf, else its group) becomes the current node; none for an index outside the names.
void FillTree(QTreeWidget* tree, const QStringList& names, int selectedIndex, bool grouped);

// The node's full name: the texts of its ancestors and its own, joined as they stand. A node with
// children gives an empty name unless a non-empty prefix is given and every child's text begins
// with it. No node gives an empty name.
QString TreeNodePath(const QTreeWidgetItem* node, const QString& prefix = {});

// A tree that opens under (or over) a combo box on every route to its list (a click, Alt+Down,
// F4, Space) and selects the picked name in the combo as a user pick (the combo's activated
// signals follow). It lives in the combo's window, in front of the other controls, hidden while
// closed.
class TDropDownTree : public QTreeWidget {
  Q_OBJECT

public:
  explicit TDropDownTree(QComboBox* combo);

  // Opens the tree (filled from the combo's items, the combo's item selected), or closes it
  // without a pick when it is open.
  void DropDown();
  // Picks the node's full name in the combo and closes; a group node does nothing and leaves the
  // tree open. None closes without a pick. On closing, the focus goes back to the combo.
  void CloseUp(QTreeWidgetItem* node);
  // Closes without a pick once the combo, or a container around it, is hidden (a tab switch).
  void CloseTimerTick();
  int MaxDropHeight() const;
  QComboBox* Combo() const { return FCombo; }

  static constexpr int CloseCheckInterval = 50;  // ms

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  bool ComboMouse(QEvent* event);
  bool ComboKey(QKeyEvent* event);

  QComboBox* FCombo;  // none once the combo is gone
  QTimer FCloseTimer;
  // Set when a press on the combo took the focus from the open tree: that press only closes.
  bool FClosedByComboPress = false;
};

// Builds a drop-down tree for the combo; it is freed with the combo.
TDropDownTree* CreateDropDownTree(QComboBox* combo);
