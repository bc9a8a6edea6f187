// The grid input: columns bound to units, cell values and their errors, rows and their objects,
// the row menu, moves by drag, table files loaded and saved, the printable table, and keys.
#include "forms/Input3.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <sstream>

#include "ui/shell/ShellTestSupport.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "forms/FileDialogs.h"
#include "forms/GridRules.h"
#include "forms/StringGrid.h"
#include "HangGuard.h"

namespace {

// Answers the file dialogs with a given name and records what they showed.
class TFakeFileDialogs : public TFileDialogService {
public:
  // An empty Answer plays the user's cancel: the request is still recorded, but the result is
  // false.
  bool OpenFile(const TFileDialogRequest& request, std::string& fileName) override {
    Requests.push_back(request);
    fileName = Answer;
    return !Answer.empty();
  }
  bool SaveFile(const TFileDialogRequest& request, std::string& fileName) override {
    // Saves are recorded in the same list as loads, so the last request is the latest of either
    // kind.
    return OpenFile(request, fileName);
  }
  std::string Answer;
  std::vector<TFileDialogRequest> Requests;
};

// A row object that counts how many of its kind are alive.
struct TCounted {
  // Objects must be made in place, as make_shared does. The implicit copy constructor would not
  // raise Alive, yet the copy's destructor would lower it.
  explicit TCounted(int id) : Id(id) { ++Alive; }
  ~TCounted() { --Alive; }
  int Id;
  // Shared by all tests in the process, so each must free its objects for the next to start from
  // 0.
  static inline int Alive = 0;
};

// Gives each test a grid of three data rows with a label column, an elevation column and a flow
// column, together with file dialogs that answer by script and a temporary folder. Frame calls
// take data rows counted from 0, while calls on the inner Grid count the header row too, so data
// row 0 is grid row 1.
class Input3Test : public ShellTest {
protected:
  Input3Test() : dialogsScope(&fileDialogs) {
    // The colon and question mark are there for the save test, where each becomes a blank in the
    // proposed file name.
    dialog.setWindowTitle("Stage: Storage?");
    // Each entry is a column title followed by its unit key; "#" has no key.
    grid = dialog.Add<TInput3Frame>(std::vector<std::string>{"#", "Elevation Elev", "Flow Flow1"});
    grid->setObjectName("StageGrid");
    grid->Grid->SetColCount(3);
    grid->Grid->SetRowCount(4);  // three data rows
    dialog.resize(400, 300);
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends exactly as the test wrote them on every platform.
    const std::string file = folder.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // Returns the texts of the used rows only, so blank rows at the end do not appear, while those
  // between used rows do.
  std::vector<std::string> Column(int column) {
    TDynamicStringArray texts;
    grid->GetColumnStrings(column, texts);
    return texts;
  }

  // Writes the texts as typed, without reformatting them, so "100" stays "100".
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      grid->SetCellText(1, static_cast<int>(row), rows[row].first);
      grid->SetCellText(2, static_cast<int>(row), rows[row].second);
    }
  }

  THostDialog dialog{project.get()};
  TInput3Frame* grid;
  TFakeFileDialogs fileDialogs;
  // Declared after fileDialogs so that it is constructed later and destroyed earlier than the
  // service it points to.
  TFileDialogsScope dialogsScope;
  QTemporaryDir folder;
};

TEST_F(Input3Test, ColumnsTakeTheirTitlesAndUnits) {
  EXPECT_EQ(grid->GetColumnTitle(1), "Elevation");
  EXPECT_EQ(grid->Grid->Cell(1, 0), "Elevation (feet)");
  EXPECT_EQ(grid->GetColumnUnit(1), &project->GetIOUnit("Elev"));
  EXPECT_EQ(grid->GetColumnUnit(0), &BlankUnit());
  EXPECT_EQ(grid->Grid->Cell(0, 0), "#");

  THostDialog bare(nullptr);
  auto* twoRows = bare.Add<TInput3Frame>(std::vector<std::string>{"#", "Elevation Elev", "Line"});
  twoRows->Grid->SetColCount(3);
  // With a second header row the unit moves out of the title cell into the row below. With one
  // header row both share a cell.
  twoRows->Grid->SetFixedRows(2);
  EXPECT_EQ(twoRows->GetColumnUnit(1), &NoProjectUnit()) << "no project: the ?? unit";
  EXPECT_EQ(twoRows->Grid->Cell(1, 0), "Elevation");
  EXPECT_EQ(twoRows->Grid->Cell(1, 1), "(" + NoProjectUnit().LongLabel() + ")");
  EXPECT_EQ(twoRows->GetColumnUnit(2), &BlankUnit());
  EXPECT_EQ(twoRows->Grid->Cell(2, 1), "");
  EXPECT_EQ(twoRows->GetColumnTitle(1), "Elevation");
}

