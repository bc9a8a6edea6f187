// What a routing node prints of its storage, held to its own series and books: the report's
// storage lines, the all-nodes table's storage columns and the hydrograph table's storage and
// detained columns, from projects opened from disk and calculated as a user calculates them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PrintedRowHelpers.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"
#include "routing/Reach.h"

namespace {

namespace fs = std::filesystem;

fs::path Fixture(const std::string& name) { return fs::path(PLUVEXIS_FIXTURES) / "routing" / name; }

// The figure a printed line gives after "label=" (and a space), in calculation units; NaN when
// the line does not say it.
double Printed(const std::string& line, const std::string& label, const TUnit& unit) {
  std::size_t at = line.find(label + "=");
  if (at == std::string::npos) return std::nan("");
  at += label.size() + 1;
  if (at < line.size() && line[at] == ' ') ++at;
  std::string number;
  for (std::size_t i = at; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ',' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) continue;
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') break;
    number += c;
  }
  return number.empty() ? std::nan("") : StrToFloatDef(number, std::nan("")) / unit.Factor();
}

// A routing node's row of the all-nodes table, each figure by its title without its unit, in
// calculation units.
std::map<std::string, double> TableRow(TNode& node, const TUnit& volume) {
  std::map<std::string, double> row;
  for (const auto& [title, value] : PrintedRow(node))
    row[title] = StrToFloatDef(value, std::nan("")) / volume.Factor();
  return row;
}

// What an outflow series lets out together at an ordinate.
double OutflowAt(const TNode& node, int32_t k) {
  double flow = 0;
  for (int i = 0; i < OutflowCount; ++i)
    if (const THydro* outflow = node.Outflows[i].Hydro.IfMade(); outflow && k < outflow->Count())
      flow += outflow->GetValue(k);
  return flow;
}

