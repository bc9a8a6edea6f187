// Every table of the program whose columns hold quantities, reached from the main window on a
// project from disk: its headings name each column's unit, and a value typed in a cell comes
// back from the project in calculation units. The projects carry input units of their own
// (inches, acres, square inches, cubic feet a minute), so that every column converts and a
// column bound to no unit, or to the wrong one, shows.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "NodeEditDriver.h"
#include "editors/ChamberEdit.h"
#include "editors/ChamberPick.h"
#include "editors/DevEdit.h"
#include "editors/DevRatingEdit.h"
#include "editors/DevTableWeirEdit.h"
#include "editors/HydroFrame.h"
#include "editors/LinkEdit.h"
#include "editors/PondEdit.h"
#include "editors/ReachEdit.h"
#include "editors/SubcatEdit.h"
#include "project/Hydro.h"
#include "project/Uunits.h"
#include "routing/Chambers.h"
#include "routing/DevPump.h"
#include "routing/DevSpecial.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/Link.h"
#include "runoff/RainEvent.h"
#include "runoff/Subcat.h"
#include "shell/CalcSet.h"
#include "shell/EventView.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/StringGrid.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"

namespace {

namespace fs = std::filesystem;

// Input units a user may choose, each a whole number of calculation units or of their parts, so
// that a typed value converts exactly.
constexpr const char* CustomInputUnits[] = {
    "FileUnits=English",
    "UseFor=Input",
    "Elev=           99999.99     -99999.99  in     inches               12       Length    Elevation",
    "Head=           99999.99     0          in     inches               12       Length    Head",
    "ElevPlus=       99999.99     0          in     inches               12       Length    Elevation difference",
    "FlowDepth=      99999.99     0          in     inches               12       Length    Flow depth",
    "BotWidth=       99999.99     0          in     inches               12       Length    Opening and bottom width",
    "Perim0=         99999.99     0          in     inches               12       Length    Wetted perimeter",
    "AreaSmall=      99999.999    0          ac     acres                1/43560  Area      Area",
    "EndArea0=       9999999.0    0          si     square-inches        144      Area      Flow area",
    "ReachFlow=      9999999.00   0          cfm    cubic-feet/minute    60       Flow      Channel capacity",
    "LinkFlow=       9999999.00   0          cfm    cubic-feet/minute    60       Flow      Link flow",
    "SpecFlow=       9999999.00   0          cfm    cubic-feet/minute    60       Flow      Specified flow",
    "PumpFlow=       9999999.00   0          cfm    cubic-feet/minute    60       Flow      Pump flow",
    "PumpHead=       99999.99     0          in     inches               12       Length    Pump head",
};

struct TCell {
  int Column;
  int Row;
  const char* Text;
};

class GridUnitsMainTest;
// Opens the dialog that holds the table from the main window and hands the table on; every
// dialog on the way is then confirmed with OK.
using TOpenTable = std::function<void(GridUnitsMainTest&, TProject&, const std::function<void(TInput3Frame&)>&)>;

struct TGridCase {
  const char* Name;
  const char* Fixture;   // under tests/fixtures
  TOpenTable Open;
  std::vector<TCell> Typed;
  std::vector<std::string> Headings;  // of the typed columns, units row included
  std::function<double(TProject&)> ReadBack;
  double Expected;  // calculation units, worked by hand from the typed text
};

class GridUnitsMainTest : public MainFormTest {
public:
  using MainFormTest::Form;