TEST_F(Input3Test, CellsShowDisplayUnitsAndMarkWhatTheUnitRefuses) {
  grid->SetColumnUnit(2, "Size Diam", false);  // inches
  // 1.5 feet * 12 = 18.0 inches: values go in and out in feet whatever the column shows.
  grid->SetCellValue(2, 0, 1.5);                // feet
  EXPECT_EQ(grid->GetCellText(2, 0), "18.0");
  EXPECT_DOUBLE_EQ(grid->GetCellValue(2, 0), 1.5);
  grid->SetCellText(1, 1, "abc");
  EXPECT_FALSE(grid->IsCellValid(1, 1));
  grid->SetCellText(1, 1, "");
  EXPECT_TRUE(grid->IsCellValid(1, 1)) << "a blank cell is not marked";
  // Data row 6 is the seventh, and the grid had three.
  grid->SetCellText(1, 6, "12");
  EXPECT_EQ(grid->DataRowCount(), 7) << "writing past the end grows the grid";
}

TEST_F(Input3Test, ACellGivesBackTheValueItWasGivenWhileItsTextStands) {
  constexpr double Stored = 102.333;  // shown as "102.33"
  const struct {
    const char* name;
    // The comparison with the expected value is exact. Reading the value from the text would give
    // 102.33, so the frame must remember the number it was given along with the text it showed for
    // it.
    std::function<void(TInput3Frame&)> act;
    double expected;  // row 0's value afterwards
  } cases[] = {
      {"left alone", [](TInput3Frame&) {}, Stored},
      {"the same text typed again", [](TInput3Frame& g) { g.SetCellText(1, 0, "102.33"); }, Stored},
      {"edited", [](TInput3Frame& g) { g.SetCellText(1, 0, "102.34"); }, 102.34},
      {"edited and back", [](TInput3Frame& g) {
         // The remembered number outlasts a change of text: once "102.33" stands in the cell
         // again, it stands for 102.333 again.
         g.SetCellText(1, 0, "7");
         g.SetCellText(1, 0, "102.33");
       }, Stored},
      {"moved down a row", [](TInput3Frame& g) {
         // MoveRow counts grid rows, so this moves data row 0 down by one and back. The remembered
         // number has to travel with the row.
         g.Grid->MoveRow(1, 2);
         g.Grid->MoveRow(2, 1);
       }, Stored},
      {"shown in another unit and back", [](TInput3Frame& g) {
         // In inches the cell shows a rounded 102.333 * 12 = 1227.996. Converting from that text
         // would lose digits, so the way back must use the number itself.
         g.SetColumnUnit(1, "Size Diam", true);
         g.SetColumnUnit(1, "Elevation Elev", true);
       }, Stored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Storing the value again at the start of each round undoes what the case before did to the
    // cell.
    grid->SetCellValue(1, 0, Stored);
    ASSERT_EQ(grid->GetCellText(1, 0), "102.33");
    c.act(*grid);
    EXPECT_EQ(grid->GetCellValue(1, 0), c.expected);
  }
}

TEST_F(Input3Test, ABadCellRaisesAnErrorPointingAtIt) {
  Fill({{"100", "1"}, {"10x", "2"}});
  try {
    grid->GetCellValue(1, 1);
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Message, "Elevation '10x' is not a valid floating point value");
    EXPECT_EQ(e.Control, grid);
    // Row is a data row counted from 0 without the header, while Col counts the label column as 0.
    EXPECT_EQ(e.Row, 1);
    EXPECT_EQ(e.Col, 1);
  }
  // Starts with a value in it, so that the check after the failure shows the array was emptied.
  TDynamicRealArray values{9};
  EXPECT_THROW(grid->GetColumnValues(1, values, false), EInputError);
  EXPECT_TRUE(values.empty()) << "a failure leaves no values";
}

TEST_F(Input3Test, ColumnValuesCoverTheUsedRows) {
  Fill({{"100", ""}, {"", ""}, {"101.5", "3"}});
  TDynamicRealArray values;
  // The last argument lets blanks count as zeros, so the texts "", "" and "3" give 0, 0 and 3. The
  // blank row between used ones keeps its place.
  grid->GetColumnValues(2, values, true);
  EXPECT_EQ(values, (TDynamicRealArray{0, 0, 3}));
  EXPECT_THROW(grid->GetColumnValues(2, values, false), EInputError) << "blanks are errors";
  EXPECT_EQ(grid->UsedRowCount(), 3);
  // A width of 0 hides the column. The text written to data row 5 then adds a row to the grid but
  // not to the count of used rows.
  grid->SetColumnWidth(2, 0);
  grid->SetCellText(2, 5, "9");
  EXPECT_EQ(grid->UsedRowCount(), 3) << "a hidden column holds no data";
}