class StorageBooksTest : public ::testing::Test {
protected:
  StorageBooksTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    ResetShellServices();
  }
  ~StorageBooksTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // A copy of a fixture in the test's own folder, opened with the methods given and run.
  bool Run(TProject& project, const std::string& fixture, TReachMethod method,
           TPondMethod pondMethod = TPondMethod::StorInd, double step = 0) {
    const std::string file = Folder.Path + fs::path(fixture).filename().string();
    fs::copy_file(Fixture(fixture), file, fs::copy_options::overwrite_existing);
    Dialogs.Requests.clear();
    if (!project.OpenProject(file, false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return false;
    }
    project.ReachMethod = method;
    project.PondMethod = pondMethod;
    if (step > 0) project.TimeInc = step;
    if (project.CalculateAll()) return true;
    ADD_FAILURE() << "not calculated: " << LastError();
    return false;
  }

  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

// The report's books line, its peak storage and the all-nodes table's storage columns print what
// the node's own series hold: the start half a step before the first ordinate (the first
// ordinate less the half step of its flows), or at it for a pond standing there at its start
// level, the end half a step after the last, the peak the most of the series, the start and the
// end.
TEST_F(StorageBooksTest, PrintedStorageIsTheSeriesOwn) {
  struct TCase {
    const char* Name;
    const char* Fixture;
    const char* Node;
    TReachMethod Method;
    TPondMethod PondMethod = TPondMethod::StorInd;
  };
  const TCase cases[] = {
      {"a pond started above its floor", "balance/PondsStartedFull.pxp", "1P", TReachMethod::StorInd},
      {"a pond started above its floor, stepped", "balance/PondsStartedFull.pxp", "1P",
       TReachMethod::DynStorInd, TPondMethod::DynStorInd},
      {"a pond still filling as the run ends", "balance/ending-mid-flow/EndsMidStorm.pxp", "2P",
       TReachMethod::StorInd},
      {"a pond still filling as the run ends, stepped", "balance/ending-mid-flow/EndsMidStorm.pxp",
       "2P", TReachMethod::SimRoute, TPondMethod::SimRoute},
      {"a creek carrying a base flow", "balance/ending-mid-flow/CreekBaseFlowMidStorm.pxp", "1R",
       TReachMethod::StorInd},
      {"a translated creek carrying a base flow", "balance/ending-mid-flow/CreekBaseFlowMidStorm.pxp",
       "1R", TReachMethod::StorIndTrans},
      {"a full pipe", "SurchargedPipe400ft.pxp", "1R", TReachMethod::StorInd},
  };
  int moved = 0;  // cases whose books end holding other than they started
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    if (!Run(project, c.Fixture, c.Method, c.PondMethod)) continue;
    TNode* node = project.FindNode(c.Node);
    ASSERT_NE(node, nullptr);
    const TUnit& volume = project.VolumeUnit();
    const double rounding = volume.HalfResolution() * (1 + 1e-9);
    const THydro& storage = *node->Storage;
    const THydro& inflow = *node->Inflow;
    const int32_t last = storage.Count() - 1;
    ASSERT_GT(last, 0);
    const double dt = storage.Dt();
    // A pond standing at its start level at the first ordinate starts its books there, and so
    // does every node under Sim-Route, which takes each inflow in a step late and holds it over
    // the whole step after the last ordinate.
    const auto* pond = dynamic_cast<const TPond*>(node);
    const bool simRoute = node->UsesSimRoute();
    const double start = (pond && pond->StandsAtStart()) || simRoute
                             ? storage.GetValue(0)
                             : storage.GetValue(0) - (inflow.GetValue(0) - OutflowAt(*node, 0)) * dt / 2;
    const double end = storage.GetValue(last) +
                       (inflow.GetValue(last) - OutflowAt(*node, last)) * (simRoute ? dt : dt / 2);
    double highest = 0;
    for (int32_t k = 0; k <= last; ++k) highest = std::max(highest, storage.GetValue(k));
    if (std::abs(end - start) > 10 * rounding) ++moved;

    const std::string books = node->BooksLine();
    EXPECT_NEAR(Printed(books, "Storage at Start", volume), start, rounding) << books;
    EXPECT_NEAR(Printed(books, "at End", volume), end, rounding) << books;
    std::map<std::string, double> row = TableRow(*node, volume);
    EXPECT_NEAR(row["Start Storage"], start, rounding);
    EXPECT_NEAR(row["End Storage"], end, rounding);
    // The peak is the vertex of the parabola through the highest ordinate and its neighbours: at
    // least that ordinate, and not above it by more than the curve's rise over a step. Where the
    // books hold more at their start or end than at any ordinate (a pond still filling as the run
    // ends), the peak is that: never below the start or end printed beside it.
    const double most = std::max({highest, start, end});
    const std::string peakLine = node->Type == ntReach ? static_cast<TReach*>(node)->PeakStorageLine()
                                                       : node->GetListingResults();
    // The report prints a node's peak in the node's own unit.
    const TUnit& own = node->VolumeUnit();
    const double printedPeak = Printed(peakLine, node->Type == ntReach ? "Peak Storage" : "Storage", own);
    const struct {
      double Peak, Rounding;
    } peaks[] = {{printedPeak, own.HalfResolution() * (1 + 1e-9)}, {row["Peak Storage"], rounding}};
    for (const auto& peak : peaks) {
      EXPECT_GE(peak.Peak, most - peak.Rounding) << peakLine << "\n" << books;
      EXPECT_LE(peak.Peak, most * 1.01 + peak.Rounding) << peakLine;
    }
  }
  // The water the books hold moves: a plant that prints one figure for the other shows.
  EXPECT_GE(moved, 3);
}

// A pond still filling as the run ends holds more where its books end than at any ordinate: it
// prints that as its peak, at that time, never a Peak Storage below the End Storage beside it (the
// example cut at 12.25 h, where 4P still rises). One that stands level at its peak as the run ends,
// within what the elevation unit prints, keeps the time it first stood there (EveryOutlet's pond,
// which peaks at 4.67 h and then stands within a thousandth of a foot of it for more than an hour).
TEST_F(StorageBooksTest, APondStillFillingAsTheRunEndsPrintsItsPeakThere) {
  struct TCase {
    const char* Name;
    fs::path File;
    const char* Node;
    double SpanEnd;      // s; 0 as saved
    double PeakTime;     // hrs printed; 0 at the run's end (the last ordinate or the books' end)
  };
  const fs::path example = fs::path(PLUVEXIS_DATA) / ".." / "examples" / "Example.pxp";
  const TCase cases[] = {
      {"the example cut at 12.25 h", example, "4P", 12.25 * 3600, 0},
      {"a pond filling as its storm goes on", Fixture("balance/ending-mid-flow/EndsMidStorm.pxp"),
       "2P", 0, 0},
      {"a pond standing level at its peak", Fixture("EveryOutlet.pxp"), "1P", 0, 4.67},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Folder.Path + c.File.filename().string();
    fs::copy_file(c.File, file, fs::copy_options::overwrite_existing);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false)) << LastError();
    if (c.SpanEnd > 0) project.TimeSpanEnd = c.SpanEnd;
    ASSERT_TRUE(project.CalculateAll()) << LastError();
    TNode* node = project.FindNode(c.Node);
    ASSERT_NE(node, nullptr);
    std::map<std::string, std::string> printed = PrintedRow(*node);
    EXPECT_GE(StrToFloatDef(printed["Peak Storage"], 0), StrToFloatDef(printed["End Storage"], 0))
        << printed["Peak Storage"] << " against " << printed["End Storage"];
    const std::string listed = node->GetListingResults();
    EXPECT_GE(Printed(listed, "Storage", node->VolumeUnit()),
              node->EndStorage() - node->VolumeUnit().HalfResolution() * (1 + 1e-9))
        << listed;
    EXPECT_GE(node->PeakStorage(), node->EndStorage());
    const THydro& elevation = *node->Elevation;
    const double last = elevation.TimeAt(elevation.Count() - 1) / 3600;
    const double booksEnd = last + elevation.Dt() / 2 / 3600;
    const double time = StrToFloatDef(printed["Peak Elevation Time"], 0);
    if (c.PeakTime > 0) {
      EXPECT_NEAR(time, c.PeakTime, 0.005) << printed["Peak Elevation Time"];
    } else {
      EXPECT_GE(time, last - 0.005) << printed["Peak Elevation Time"];
      EXPECT_LE(time, booksEnd + 0.005) << printed["Peak Elevation Time"];
    }
  }
}