  // The fixture copied with the input units above in its header, and opened.
  TProject& OpenWithCustomUnits(const std::string& fixture) {
    std::ifstream in(std::string(PLUVEXIS_FIXTURES) + "/" + fixture, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string units = "[UNITS]" + lineEnd;
    for (const char* line : CustomInputUnits) units += line + lineEnd;
    text.insert(text.find(lineEnd + "[", 1) + lineEnd.size(), units + lineEnd);
    const std::string file = Folder + fs::path(fixture).filename().string();
    std::ofstream(file, std::ios::binary) << text;
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << fixture << " " << testing::PrintToString(MessageTexts());
    Messages.Requests.clear();
    return *project;
  }

  template <class TEditor>
  void EditNode(TProject& project, const char* number, std::function<void(TEditor&)> action) {
    EditNodeFromMain<TEditor>(Form(), project, number, std::move(action));
  }

};

// Types the text into the cell as the user does: the cursor on the cell, the keys (the first
// opens the cell's editor over the old text), then Enter.
void TypeIntoCell(TInput3Frame& table, const TCell& cell) {
  // The page that holds the table is brought up, as the user clicks its tab.
  for (QWidget* page = &table; page->parentWidget() != nullptr; page = page->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
      if (tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
  QWidget* window = table.window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  table.SetFocus();
  table.SetCurrentDataRow(cell.Row);
  table.SetCol(cell.Column);
  for (const char* key = cell.Text; *key != '\0'; ++key) QTest::keyClick(QApplication::focusWidget(), *key);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The column's heading as the grid shows it, its lines joined by a blank.
std::string Heading(const TInput3Frame& table, int column) {
  return table.Grid->model()->headerData(column - 1, Qt::Horizontal).toString().replace('\n', ' ').toStdString();
}

// The device dialog of the outlet row of pond 1P, its table handed on.
template <class TDialog>
TOpenTable DeviceTable(int row, TInput3Frame* TDialog::*table) {
  return [row, table](GridUnitsMainTest& test, TProject& project, const std::function<void(TInput3Frame&)>& edit) {
    test.EditNode<TPondEditForm>(project, "1P", [&](TPondEditForm& pond) {
      WhenModal<TDialog>([&](TDialog& device) {
        edit(*(device.*table));
        QTest::mouseClick(device.btnOK, Qt::LeftButton);
      });
      DoubleClickRow(pond.OutletTable, row);
      QTest::mouseClick(pond.btnOK, Qt::LeftButton);
    });
  };
}

// The reach editor's table of the reach.
TOpenTable ReachTable(const char* number, TInput3Frame* TReachEditForm::*table) {
  return [number, table](GridUnitsMainTest& test, TProject& project, const std::function<void(TInput3Frame&)>& edit) {
    test.EditNode<TReachEditForm>(project, number, [&](TReachEditForm& reach) {
      edit(*(reach.*table));
      QTest::mouseClick(reach.btnOK, Qt::LeftButton);
    });
  };
}

template <class TDevice>
const TDevice& Device(TProject& project, int index) {
  return *static_cast<const TDevice*>(static_cast<TPond*>(project.FindNode("1P"))->GetDevice(index));
}

const TReach& Reach(TProject& project, const char* number) { return *static_cast<TReach*>(project.FindNode(number)); }

constexpr int CustomStorageRow = 4;  // of pond 1P in Ponds.pxp

constexpr double InchesPerFoot = 12;
constexpr double SquareFeetPerAcre = 43560;
constexpr double SquareInchesPerSquareFoot = 144;
constexpr double SecondsPerMinute = 60;
constexpr double SecondsPerHour = 3600;

const TGridCase Cases[] = {
    {"rainfall event depth", "ui/shell/CalcSet.pxp",
     [](GridUnitsMainTest& test, TProject&, const std::function<void(TInput3Frame&)>& edit) {
       WhenModal<TCalcSetForm>([&](TCalcSetForm& settings) {
         WhenModal<TEventViewForm>([&](TEventViewForm& table) {
           KeepPicture(table, "rainfall-event-table-units.png");
           edit(*table.EventTable);
           QTest::mouseClick(table.btnOK, Qt::LeftButton);
         });
         QTest::mouseClick(settings.ViewEvents, Qt::LeftButton);
         QTest::mouseClick(settings.btnOK, Qt::LeftButton);
       });
       test.Form().UpdateEnabling();
       test.Form().ActionSetCalc->trigger();
     },
     {{TEventViewForm::colDepth, 0, "4"}},
     {"Depth (inches)"},
     [](TProject& project) { return project.RainEvents.FindByName("2-yr")->StormDepth; },
     4 / InchesPerFoot},
    {"rainfall event duration", "ui/shell/CalcSet.pxp", nullptr,  // opened as the case above
     {{TEventViewForm::colMode, 0, "Scale"}, {TEventViewForm::colDuration, 0, "12"}},
     {"Mode", "Duration (hours)"},
     [](TProject& project) { return project.RainEvents.FindByName("2-yr")->StormDuration; },
     12 * SecondsPerHour},
    {"sub-area", "ui/SubcatEdit.pxp",
     [](GridUnitsMainTest& test, TProject& project, const std::function<void(TInput3Frame&)>& edit) {
       test.EditNode<TSubcatEditForm>(project, "1S", [&](TSubcatEditForm& editor) {
         editor.SetActiveTab(editor.AreaTab);
         edit(*editor.AreaTable);
         QTest::mouseClick(editor.btnOK, Qt::LeftButton);
       });
     },
     {{TSubcatEditForm::AreaColumn, 0, "2.5"}},
     {"Area (acres)"},
     [](TProject& project) { return static_cast<TSubcat*>(project.FindNode("1S"))->GetSubArea(0).Area; },
     2.5 * SquareFeetPerAcre},
    {"reach stage depth", "routing/EveryReach.pxp", ReachTable("5R", &TReachEditForm::StageTable),
     {{1, 1, "18"}}, {"Depth (inches)"},
     [](TProject& project) { return Reach(project, "5R").GetStage(1).Depth; }, 18 / InchesPerFoot},
    {"reach stage end area", "routing/EveryReach.pxp", ReachTable("5R", &TReachEditForm::StageTable),
     {{2, 1, "2160"}}, {"End-Area (square-inches)"},
     [](TProject& project) { return Reach(project, "5R").GetStage(1).Area; }, 2160 / SquareInchesPerSquareFoot},
    {"reach stage discharge", "routing/EveryReach.pxp", ReachTable("5R", &TReachEditForm::StageTable),
     {{3, 1, "1200"}}, {"Discharge (cubic-feet/minute)"},
     [](TProject& project) { return Reach(project, "5R").GetStage(1).Disch; }, 1200 / SecondsPerMinute},
    {"reach stage perimeter", "routing/EveryReach.pxp", ReachTable("6R", &TReachEditForm::StageTable),
     {{3, 1, "120"}}, {"Perimeter (inches)"},
     [](TProject& project) { return Reach(project, "6R").GetStage(1).Perim; }, 120 / InchesPerFoot},
    {"reach section offset", "routing/EveryReach.pxp", ReachTable("7R", &TReachEditForm::SegTable),
     {{1, 1, "96"}}, {"Offset (inches)"},
     [](TProject& project) { return Reach(project, "7R").GetSegment(1).Dist; }, 96 / InchesPerFoot},
    {"reach section elevation", "routing/EveryReach.pxp", ReachTable("7R", &TReachEditForm::SegTable),
     {{2, 1, "18"}}, {"Elev (inches)"},
     [](TProject& project) { return Reach(project, "7R").GetSegment(1).Elev; }, 18 / InchesPerFoot},
    {"broad-crested weir head", "ui/AllOutlets.pxp", DeviceTable(1, &TDevBCRWeditForm::CTable),
     {{1, 0, "6"}}, {"Head (inches)"},
     [](TProject& project) { return Device<TDevBCRWeir>(project, 1).GetStage(0).Head; }, 6 / InchesPerFoot},
    {"custom weir width", "ui/AllOutlets.pxp", DeviceTable(3, &TDevWeirEditForm::DTable),
     {{1, 1, "18"}, {2, 1, "30"}}, {"Head (inches)", "Width (inches)"},
     [](TProject& project) { return Device<TDevCustWeir>(project, 3).GetStage(1).Width; }, 30 / InchesPerFoot},
    {"asymmetrical weir station", "ui/AllOutlets.pxp", DeviceTable(4, &TDevAsymEditForm::StationTable),
     // Measured from the invert: the lowest station stays at it, as the dialog asks.
     {{1, 2, "192"}, {2, 2, "9"}}, {"Offset (inches)", "Height (inches)"},
     [](TProject& project) { return Device<TDevAsymWeir>(project, 4).GetStation(2).Elev; }, 9 / InchesPerFoot},
    {"pump curve flow", "ui/AllOutlets.pxp", DeviceTable(10, &TDevPumpEditForm::DTable),
     {{1, 1, "90"}}, {"Flow (cubic-feet/minute)"},
     [](TProject& project) { return Device<TDevPump>(project, 10).GetStage(1).Flow; }, 90 / SecondsPerMinute},
    {"pump curve head", "ui/AllOutlets.pxp", DeviceTable(10, &TDevPumpEditForm::DTable),
     {{2, 1, "180"}}, {"Head (inches)"},
     [](TProject& project) { return Device<TDevPump>(project, 10).GetStage(1).Head; }, 180 / InchesPerFoot},
    {"rating table flow", "ui/AllOutlets.pxp", DeviceTable(14, &TDevSpecEditForm::DTable),
     {{1, 1, "9"}, {2, 1, "120"}}, {"Head (inches)", "Q (cubic-feet/minute)"},
     [](TProject& project) { return Device<TDevSpecial>(project, 14).GetStage(1).Flow; }, 120 / SecondsPerMinute},
    {"manual hydrograph flow", "ui/links/LinkEdit.pxp",
     [](GridUnitsMainTest& test, TProject& project, const std::function<void(TInput3Frame&)>& edit) {
       test.EditNode<TLinkEditForm>(project, "4L", [&](TLinkEditForm& link) {
         link.SetActiveTab(link.ManualTab);
         edit(*link.ManFlow->Table);
         QTest::mouseClick(link.btnOK, Qt::LeftButton);
       });
     },
     {{1, 1, "240"}}, {"Flow (cubic-feet/minute)"},
     [](TProject& project) {
       return static_cast<TLink*>(project.FindNode("4L"))->CurrentManualHydrograph()->GetValue(1);
     },
     240 / SecondsPerMinute},
    {"custom storage area", "ui/Ponds.pxp",
     [](GridUnitsMainTest& test, TProject& project, const std::function<void(TInput3Frame&)>& edit) {
       test.EditNode<TPondEditForm>(project, "1P", [&](TPondEditForm& pond) {
         pond.SetActiveTab(pond.StorageTab);
         WhenModal<TChamberCustomForm>([&](TChamberCustomForm& storage) {
           edit(*storage.StoreTable);
           QTest::mouseClick(storage.btnOK, Qt::LeftButton);
         });
         DoubleClickRow(pond.StorageTable, CustomStorageRow);
         QTest::mouseClick(pond.btnOK, Qt::LeftButton);
       });
     },
     {{1, 1, "1224"}, {2, 1, "2.5"}},
     {"Elevation (inches)", "Surface-Area (acres)"},
     [](TProject& project) {
       const auto* pond = static_cast<TPond*>(project.FindNode("1P"));
       return static_cast<TChamberCustom*>(pond->GetStorage(CustomStorageRow))->GetStage(1).Area;
     },
     2.5 * SquareFeetPerAcre},
};

TEST_F(GridUnitsMainTest, AValueTypedInAnyTableComesBackInCalculationUnits) {
  TOpenTable open;
  for (const TGridCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    if (c.Open) open = c.Open;
    // Each case on a fresh copy of its project.
    Form().CloseAllProjects(true);
    TProject& project = OpenWithCustomUnits(c.Fixture);
    std::vector<std::string> headings;
    bool opened = false;
    open(*this, project, [&](TInput3Frame& table) {
      opened = true;
      std::vector<int> columns;
      for (const TCell& cell : c.Typed) {
        if (std::find(columns.begin(), columns.end(), cell.Column) == columns.end()) {
          columns.push_back(cell.Column);
          headings.push_back(Heading(table, cell.Column));
        }
        TypeIntoCell(table, cell);
      }
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(headings, c.Headings);
    // Half the last digit a cell shows is as near as a typed value can come back; each value
    // here is exact in its unit.
    EXPECT_NEAR(c.ReadBack(project), c.Expected, 1e-9 * std::max(1.0, std::abs(c.Expected)));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  }
}

// The pond editor's own tables list each storage element and outlet with its invert, which the
// user reads against the elevations typed in the element's dialog: the heading names the input
// unit and every row shows the element's invert in it.
struct TPondTableCase {
  const char* Name;
  const char* Fixture;
  TInput3Frame* TPondEditForm::*Table;
  TTabSheet* TPondEditForm::*Tab;
  std::function<std::vector<double>(const TPond&)> Inverts;  // calculation units
};

const TPondTableCase PondTableCases[] = {
    {"pond storage inverts", "ui/Ponds.pxp", &TPondEditForm::StorageTable, &TPondEditForm::StorageTab,
     [](const TPond& pond) {
       std::vector<double> inverts;
       for (int i = 0; i < pond.StorageCount(); ++i) inverts.push_back(pond.GetStorage(i)->Invert());
       return inverts;
     }},
    {"pond outlet inverts", "ui/AllOutlets.pxp", &TPondEditForm::OutletTable, &TPondEditForm::OutletTab,
     [](const TPond& pond) {
       std::vector<double> inverts;
       for (int i = 0; i < pond.DeviceCount(); ++i) inverts.push_back(pond.GetDevice(i)->InletInvert());
       return inverts;
     }},
};

TEST_F(GridUnitsMainTest, ThePondTablesShowInvertsInInputUnits) {
  constexpr int InvertColumn = 1;
  for (const TPondTableCase& c : PondTableCases) {
    SCOPED_TRACE(c.Name);
    Form().CloseAllProjects(true);
    TProject& project = OpenWithCustomUnits(c.Fixture);
    const std::vector<double> inverts = c.Inverts(*static_cast<TPond*>(project.FindNode("1P")));
    ASSERT_FALSE(inverts.empty());
    // Feet and inches differ in every row where the invert is not zero.
    ASSERT_TRUE(std::any_of(inverts.begin(), inverts.end(), [](double x) { return x != 0; }));
    bool opened = false;
    EditNode<TPondEditForm>(project, "1P", [&](TPondEditForm& pond) {
      opened = true;
      pond.SetActiveTab(pond.*c.Tab);
      TInput3Frame& table = *(pond.*c.Table);
      EXPECT_EQ(Heading(table, InvertColumn), "Invert (inches)");
      for (std::size_t row = 0; row < inverts.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::string shown = table.GetCellText(InvertColumn, static_cast<int>(row));
        shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());  // thousands
        ASSERT_FALSE(shown.empty());
        // Within half the last of the two decimals the column shows.
        EXPECT_NEAR(std::stod(shown), inverts[row] * InchesPerFoot, 0.005 + 1e-9);
      }
      QTest::mouseClick(pond.btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  }
}

}  // namespace