TEST_F(Input3Test, ReformatAndRebind) {
  grid->SetCellText(1, 0, " 1234.5 ");
  // ReformatCell takes a grid row, unlike SetCellText, so the number of header rows has to be
  // added.
  grid->ReformatCell(1, grid->Grid->FixedRows());
  EXPECT_EQ(grid->GetCellText(1, 0), "1,234.50");
  grid->SetCellText(1, 1, "x1");
  grid->ReformatCell(1, 1 + grid->Grid->FixedRows());
  EXPECT_FALSE(grid->IsCellValid(1, 1));
  // The last argument true has the column's values expressed again in the new unit: 1234.5 feet *
  // 12 = 14,814.0 inches.
  grid->SetColumnUnit(1, "Size Diam", true);
  EXPECT_EQ(grid->GetCellText(1, 0), "14,814.0") << "the value, now in inches";
  EXPECT_EQ(grid->GetCellText(1, 1), "x1") << "unreadable text stays";
}

TEST_F(Input3Test, RowOperations) {
  const struct {
    const char* name;
    // The cases start from the elevations 100, 101 and 102. Emptying the whole table, by
    // truncating at 0 or by clearing, leaves three blank rows, while truncating at 1 leaves a
    // single row.
    std::function<void(TInput3Frame&)> act;
    std::vector<std::string> elevations;  // column 1 of the used rows after the act
    int dataRows;
  } cases[] = {
      {"insert a blank row", [](TInput3Frame& g) { g.InsertBlankRow(1); },
       {"100.00", "", "101.00", "102.00"}, 4},
      {"insert a duplicate", [](TInput3Frame& g) { g.InsertDuplicateRow(0); },
       {"100.00", "100.00", "101.00", "102.00"}, 4},
      {"delete a row", [](TInput3Frame& g) { g.DeleteRow(1); }, {"100.00", "102.00"}, 2},
      {"delete rows to the end", [](TInput3Frame& g) { g.TruncateRows(1); }, {"100.00"}, 1},
      {"delete rows to the end from the first", [](TInput3Frame& g) { g.TruncateRows(0); }, {}, 3},
      {"clear the table", [](TInput3Frame& g) { g.ClearTable(); }, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so that no case sees the rows another one changed.
    THostDialog host(project.get());
    auto* g = host.Add<TInput3Frame>(std::vector<std::string>{"#", "Elevation Elev"});
    g->Grid->SetRowCount(4);
    for (int row = 0; row < 3; ++row) g->SetCellValue(1, row, 100 + row);
    c.act(*g);
    TDynamicStringArray texts;
    g->GetColumnStrings(1, texts);
    EXPECT_EQ(texts, c.elevations);
    EXPECT_EQ(g->DataRowCount(), c.dataRows);
  }
}

TEST_F(Input3Test, RowObjectsFollowTheirRowsAndAreFreed) {
  {
    // Lives in an inner block so that the frame is destroyed before the last count of live
    // objects.
    THostDialog host(project.get());
    auto* g = host.Add<TInput3Frame>(std::vector<std::string>{"#", "Elevation Elev"});
    for (int row = 0; row < 4; ++row) {
      g->SetCellValue(1, row, 100 + row);
      g->SetRowObject(row, std::make_shared<TCounted>(row));
    }
    std::vector<std::pair<int, int>> moves;
    g->OnRowMoved = [&](int from, int to) { moves.emplace_back(from, to); };
    host.show();
    // A drag of the row label of data row 0 below data row 2.
    g->Grid->verticalHeader()->moveSection(0, 2);
    EXPECT_EQ(g->GetCellText(1, 2), "100.00");
    EXPECT_EQ(g->RowObjectAs<TCounted>(2)->Id, 0);
    EXPECT_EQ(g->RowObjectAs<TCounted>(0)->Id, 1);
    // The header's own reordering is undone and the contents are moved instead, so position and
    // row number stay the same.
    EXPECT_EQ(g->Grid->verticalHeader()->visualIndex(0), 0) << "the labels stay in order";
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), std::make_pair(1, 3)) << "grid rows, under the header row";

    // Drops the object with id 1, leaving 2, 0, 3. The pair of -1 tells the owner that rows went
    // away rather than moved.
    g->DeleteRow(0);
    EXPECT_EQ(TCounted::Alive, 3);
    EXPECT_EQ(moves.back(), std::make_pair(-1, -1)) << "rows deleted";
    g->InsertBlankRow(0);
    // The inserted row comes without an object and pushes id 2 down to row 1.
    EXPECT_EQ(g->GetRowObject(0), nullptr);
    EXPECT_EQ(g->RowObjectAs<TCounted>(1)->Id, 2);
    g->SetRowObject(1, std::make_shared<TCounted>(9));
    EXPECT_EQ(TCounted::Alive, 3) << "the replaced object is freed";
    // Keeps rows 0 and 1. Row 0 has no object, so only id 9 is still alive.
    g->TruncateRows(2);
    EXPECT_EQ(TCounted::Alive, 1);
    // This vector shares ownership of the objects, so it must go out of scope before the final
    // count.
    std::vector<std::shared_ptr<void>> objects;
    g->GetRowObjects(objects);
    // One entry for each row, including the null one of the inserted row.
    EXPECT_EQ(objects.size(), 2u);
  }
  EXPECT_EQ(TCounted::Alive, 0) << "the frame frees what is left";
}