// Ten ponds of 50 by 50 ft, each behind an outlet of its own kind with its crest at 104 ft, are
// started at 105 ft with nothing flowing in, the span starting at 5 h: each holds 12,500 cu ft,
// 2,500 of them above its outlet. Whatever the method and the step (up to an hour, where its outlet
// would let out at its start level far more than it holds above it), each prints its start there,
// where it stands at the span's start, no peak above that level or before that time, and lets
// out no more than it held above its outlet; its books close.
TEST_F(StorageBooksTest, APondStartedOverItsOutletStartsWhereItStandsAndLetsOutWhatItHolds) {
  constexpr double Area = 2500;     // sq ft
  constexpr double Bottom = 100;    // ft
  constexpr double Crest = 104;     // ft
  constexpr double Start = 105;     // ft
  constexpr double SpanStart = 5;   // hrs
  const double held = Area * (Start - Bottom);
  const double aboveOutlet = Area * (Start - Crest);
  int drained = 0;  // ponds that let out most of what they held above their outlet
  for (const TPondMethod method : {TPondMethod::StorInd, TPondMethod::DynStorInd, TPondMethod::SimRoute})
    for (const double step : {60.0, 180.0, 300.0, 420.0, 1260.0, 3600.0}) {
      SCOPED_TRACE(PondMethodToStr(method) + " every " + FloatToStrG(step) + " s");
      TProject project;
      const TReachMethod reaches = method == TPondMethod::StorInd      ? TReachMethod::StorInd
                                   : method == TPondMethod::DynStorInd ? TReachMethod::DynStorInd
                                                                       : TReachMethod::SimRoute;
      if (!Run(project, "StartedOverTheCrest.pxp", reaches, method, step)) continue;
      const TUnit& volume = project.VolumeUnit();
      const double rounding = volume.HalfResolution() * (1 + 1e-9);
      ASSERT_EQ(project.Nodes.Count(), 10);
      for (TNode* node : project.Nodes) {
        SCOPED_TRACE(node->GetLabelWithName());
        std::map<std::string, std::string> printed = PrintedRow(*node);
        std::map<std::string, double> row = TableRow(*node, volume);
        // The books start where the pond stands at the span's start.
        EXPECT_NEAR(node->StartStorage(), held, 1e-9 * held);
        EXPECT_NEAR(row["Start Storage"], held, rounding);
        EXPECT_EQ(printed["Peak Elevation"], "105.00");
        EXPECT_GE(StrToFloatDef(printed["Peak Elevation Time"], 0), SpanStart) << printed["Peak Elevation Time"];
        EXPECT_LE(node->PrintedPeakElevation().Value, Start + 1e-9);
        EXPECT_NEAR(node->Elevation->GetValue(0), Start, 1e-9);
        EXPECT_NE(node->GetListingResults().find("Peak Elev=105.00'"), std::string::npos)
            << node->GetListingResults();
        // What it let out it held above its outlet, and what it holds at the end is the rest.
        const double released = node->OutflowTotal->GetVolume().Value;
        EXPECT_LE(released, aboveOutlet * (1 + 1e-9));
        EXPECT_LE(row["Outflow Total Volume"], aboveOutlet + rounding);
        // Its books close on what it printed as its start, at every step.
        EXPECT_NEAR(node->StartStorage() - released, node->EndStorage(), 1e-9 * held) << "books";
        EXPECT_NEAR(node->EndStorage(), held - released, 1e-9 * held);
        EXPECT_GE(node->EndStorage(), held - aboveOutlet - 1e-9 * held);
        EXPECT_NEAR(row["Start Storage"] - row["Outflow Total Volume"], row["End Storage"],
                    3 * volume.Resolution());
        if (released > 0.9 * aboveOutlet) ++drained;
      }
    }
  EXPECT_GT(drained, 90) << "most ponds drain to their outlets within the span";
}

