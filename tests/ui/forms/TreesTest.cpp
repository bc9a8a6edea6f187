// Tree inputs: the grouping rule, filling and naming nodes, the drop-down tree on a combo (every
// way to open it, picking, keys, tab switches) and the check tree's states.
#include "forms/Trees.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "ui/shell/ShellTestSupport.h"
#include "forms/Dialog2.h"
#include "forms/Input2.h"
#include "forms/TreeCheck.h"
#include "HangGuard.h"

namespace {

// The break comes after the first space or dash at or past the third character, and the separator
// stays with Group. In "A B C" the space at index 1 is skipped and the one at index 3 splits,
// giving "A B " and "C". With no separator in range the whole name is the Group and the Leaf is
// empty.
TEST(SplitGroup, Table) {
  const struct {
    const char* name;
    const char* group;
    const char* leaf;
  } cases[] = {
      {"Type II 24-hr", "Type ", "II 24-hr"},
      {"SCS-Delmarva", "SCS-", "Delmarva"},
      {"AB", "AB", ""},
      {"A-B", "A-B", "" /* the search starts at the third character */},
      {"A B C", "A B ", "C"},
      {"Plain", "Plain", ""},
      {"Tail-", "Tail-", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const TNameGroup parts = SplitGroup(c.name);
    EXPECT_EQ(parts.Group, c.group) << c.name;
    EXPECT_EQ(parts.Leaf, c.leaf) << c.name;
    EXPECT_EQ(parts.Group + parts.Leaf, c.name) << "the name comes back";
  }
}

// The order matters to the tests below: the four Type names are adjacent, so grouping gives the
// top-level nodes "Type ", "SCS-Delmarva" and "Huff", with "Type IA 24-hr" as child 1 of the
// first.
const QStringList Storms{"Type I 24-hr", "Type IA 24-hr", "Type II 24-hr", "Type III 24-hr",
                         "SCS-Delmarva", "Huff"};

TEST(FillTree, GroupsAdjacentNamesByTheirFirstWord) {
  QTreeWidget tree;
  // The third argument is the index of the name to select, counted in the list and not in the
  // tree; the last one turns grouping on.
  FillTree(&tree, Storms, 1, true);
  ASSERT_EQ(tree.topLevelItemCount(), 3);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "Type ");
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 4);
  EXPECT_EQ(tree.topLevelItem(2)->text(0), "Huff");
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)->child(1));
  EXPECT_EQ(TreeNodePath(tree.currentItem()), "Type IA 24-hr");
  EXPECT_EQ(TreeNodePath(tree.topLevelItem(0)), "") << "a group has no name of its own";
  // Given a prefix, a group yields its own text if the leaves under it share that prefix. "I" fits
  // "I", "IA", "II" and "III", while "II" fails on the first two, so the next call returns an
  // empty string.
  EXPECT_EQ(TreeNodePath(tree.topLevelItem(0), "I"), "Type ") << "every child starts with I";
  EXPECT_EQ(TreeNodePath(tree.topLevelItem(0), "II"), "");
  EXPECT_EQ(TreeNodePath(tree.topLevelItem(2)), "Huff");
  EXPECT_EQ(TreeNodePath(nullptr), "");

  // Refilling replaces the earlier nodes: six names without grouping give six top-level nodes, not
  // nine.
  FillTree(&tree, Storms, -1, false);
  EXPECT_EQ(tree.topLevelItemCount(), 6);
  EXPECT_EQ(tree.currentItem(), nullptr) << "no selected name, no selected node";
  FillTree(&tree, {"Type A", "Other", "type B"}, 2, true);
  EXPECT_EQ(tree.topLevelItemCount(), 3) << "only adjacent names share a group";

  // A name that shares its first word with no neighbour stands whole, never as a group of one
  // (a picker's first entry, a file of its own among the library's).
  FillTree(&tree, {"Select pipe size", "Round  12 in", "Round  15 in", "Local 3h storm"}, 3, true);
  ASSERT_EQ(tree.topLevelItemCount(), 3);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "Select pipe size");
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
  // These names hold two spaces. The split falls after the first, so the second one belongs to the
  // leaf part.
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "Round ");
  EXPECT_EQ(tree.topLevelItem(1)->childCount(), 2);
  EXPECT_EQ(tree.topLevelItem(2)->text(0), "Local 3h storm");
  // Name index 3 ends up as top-level node 2, because the two Round names share one node.
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(2));
  EXPECT_EQ(TreeNodePath(tree.currentItem()), "Local 3h storm");

  // A group joined to its leaves by a dash shows without it; its leaves' names keep it.
  FillTree(&tree, {"Concrete-Projecting from fill", "Concrete-Mitered to conform to fill slope", "Box-Side"}, 1, true);
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "Concrete");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "Box-Side");
  // The path has the dash back although the group node shows "Concrete", so a path can't be built
  // by joining the node texts.
  EXPECT_EQ(TreeNodePath(tree.currentItem()), "Concrete-Mitered to conform to fill slope");
  FillTree(&tree, {"Concrete-Mitered", "Concrete-Mitered, paved"}, -1, true);
  EXPECT_EQ(TreeNodePath(tree.topLevelItem(0), "Mitered"), "Concrete-") << "every leaf starts with Mitered";
}