TEST_F(Input3Test, ADuplicateRowGetsItsOwnObjectOnlyFromTheOwner) {
  Fill({{"100", "1"}});
  grid->SetRowObject(0, std::make_shared<TCounted>(1));
  grid->SetCurrentDataRow(0);
  // Works out which menu items are enabled at that moment, so it must be called again after the
  // handler is set.
  grid->PopupMenuPopup();
  EXPECT_FALSE(grid->MenuDupeRow->isEnabled()) << "nobody would copy the row's object";
  std::vector<std::pair<int, int>> duplicated;
  // Without this handler two rows would have to share one object, so setting it is what makes
  // duplicating available.
  grid->OnRowDuplicated = [&](int source, int made) {
    duplicated.emplace_back(source, made);
    grid->SetRowObject(made, std::make_shared<TCounted>(2));
  };
  grid->PopupMenuPopup();
  ASSERT_TRUE(grid->MenuDupeRow->isEnabled());
  grid->MenuDupeRow->trigger();
  // The copy takes data row 0 and the source moves down to 1, which is why the source is reported
  // as 1 and the new row as 0.
  EXPECT_EQ(duplicated, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(grid->RowObjectAs<TCounted>(1)->Id, 1) << "the source keeps its object";
  EXPECT_EQ(grid->CurrentDataRow(), 0) << "the cursor stays on the new row";
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1", "1"})) << "copied as typed";
}

TEST_F(Input3Test, RowMenuFollowsTheRules) {
  THostDialog host(project.get());
  auto* one = host.Add<TInput3Frame>(std::vector<std::string>{"#", "Elevation Elev"});
  one->Grid->SetRowCount(2);  // one data row
  one->SetCellText(1, 0, "100");
  one->PopupMenuPopup();
  // Deleting the only row is refused, but deleting to the end is allowed there, because it blanks
  // the row instead of removing it.
  EXPECT_FALSE(one->MenuDeleteRow->isEnabled()) << "a grid keeps one data row";
  EXPECT_TRUE(one->MenuDeleteToEnd->isEnabled());
  EXPECT_FALSE(one->MenuSaveToFile->isEnabled()) << "the owner offers no files";
  EXPECT_FALSE(one->MenuClearColumn->isVisible());
  one->MenuDeleteToEnd->trigger();
  EXPECT_EQ(one->GetCellText(1, 0), "") << "on the only row it blanks the row";
  EXPECT_EQ(one->DataRowCount(), 1);

  // These switches are the owner's consent: Save to file stays disabled and Clear column hidden
  // until they are set.
  one->LoadOffered = one->ClearColumnOffered = one->PasteColumnOffered = true;
  one->SetCellText(1, 0, "100");
  // Read-only overrides what the owner offers, so the items checked below are all disabled.
  one->SetReadOnly(true);
  one->PopupMenuPopup();
  for (QAction* item : {one->MenuInsertRow, one->MenuDupeRow, one->MenuDeleteRow,
                        one->MenuDeleteToEnd, one->MenuClearTable, one->MenuSaveToFile,
                        one->MenuClearColumn, one->MenuPasteColumn})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  one->MenuDeleteToEnd->trigger();
  one->MenuClearTable->trigger();
  EXPECT_EQ(one->GetCellText(1, 0), "100") << "a read-only grid is left alone";
  EXPECT_FALSE(one->Grid->Editing());
  one->SetReadOnly(false);
  EXPECT_TRUE(one->Grid->Editing());
  one->PopupMenuPopup();
  // Making the grid editable again brings back what was offered, without setting the switches a
  // second time.
  EXPECT_TRUE(one->MenuClearColumn->isVisible());
  EXPECT_TRUE(one->MenuSaveToFile->isEnabled());
}

TEST_F(Input3Test, ARightClickOnAHeaderPutsTheCursorOnTheFirstDataRow) {
  // With the menu kept from opening by itself, only the move of the cursor is left to check.
  grid->AutoPopup = false;
  // The arguments are a grid column and a grid row. Row 0 is the header, where the cursor cannot
  // go, so it lands on data row 0 in the clicked column.
  grid->GridMouseDown(2, 0, {});
  EXPECT_EQ(grid->CurrentDataRow(), 0);
  EXPECT_EQ(grid->GetCol(), 2);
  // Grid row 3 is data row 2. A click on the label column moves the cursor to column 1, the first
  // that holds data.
  grid->GridMouseDown(0, 3, {});
  EXPECT_EQ(grid->CurrentDataRow(), 2);
  EXPECT_EQ(grid->GetCol(), 1);
}

TEST_F(Input3Test, ClickingTheLastRowGrowsTheTable) {
  dialog.show();
  const int rows = grid->DataRowCount();
  grid->SetCurrentDataRow(rows - 1);
  // The cell's rectangle comes from the laid-out view, so the dialog is shown first.
  const QRect cell = grid->Grid->visualRect(grid->Grid->currentIndex());
  QTest::mouseClick(grid->Grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(grid->DataRowCount(), rows + 1);
  grid->SetReadOnly(true);
  // The table has grown by one, so the index of its last row is now the old row count.
  grid->SetCurrentDataRow(rows);
  QTest::mouseClick(grid->Grid->viewport(), Qt::LeftButton, {},
                    grid->Grid->visualRect(grid->Grid->currentIndex()).center());
  EXPECT_EQ(grid->DataRowCount(), rows + 1) << "not while read-only";
}

TEST_F(Input3Test, ShortcutsWinOverTheCellEditor) {
  Fill({{"100.00", "1"}, {"101.00", "2"}});
  dialog.show();
  dialog.activateWindow();
  // Keyboard focus belongs to the active window; without this wait the editor might not be the
  // focus widget below.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  grid->Grid->setFocus();
  grid->SetCurrentDataRow(1);
  grid->Grid->edit(grid->Grid->currentIndex());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "a cell editor is open";
  // The key goes to the open editor and not to the grid. A blank row still appears at the cursor,
  // so the grid's shortcut is served before the editor can use the key.
  QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100.00", "", "101.00"}));
  // The focus widget is asked for again, since inserting the row may have closed the first editor.
  // The row deleted is the blank one under the cursor.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100.00", "101.00"}));
}

TEST_F(Input3Test, TypedCellsAreReformattedAndEnterStaysInTheDialog) {
  std::vector<int> changes;
  grid->OnChange = [&] { changes.push_back(grid->UsedRowCount()); };
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  grid->Grid->setFocus();
  grid->GoHome();
  // Each key goes to whatever has the focus at that moment: the first one opens a cell editor,
  // which then receives the rest.
  for (const char key : std::string("12.3")) QTest::keyClick(QApplication::focusWidget(), key);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The new text may arrive only after further events have run, so the test waits for it up to a
  // limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GetCellText(1, 0) == "12.30"; }, HangGuardMs))
      << grid->GetCellText(1, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(changes.empty());
}

TEST_F(Input3Test, ACellTakesNoLineBreak) {
  // The model leaves out the header row and the label column, so its row 0 and column 1 are data
  // row 0 and grid column 2.
  const QModelIndex cell = grid->Grid->model()->index(0, 1);
  // Writes through the model, as a cell editor does when it closes. The carriage return and line
  // feed together become a single blank.
  grid->Grid->model()->setData(cell, "Weir\r\ncrest\tleft", Qt::EditRole);
  EXPECT_EQ(grid->GetCellText(2, 0), "Weir crest left");
}

TEST_F(Input3Test, ColumnsWidenToTheirTextAndGoAway) {
  const int before = grid->Grid->ColWidth(1);
  grid->SetCellText(1, 0, "A rather long text for one cell");
  EXPECT_GT(grid->Grid->ColWidth(1), before);
  EXPECT_GE(grid->Grid->ColWidth(1), grid->Grid->CellWidthFor("A rather long text for one cell"));
  const int widened = grid->Grid->ColWidth(1);
  // 10 is less than the text needs, so the request changes nothing. A width of 0, by contrast,
  // hides a column.
  grid->SetColumnWidth(1, 10);
  EXPECT_EQ(grid->Grid->ColWidth(1), widened) << "nor is set narrower than its text";
  grid->SetCellText(1, 0, "x");
  EXPECT_EQ(grid->Grid->ColWidth(1), widened) << "never narrows";
  // The entry point of that widening, asked for every column or one row's texts: it widens no
  // further than the texts need, and never narrows.
  grid->AutoSizeColumns(-1, -1);
  EXPECT_EQ(grid->Grid->ColWidth(1), widened);
  grid->AutoSizeColumns(1, 0);
  EXPECT_EQ(grid->Grid->ColWidth(1), widened);

  grid->SetCellText(2, 0, "5");
  // The flow column moves from 2 to 1, and its title, unit and texts must move along with it.
  grid->DeleteColumn(1);
  EXPECT_EQ(grid->Grid->ColCount(), 2);
  EXPECT_EQ(grid->GetColumnTitle(1), "Flow");
  EXPECT_EQ(grid->GetColumnUnit(1), &project->GetIOUnit("Flow1"));
  EXPECT_EQ(grid->GetCellText(1, 0), "5");
}

TEST_F(Input3Test, OnChangeIsNeverReentered) {
  int calls = 0;
  grid->OnChange = [&] {
    ++calls;
    // Both the change of a cell and the direct call come while the handler is running. The count
    // of 1 shows that neither calls it again, which would otherwise recurse without end.
    grid->SetCellText(1, 0, "1");
    grid->DoChange();
  };
  grid->DoChange();
  EXPECT_EQ(calls, 1);
}

TEST(TabTarget, SkipsHiddenColumns) {
  // Columns 0 (fixed), 1, 2 hidden, 3; rows 0 (header) to 3.
  const std::vector<bool> visible{false, true, false, true};
  const struct {
    const char* name;
    int column, row;
    bool forward;
    bool moves;
    int toColumn, toRow;
  } cases[] = {
      {"over the hidden column", 1, 1, true, true, 3, 1},
      {"wraps to the next row", 3, 1, true, true, 1, 2},
      {"back over the hidden column", 3, 2, false, true, 1, 2},
      {"back to the previous row", 1, 2, false, true, 3, 1},
      {"stays past the last row", 3, 3, true, false, 3, 3},
      {"stays before the first data row", 1, 1, false, false, 1, 1},
  };
  for (const auto& c : cases) {
    int column = c.column;
    int row = c.row;
    // The last two arguments are the first data row and the number of rows. Column and row are
    // changed in place, and keep their values when the result is false because there is nowhere to
    // go.
    EXPECT_EQ(TabTarget(column, row, c.forward, visible, 1, 4), c.moves) << c.name;
    EXPECT_EQ(column, c.toColumn) << c.name;
    EXPECT_EQ(row, c.toRow) << c.name;
  }
}

// A data line's fields are those that taking one quoted field after another off the front of the
// line gave, which cost time quadratic in the line.
TEST(SplitGridLine, ReadsAsTakingFieldsOffTheFront) {
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"plain", "100,1.5,text"},
      {"blanks before fields and a trailing comma", "  100 ,  2,"},
      {"a comma and blanks at the end", "1, "},
      {"blanks only", "   "},
      {"nothing", ""},
      {"quotes with a comma and a doubled quote", "\"a, b\",\"has \"\"quotes\"\"\",3"},
      {"an unclosed quote", "1,\"open, field"},
      {"text after a closing quote", "\"q\"tail,2"},
      {"empty fields", ",,x,,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected fields are not written out but taken from TakeQuotedCsvField, which shortens
    // the rest of the line at each call. Odd input, such as an unclosed quote, therefore has to
    // split in the same way by both routes.
    std::vector<std::string> expected;
    std::string rest = c.line;
    while (!rest.empty()) expected.push_back(TakeQuotedCsvField(rest));
    EXPECT_EQ(SplitGridLine(c.line), expected);
  }
}

TEST_F(Input3Test, TabbingIntoAHiddenColumnLandsOnTheNextVisibleOne) {
  grid->Grid->SetColCount(4);
  // A width of 0 hides column 2 and leaves 1 and 3 to stop at. The second Tab finds no visible
  // column after 3 and goes on to column 1 of the next row.
  grid->SetColumnWidth(2, 0);
  EXPECT_FALSE(grid->IsColumnVisible(2));
  dialog.show();
  grid->GoHome();
  QTest::keyClick(grid->Grid, Qt::Key_Tab);
  EXPECT_EQ(grid->GetCol(), 3);
  QTest::keyClick(grid->Grid, Qt::Key_Tab);
  EXPECT_EQ(grid->GetCol(), 1);
  EXPECT_EQ(grid->CurrentDataRow(), 1);
}

// ---- Table files ----

TEST_F(Input3Test, LoadConvertsTheFilesUnits) {
  // Values are converted from the unit in the file's heading to the column's own: 12 inches become
  // 1.00 foot and "1,234" inches 102.83 feet. Without a unit in the heading, numbers are taken as
  // they stand. Text that is not a number is loaded as it is and marked, not refused.
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> elevations;
    std::vector<std::string> flows;
  } cases[] = {
      {"inches over feet", "Elevation (inches),Flow\r\n12,1\r\n\"1,234\",2\r\n",
       {"1.00", "102.83"}, {"1.00", "2.00"}},
      {"the column's own label loads as written", "Elevation (feet),Flow (cfs)\r\n12,1.5\r\n",
       {"12.00"}, {"1.50"}},
      {"no units", "Elevation,Flow\r\n7,x\r\n", {"7.00"}, {"x"}},
      {"our own heading, line feed inside the quotes",
       "\"Elevation\n(feet)\",\"Flow\n(cfs)\"\r\n5,6\r\n", {"5.00"}, {"6.00"}},
      {"a text where a number belongs stays", "Elevation (in),Flow\r\nhigh,1\r\n", {"high"},
       {"1.00"}},
      {"line feeds alone", "Elevation,Flow\n1,2\n3,4\n", {"1.00", "3.00"}, {"2.00", "4.00"}},
      {"extra fields are ignored", "Elevation,Flow\r\n1,2,3,4\r\n", {"1.00"}, {"2.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fileDialogs.Answer = WriteFile("table.csv", c.text);
    // The same grid is loaded in every round, so each load has to replace the rows of the one
    // before, even when the new table is shorter.
    grid->LoadFromFile();
    EXPECT_TRUE(messages.Requests.empty());
    EXPECT_EQ(Column(1), c.elevations);
    EXPECT_EQ(Column(2), c.flows);
    EXPECT_EQ(grid->LastFileName, fileDialogs.Answer);
    for (std::size_t row = 0; row < c.elevations.size(); ++row)
      EXPECT_EQ(grid->IsCellValid(1, static_cast<int>(row)), c.elevations[row] != "high");
  }
  EXPECT_EQ(fileDialogs.Requests.back().Title, "Load table from file:");
  EXPECT_EQ(fileDialogs.Requests.back().Filter, TInput3Frame::FileFilter);
}

TEST_F(Input3Test, AFailedLoadKeepsTheTable) {
  Fill({{"100", "1"}});
  // cfs is a known unit but not one of length, so the heading alone makes the load fail.
  fileDialogs.Answer = WriteFile("flows.csv", "Elevation (cfs),Flow\r\n1,2\r\n");
  grid->LoadFromFile();
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(messages.Requests[0].Text,
            "Unable to load \"cfs\" values into Elevation column:\r\r"
            "\"cfs\" is not a recognized Length unit");
  // Masked, so the check asks for OK and Help and leaves room for other buttons.
  EXPECT_EQ(messages.Requests[0].Buttons & (mbOK | mbHelp), mbOK | mbHelp);
  EXPECT_EQ(messages.Requests[0].HelpContext, 7282);
  // Still "100" as typed: the failed load neither replaced the row nor reformatted it.
  EXPECT_EQ(Column(1), std::vector<std::string>{"100"});
  // The name is remembered only after a load that worked.
  EXPECT_TRUE(grid->LastFileName.empty());

  // A unit that is not known at all gives another reason under the same first line.
  fileDialogs.Answer = WriteFile("odd.csv", "Elevation (furlongs),Flow\r\n1,2\r\n");
  grid->LoadFromFile();
  EXPECT_EQ(messages.Requests.back().Text,
            "Unable to load \"furlongs\" values into Elevation column:\r\r"
            "Unknown data units: furlongs");
  fileDialogs.Answer = folder.filePath("missing.csv").toStdString();
  grid->LoadFromFile();
  // The missing file adds the third message. The cancelled dialog after it adds none.
  EXPECT_EQ(messages.Requests.size(), 3u);
  EXPECT_EQ(Column(1), std::vector<std::string>{"100"});
  fileDialogs.Answer.clear();
  grid->LoadFromFile();  // cancelled
  EXPECT_EQ(messages.Requests.size(), 3u);
}

// Builds the text of a table file: the heading line, then count lines that hold the row number in
// both columns, starting at 0.
std::string Rows(int count, const std::string& heading) {
  std::ostringstream text;
  text << heading << "\r\n";
  for (int i = 0; i < count; ++i) text << i << "," << i << "\r\n";
  return text.str();
}

TEST_F(Input3Test, ALockedFileLoadsWithoutAsking) {
  // A third heading field of LOCKED marks the file. The same 120 rows without it would stop to ask
  // at 50 and at 100.
  fileDialogs.Answer = WriteFile("locked.csv", Rows(120, "Elevation,Flow,LOCKED"));
  grid->LoadFromFile();
  EXPECT_TRUE(grid->LoadLocked);
  EXPECT_TRUE(messages.Requests.empty());
  EXPECT_EQ(grid->UsedRowCount(), 120);
  EXPECT_EQ(grid->CurrentDataRow(), 119) << "the cursor follows the loading";
}

TEST_F(Input3Test, ALockedFileStopsAtTheRowLimit) {
  grid->MaxFileRows = 60;
  // The mark is accepted in lower case too. 75 rows exceed the limit of 60, so loading stops there
  // with a notice instead of a question.
  fileDialogs.Answer = WriteFile("huge.csv", Rows(75, "Elevation,Flow,locked"));
  grid->LoadFromFile();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Only the first 60 rows of the file were loaded."});
  EXPECT_EQ(grid->UsedRowCount(), 60);
  // A load cut short by the limit still counts as done, so the file name is remembered.
  EXPECT_EQ(grid->LastFileName, fileDialogs.Answer);
}

TEST_F(Input3Test, ALongFileAsksEveryFiftyRows) {
  fileDialogs.Answer = WriteFile("long.csv", Rows(120, "Elevation,Flow"));
  // Answers are queued ahead and used up in order, one for the question at 50 rows and one for
  // that at 100.
  messages.Answer(mrOk);
  messages.Answer(mrOk);
  grid->LoadFromFile();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"50 Rows loaded.\r\rContinue loading?",
                                                      "100 Rows loaded.\r\rContinue loading?"}));
  EXPECT_EQ(messages.Requests[0].Buttons, mbOK | mbCancel);
  EXPECT_EQ(grid->UsedRowCount(), 120);

  messages.Requests.clear();
  // Cancelling at the first question ends the load but does not undo it: the earlier 120 rows are
  // gone and the first 50 of this load remain.
  messages.Answer(mrCancel);
  grid->LoadFromFile();
  EXPECT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(grid->UsedRowCount(), 50) << "the rows loaded so far stay";
}