// A pond started a foot over its orifice, its base flow set to what the orifice lets out there, is
// fed exactly what it releases: under every method and step it stands at its start level from the
// span's start to its end, letting out its base flow, and its books start and end on the storage
// it holds there, its peak at the span's start.
TEST_F(StorageBooksTest, APondFedWhatItReleasesStandsAtItsStart) {
  constexpr double Start = 101;    // ft
  constexpr double Held = 2500;    // cu ft: 50 by 50 ft, a foot deep
  for (const TPondMethod method : {TPondMethod::StorInd, TPondMethod::DynStorInd, TPondMethod::SimRoute})
    for (const double step : {60.0, 300.0, 3600.0}) {
      SCOPED_TRACE(PondMethodToStr(method) + " every " + FloatToStrG(step) + " s");
      TProject project;
      const TReachMethod reaches = method == TPondMethod::StorInd      ? TReachMethod::StorInd
                                   : method == TPondMethod::DynStorInd ? TReachMethod::DynStorInd
                                                                       : TReachMethod::SimRoute;
      if (!Run(project, "FedWhatItReleases.pxp", reaches, method, step)) continue;
      TNode* node = project.FindNode("1P");
      ASSERT_NE(node, nullptr);
      const double base = node->Inflow->GetValue(0);
      ASSERT_GT(base, 0.8) << "its base flow is what the orifice lets out a foot deep";
      const THydro& elevation = *node->Elevation;
      const THydro& outflow = *node->OutflowTotal;
      ASSERT_GT(elevation.Count(), 5);
      // Sim-Route reads the outflow between the rows of its routing table, which at an hour's
      // step stand it a ten-thousandth of a foot off; storage indication stands it to rounding.
      const double level = method == TPondMethod::SimRoute ? 1e-3 : 1e-9;  // ft
      const double flow = method == TPondMethod::SimRoute ? 1e-4 * base : 1e-9 * base;
      for (int32_t k = 0; k < elevation.Count(); ++k) {
        ASSERT_NEAR(elevation.GetValue(k), Start, level) << "at ordinate " << k;
        ASSERT_NEAR(outflow.GetValue(k), base, flow) << "at ordinate " << k;
      }
      EXPECT_NEAR(node->StartStorage(), Held, 1e-9 * Held);
      EXPECT_NEAR(node->EndStorage(), Held, Held * level);
      EXPECT_NEAR(outflow.GetVolume().Value + node->EndStorage() - node->StartStorage(),
                  node->Inflow->GetVolume().Value, 1e-9 * node->Inflow->GetVolume().Value)
          << "books";
      std::map<std::string, std::string> printed = PrintedRow(*node);
      EXPECT_EQ(printed["Peak Elevation"], "101.00");
      EXPECT_GE(StrToFloatDef(printed["Peak Elevation Time"], -1), 0) << printed["Peak Elevation Time"];
    }
}