// A tabbed dialog with a rainfall choice on its first tab.
class DropDownTreeTest : public ShellTest {
protected:
  // Base classes are built before members, so project must already be set by a base constructor; a
  // SetUp override would run too late for the dialog.
  DropDownTreeTest() : dialog(project.get(), nullptr) {
    auto* layout = new QVBoxLayout(dialog.General);
    choice = new TInput2Frame(dialog.General, "&Rainfall:");
    layout->addWidget(choice);
    other = new QLineEdit(dialog.General);
    layout->addWidget(other);
    layout->addStretch(1);
    second = dialog.AddTab("Second");
    for (const QString& storm : Storms) choice->AddItem(storm.toStdString());
    choice->SetText("Type II 24-hr");
    tree = choice->AttachDropDownTree();
    dialog.resize(400, 500);
    dialog.show();
    dialog.activateWindow();
    // hasFocus() is true only inside the active window, so the focus checks in the tests depend on
    // this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    choice->Field->setFocus();
  }

  // Matches the text a node shows, not its full name: "IA 24-hr" finds the leaf, "Type " with its
  // trailing space finds the group, and "Huff" finds an ungrouped name. Returns null if nothing
  // matches.
  QTreeWidgetItem* Leaf(const QString& name) {
    for (QTreeWidgetItem* item : tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
      return item;
    return nullptr;
  }
  // The rectangle is in viewport coordinates, so clicks must go to tree->viewport(), and the item
  // must be scrolled into view first.
  QPoint Centre(QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); }

  TDialog2Form dialog;
  TInput2Frame* choice;
  QLineEdit* other;
  TTabSheet* second;
  TDropDownTree* tree;
};

TEST_F(DropDownTreeTest, OpensOnEveryRouteToTheList) {
  const struct {
    const char* name;
    std::function<void(QComboBox*)> open;
  } routes[] = {
      {"click", [](QComboBox* c) { QTest::mouseClick(c, Qt::LeftButton); }},
      {"Alt+Down", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier); }},
      {"F4", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_F4); }},
      {"Space", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_Space); }},
  };
  // Each pass has to leave the tree closed and the focus on the combo, since the next route starts
  // from there.
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    route.open(choice->Field);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_EQ(TreeNodePath(tree->currentItem()), "Type II 24-hr");
    // geometry() is relative to the tree's parent, so the combo's corner is mapped into the dialog
    // before the two are compared.
    EXPECT_EQ(tree->geometry().top(), choice->Field->mapTo(&dialog, QPoint(0, 0)).y() +
                                          choice->Field->height())
        << "in the upper half of the dialog it opens below the combo";
    EXPECT_EQ(tree->width(), choice->Field->width());
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(choice->Field->hasFocus());
  }
  EXPECT_TRUE(dialog.isVisible()) << "Escape in the tree closes only the tree";
}

TEST_F(DropDownTreeTest, PickingALeafSelectsItsFullNameAsAUserPick) {
  // Qt emits activated for a user's choice but not for setCurrentIndex(), so this spy tells a real
  // pick from a silent change of the index.
  QSignalSpy picks(choice->Field, &QComboBox::activated);
  tree->DropDown();
  QTreeWidgetItem* group = Leaf("Type ");
  ASSERT_NE(group, nullptr);
  tree->setCurrentItem(group);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Centre(group));
  EXPECT_TRUE(tree->isVisible()) << "a group does not close the tree";
  QTreeWidgetItem* leaf = Leaf("IA 24-hr");
  ASSERT_NE(leaf, nullptr);
  // Scrolling also expands a collapsed parent, so the leaf has a valid rectangle whatever the
  // click on the group did.
  tree->scrollToItem(leaf);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Centre(leaf));
  EXPECT_FALSE(tree->isVisible());
  EXPECT_EQ(choice->GetText(), "Type IA 24-hr");
  ASSERT_EQ(picks.count(), 1);
  EXPECT_EQ(picks.at(0).at(0).toInt(), choice->Field->currentIndex());
}

TEST_F(DropDownTreeTest, EnterPicksAndNeverClosesTheDialog) {
  QTest::keyClick(choice->Field, Qt::Key_F4);
  tree->setCurrentItem(Leaf("Huff"));
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(choice->GetText(), "Huff");
  EXPECT_FALSE(tree->isVisible());
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DropDownTreeTest, ClickingTheComboAgainClosesWithoutAPick) {
  QTest::mouseClick(choice->Field, Qt::LeftButton);
  ASSERT_TRUE(tree->isVisible());
  // Moves the highlight away from the combo's value, so that a close that wrongly picked would
  // show in the text.
  tree->setCurrentItem(Leaf("Huff"));
  QTest::mouseClick(choice->Field, Qt::LeftButton);
  EXPECT_FALSE(tree->isVisible());
  EXPECT_EQ(choice->GetText(), "Type II 24-hr");
  QTest::mouseClick(choice->Field, Qt::LeftButton);
  EXPECT_TRUE(tree->isVisible()) << "the next click opens it again";
}