TEST_F(Input3Test, SaveDropsBlankRowsAndLoadsBackTheSameCells) {
  // The second row is blank in both columns. "101,5" has its comma in the wrong place for a
  // thousands separator, so it stays a text.
  Fill({{"100.00", "1"}, {"", ""}, {"101,5", "has \"quotes\", and a comma"}});
  grid->SetCellText(1, 3, "102");
  fileDialogs.Answer = folder.filePath("Saved.csv").toStdString();
  grid->SaveToFile();
  EXPECT_EQ(fileDialogs.Requests.back().Title, "Save table to file:");
  // The dialog's title serves as the proposed name, with the colon and the question mark each
  // replaced by a blank. That gives two blanks in the middle and one at the end.
  EXPECT_EQ(fileDialogs.Requests.back().FileName, "Stage  Storage ");
  EXPECT_EQ(fileDialogs.Requests.back().DefaultExt, "csv");
  // Saving removes the blank row from the grid itself, not just from the file.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100.00", "101,5", "102"})) << "blank row gone";
  // Only fields with a comma, a quote or a line break are quoted, and inner quotes are doubled.
  // The headings carry their unit after a line feed, in the form that loading accepts.
  EXPECT_EQ(ReadFileToString(fileDialogs.Answer),
            "\"Elevation\n(feet)\",\"Flow\n(cfs)\"\r\n"
            "100.00,1\r\n"
            "\"101,5\",\"has \"\"quotes\"\", and a comma\"\r\n"
            "102,\r\n");

  const std::vector<std::string> elevations = Column(1);
  const std::vector<std::string> flows = Column(2);
  // Emptied first, so that what is read afterwards can only have come from the file.
  grid->ClearTable();
  grid->LoadFromFile();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"100.00", "101,5", "102.00"}))
      << "loaded values are shown in the column's format";
  EXPECT_FALSE(grid->IsCellValid(1, 1)) << "a misplaced thousands separator stays red";
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1.00", "has \"quotes\", and a comma", ""}));
}