// A pipe fed three times and more its capacity holds in its section no more than the full section
// does; what it can neither pass nor hold is detained, in a series and a figure of its own. The
// hydrograph table shows both, and at every ordinate they are what the same table's inflow less
// outflow leaves; the report and the all-nodes table name what was detained, and the books
// close on it.
TEST_F(StorageBooksTest, AFullPipeDetainsWhatItsSectionCannotHold) {
  for (const TReachMethod method : {TReachMethod::StorInd, TReachMethod::StorIndTrans}) {
    SCOPED_TRACE(ReachMethodToStr(method));
    TProject project;
    if (!Run(project, "SurchargedPipe400ft.pxp", method)) continue;
    auto* pipe = dynamic_cast<TReach*>(project.FindNode("1R"));
    ASSERT_NE(pipe, nullptr);
    const TUnit& volume = project.VolumeUnit();
    const double rounding = volume.HalfResolution() * (1 + 1e-9);
    const double full = pipe->CapacityRow.Storage;
    ASSERT_GT(pipe->PctCapacity, 300) << "the storm fills the pipe three times over";

    // The hydrograph table as exported, at full precision.
    project.Export.set(exFullPrec);
    const std::string table = project.Path + project.Name + "~Reach 1R.csv";
    fs::remove(table);
    pipe->ExportHydrographTable();
    std::string text = ReadFileToString(table);
    TStringList lines;
    for (std::size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2))
      lines.push_back(text.substr(0, end));
    ASSERT_GT(lines.size(), 2u) << table;
    TCSVHeadings headings;
    ASSERT_NO_THROW(ParseCsvHeadings(lines[0], project.CalcSystem, headings)) << lines[0];
    const int inflowColumn = FindCsvColumn(headings, "Inflow", true);
    const int storageColumn = FindCsvColumn(headings, "Storage", true);
    const int detainedColumn = FindCsvColumn(headings, "Detained", true);
    const int outflowColumn = FindCsvColumn(headings, pipe->GetOutflow(1).Name, true);
    ASSERT_GE(detainedColumn, 0) << lines[0];
    const double dt = project.TimeInc;
    double books = pipe->StartStorage(), lastIn = 0, lastOut = 0, mostHeld = 0, mostDetained = 0;
    TCSVValues values;
    for (std::size_t row = 1; row < lines.size(); ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      ParseCsvValues(lines[row], values);
      const auto cell = [&](int column) { return GetCsvNumber(values, column, headings, -1); };
      const double in = cell(inflowColumn), out = cell(outflowColumn);
      const double held = cell(storageColumn), detained = cell(detainedColumn);
      // The books at an ordinate: each step's trapezoid, from half a step before the first.
      books += row == 1 ? (in - out) * dt / 2 : (lastIn + in - lastOut - out) * dt / 2;
      lastIn = in;
      lastOut = out;
      EXPECT_LE(held, full * (1 + 1e-9)) << "the section holds no more than it does full";
      EXPECT_GE(detained, 0);
      EXPECT_NEAR(held + detained, books, 1e-9 * std::max(1.0, books));
      mostHeld = std::max(mostHeld, held);
      mostDetained = std::max(mostDetained, detained);
    }
    EXPECT_NEAR(mostHeld, full, 1e-9 * full) << "full while it detains";
    EXPECT_GT(mostDetained, 10 * full) << "most of the storm waits above the pipe";

    // The report says what the section held and what was detained; its books close on both.
    // The report's summary prints in the reach's own unit, its books in the project's.
    const TUnit& own = pipe->VolumeUnit();
    const double ownRounding = own.HalfResolution() * (1 + 1e-9);
    EXPECT_LE(Printed(pipe->PeakStorageLine(), "Peak Storage", own), full + ownRounding)
        << pipe->PeakStorageLine();
    const std::string detainedLine = pipe->DetainedLine();
    EXPECT_NEAR(Printed(detainedLine, "Peak Detained", own), pipe->MaxDetained, ownRounding) << detainedLine;
    EXPECT_NEAR(pipe->MaxDetained, std::max(mostDetained, pipe->EndDetained()), 1e-9 * mostDetained);
    EXPECT_NEAR(Printed(detainedLine, "Full Storage", own), full, ownRounding) << detainedLine;
    const std::string booksLine = pipe->BooksLine();
    const double start = Printed(booksLine, "Storage at Start", volume);
    const double end = Printed(booksLine, "at End", volume);
    const double detainedAtEnd = Printed(booksLine, "Detained at End", volume);
    EXPECT_LE(end, full + rounding) << booksLine;
    const std::map<std::string, double> row = TableRow(*pipe, volume);
    const double in = row.at("Inflow Volume"), out = row.at(pipe->GetOutflow(1).Name + " Volume");
    if (pipe->EndDetained() > rounding) {
      EXPECT_NEAR(detainedAtEnd, pipe->EndDetained(), rounding) << booksLine;
      EXPECT_NEAR(row.at("End Detained"), pipe->EndDetained(), rounding);
    }
    // Four printed figures, each within its rounding.
    EXPECT_NEAR(in - out, end - start + (std::isnan(detainedAtEnd) ? 0 : detainedAtEnd),
                5 * volume.Resolution())
        << booksLine;
    EXPECT_NEAR(row.at("End Storage") + row.at("End Detained") - row.at("Start Storage"), in - out,
                5 * volume.Resolution());
  }
}

}  // namespace
