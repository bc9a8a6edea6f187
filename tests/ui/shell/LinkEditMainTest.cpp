// The link editor as the user reaches it: Node > Edit in the main window on a project opened from
// disk, confirming without edits on links of every kind, and an ordinate raised by hand checked
// in the recalculated outflow.
#include <QAction>
#include <QCheckBox>

#include <filesystem>

#include "MainTestSupport.h"
#include "ui/ModalDriver.h"
#include "editors/HydroFrame.h"
#include "editors/LinkEdit.h"
#include "platform/qt/QtServices.h"
#include "project/ProjectFile.h"
#include "runoff/Link.h"
#include "forms/Input3.h"
#include "forms/StringGrid.h"

namespace {

namespace fs = std::filesystem;

class LinkEditMainTest : public MainFormTest {
protected:
  TProject& OpenLinks() {
    fs::copy(std::string(PLUVEXIS_FIXTURES) + "/ui/links", Folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(Folder + "LinkEdit.pxp", true);
    EXPECT_NE(project, nullptr);
    Messages.Requests.clear();  // what the window says at start-up
    return *project;
  }

  // Node > Edit on the one selected node, the editor driven by the action.
  void EditNode(TProject& project, const char* number, std::function<void(TLinkEditForm&)> action) {
    project.SelectAll(false);
    project.FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
    bool shown = false;
    WhenModal<TLinkEditForm>([&](TLinkEditForm& editor) {
      shown = true;
      action(editor);
    });
    Form().ActionNodeEdit->trigger();
    EXPECT_TRUE(shown) << number;
  }

  std::string Saved(TProject& project) {
    return WithoutViewLine(SavedProjectText(project, Folder + "Saved.pxp"));
  }
};

TEST_F(LinkEditMainTest, NodeEditOpensTheLinkEditorAndOkWithoutEditsKeepsTheFile) {
  TProject& project = OpenLinks();
  const std::string before = Saved(project);
  for (const char* number : {"1L", "2L", "3L", "4L", "5L", "6L", "7L", "8L", "9L", "10L"}) {
    SCOPED_TRACE(number);
    EditNode(project, number, [](TLinkEditForm& editor) { editor.btnOKClick(); });
    EXPECT_EQ(Saved(project), before);
  }
  EXPECT_FALSE(Shown("not available"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// The 10-yr table peaks at 16 cfs on a grid time of the run; the link multiplies by 1.5.
TEST_F(LinkEditMainTest, ARaisedOrdinateIsTheLinksPeakTimesItsMultiplier) {
  TProject& project = OpenLinks();
  auto* link = static_cast<TLink*>(project.FindNode("8L"));
  ASSERT_TRUE(project.CalculateAll());
  EXPECT_DOUBLE_EQ(link->GetOutflow(1).GetPeak().Value, 16 * 1.5);
  EditNode(project, "8L", [](TLinkEditForm& editor) {
    EXPECT_EQ(editor.ManFlow->Table->GetCellText(2, 2), "16.00");
    editor.ManFlow->Table->SetCellText(2, 2, "20");
    editor.btnOKClick();
  });
  ASSERT_TRUE(project.CalculateAll());
  EXPECT_DOUBLE_EQ(link->GetOutflow(1).GetPeak().Value, 20 * 1.5);
  EXPECT_EQ(link->FlowTables.GetItem(0).Values(), (TDynamicRealArray{0, 5, 10, 5, 0})) << "2-yr as it was";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// Copy Column and Paste Column of the flow table's pop-up menu carry one event's ordinates to
// another; a paste with nothing copied leaves the column as it was.
TEST_F(LinkEditMainTest, CopyAndPasteColumnCarryAnEventsFlowsToAnother) {
  TProject& project = OpenLinks();
  EditNode(project, "4L", [&](TLinkEditForm& editor) {
    THydroFrame& frame = *editor.ManFlow;
    TInput3Frame& table = *frame.Table;
    frame.cbMultiEvent->click();
    ASSERT_EQ(table.Grid->ColCount(), 3) << "the time and the two events";
    const auto run = [&](QAction* item, int column) {
      table.SetCol(column);
      table.PopupMenuPopup();
      ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
      item->trigger();
    };
    run(table.MenuPasteColumn, 2);
    EXPECT_EQ(table.GetCellText(2, 2), "7.50") << "nothing copied: the 10-yr column stays";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"There is no column to paste: copy one first."});
    run(table.MenuCopyColumn, 2);
    run(table.MenuPasteColumn, 1);
    EXPECT_EQ(table.GetCellText(1, 2), "7.50") << "the 2-yr column takes the 10-yr flows";
    editor.btnOKClick();
  });
  const THydros& tables = static_cast<TLink*>(project.FindNode("4L"))->FlowTables;
  ASSERT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.GetItem(0).Values(), tables.GetItem(1).Values());
}

}  // namespace