TEST_F(Input3Test, ASaveThatCannotBeWrittenIsShown) {
  Fill({{"100", "1"}});
  // The folder does not exist, so the file cannot be created. The failure has to end in a single
  // message that names the file, not in an exception leaving SaveToFile.
  fileDialogs.Answer = folder.filePath("no such folder/Saved.csv").toStdString();
  grid->SaveToFile();
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_NE(messages.Requests[0].Text.find("Saved.csv"), std::string::npos);
}

TEST_F(Input3Test, AsTableDataHoldsTheUsedRowsAsText) {
  grid->Prepare();
  grid->Grid->SetCell(0, 0, "Stage");
  Fill({{"100", "1"}, {"101", "2"}});
  grid->Grid->SetCell(0, 1, "1");
  grid->Grid->SetCell(0, 2, "2");
  // The caller owns the table. Its job name and caption both come from the object name given in
  // the fixture.
  const std::unique_ptr<TTableData> table = grid->AsTableData();
  EXPECT_EQ(table->JobName, "StageGrid");
  EXPECT_EQ(table->Caption, "StageGrid");
  EXPECT_EQ(table->RowTitle, "   Stage");
  // The row texts come from the label column, which also stays in the table as column 0; that is
  // why there are three columns.
  EXPECT_EQ(table->RowTexts, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(table->ColumnCount(), 3);
  EXPECT_FALSE(table->IsEmpty());
  EXPECT_EQ(table->Column(1).Title, "Elevation (feet)");
  EXPECT_EQ(table->Column(1).Texts, (std::vector<std::string>{"100", "101"}));
  // Numbers are handed over as the texts the cells show, so the column is not a numeric one.
  EXPECT_FALSE(table->Column(2).IsNumeric());
  // The grid has three data rows, but only the two that are filled are passed on.
  EXPECT_EQ(table->GetRowRange().Count, 2);
}

}  // namespace