TEST_F(DropDownTreeTest, LosingTheFocusClosesWithoutAPick) {
  tree->DropDown();
  tree->setCurrentItem(Leaf("Huff"));
  // The focus change is delivered during this call, so the tree must be closed at once, without
  // the event loop running.
  other->setFocus();
  EXPECT_FALSE(tree->isVisible());
  EXPECT_EQ(choice->GetText(), "Type II 24-hr");
}

TEST_F(DropDownTreeTest, ATabSwitchClosesItAtTheNextCheck) {
  choice->Field->setCurrentIndex(-1);
  tree->DropDown();
  EXPECT_EQ(tree->currentItem(), nullptr) << "no selected item, no selected node";
  // The tab bar takes the click, so the tree keeps the focus and only the check closes it.
  tree->setFocus();
  // Hides the page with the combo, but the tree stays visible: it does not go away with that page.
  dialog.SetActiveTab(second);
  EXPECT_FALSE(choice->Field->isVisible());
  EXPECT_TRUE(tree->isVisible()) << "until the next check";
  // Waiting runs the event loop, which the tree's check needs; HangGuardMs bounds the wait if the
  // tree never closes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->isVisible(); }, HangGuardMs));
}

TEST_F(DropDownTreeTest, OpensAboveAComboInTheLowerHalf) {
  dialog.resize(400, 120);
  auto* low = new QComboBox(dialog.General);
  low->setGeometry(10, 90, 200, 22);
  low->addItems({"A one", "A two"});
  // A child added to a parent that is already visible stays hidden until it is shown.
  low->show();
  auto* lowTree = CreateDropDownTree(low);
  lowTree->DropDown();
  // QRect::bottom() is top + height - 1: a tree at 10 with height 50 has bottom 59, and 60 is
  // where the combo must start.
  EXPECT_EQ(lowTree->geometry().bottom() + 1, low->mapTo(&dialog, QPoint(0, 0)).y());
  EXPECT_LE(lowTree->height(), lowTree->MaxDropHeight());
}

TEST(TreeCheckFrame, StatesAndToggling) {
  TTreeCheckFrame frame(nullptr);
  std::vector<QString> toggled;
  // Records the path of each node reported, in order, so that the test can also tell which changes
  // are silent.
  frame.OnToggle = [&](QTreeWidgetItem* node) { toggled.push_back(TreeNodePath(node)); };
  // The named node starts both checked and selected, which is why IsChecked() without an argument
  // is true below.
  frame.Fill(Storms, "Type IA 24-hr");
  frame.resize(300, 400);
  frame.show();
  QTreeWidgetItem* typeGroup = frame.Tree->topLevelItem(0);
  QTreeWidgetItem* typeIA = typeGroup->child(1);
  QTreeWidgetItem* huff = frame.Tree->topLevelItem(2);
  EXPECT_EQ(TTreeCheckFrame::State(typeGroup), csNoImage);
  EXPECT_EQ(TTreeCheckFrame::State(typeIA), csChecked);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csUnchecked);
  EXPECT_TRUE(frame.IsChecked()) << "the selected node";

  frame.Tree->setCurrentItem(huff);
  QTest::keyClick(frame.Tree, Qt::Key_Space);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csChecked);
  // CheckRect is used in viewport coordinates, so the row must be in view before its box is
  // clicked.
  frame.Tree->scrollToItem(typeIA);
  QTest::mouseClick(frame.Tree->viewport(), Qt::LeftButton, {},
                    frame.Tree->CheckRect(typeIA).center());
  EXPECT_EQ(TTreeCheckFrame::State(typeIA), csUnchecked);
  // Checking Huff and unchecking Type IA are both reported, so the callback must read the new
  // state itself.
  EXPECT_EQ(toggled, (std::vector<QString>{"Huff", "Type IA 24-hr"}));

  frame.SetNodeEnabled(huff, false);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csDisabled);
  frame.Toggle(huff);
  frame.Tree->setCurrentItem(huff);
  QTest::keyClick(frame.Tree, Qt::Key_Space);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csDisabled) << "a disabled node never toggles";
  // Enabling does not restore the earlier check: Huff was checked before it was disabled and comes
  // back unchecked.
  frame.SetNodeEnabled(huff, true);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csUnchecked);
  frame.SetNodeEnabled(typeGroup, true);
  EXPECT_EQ(TTreeCheckFrame::State(typeGroup), csNoImage) << "a group gets no check box";
  frame.SetChecked(huff, true);
  frame.Uncheck(huff);
  EXPECT_FALSE(frame.IsChecked(huff));
  frame.HideCheck(huff);
  // Unchecking a node whose box is hidden must not bring the box back.
  frame.Uncheck(huff);
  EXPECT_EQ(TTreeCheckFrame::State(huff), csNoImage);
  // Still the two user toggles: SetChecked, Uncheck, SetNodeEnabled, HideCheck and attempts on a
  // disabled node don't call OnToggle.
  EXPECT_EQ(toggled.size(), 2u);
}

}  // namespace
