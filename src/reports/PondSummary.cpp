// The pond report's summary page: routing, elevations with their storage, detention times, the
// numbered storage elements, the outlet devices and the tree of devices feeding each outflow
// with what each passed at the outflow's peak.
#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/OutSum.h"
#include "reports/PondReport.h"
#include "routing/ChamberPrefab.h"
#include "routing/Chambers.h"
#include "routing/Pond.h"

namespace {

constexpr int PageWidthChars = 82;
constexpr int PageLines = 100;
constexpr int RoutingHelp = 8580;
constexpr int ElevationsHelp = 8582;
constexpr int DetentionHelp = 8584;
constexpr int StorageHelp = 8586;
constexpr int CustomStageHelp = 8588;
constexpr int DeviceHelp = 8590;
constexpr int DiagramHelp = 8592;
// Positions tested in SummarySections. DeviceFlowsBit has an effect only together with DiagramBit,
// because it is passed on to the outlet diagram.
constexpr int DetentionBit = 3;
constexpr int DiagramBit = 4;
constexpr int DeviceFlowsBit = 5;
// Marks a peak that has no tailwater. The outlet diagram leaves out the TW text for it and calls
// the outflow a free discharge when downstream stages are used.
constexpr double NoTailwater = -1e6;

// Writes at an x measured from the page's left edge rather than from the current position.
void WriteAt(TOutSum& out, const std::string& text, int x, int mode, bool newLine) {
  // WriteText takes an offset from the current position, so with X at 30 a target of 100 becomes
  // 70. For wmRight the target is the right edge of the text.
  out.WriteText(text, x - out.X, mode, newLine);
}

// A storage's or device's description in its column, more of its row to follow: on paper one
// longer than the rest of the line goes on over the next lines from its column, as the details
// below it do, rather than being set too small to read.
void WriteDescription(TOutSum& out, const std::string& text, int x) {
  const bool wraps = out.Printing && x + out.Canvas->TextWidth(text) > out.Width;
  WriteAt(out, text, x, wraps ? TOutSum::wmWrap : TOutSum::wmLeft, false);
}

// Changes only the bold flag and leaves other styles alone. The canvas keeps the font, so each
// switch on needs a switch off.
void SetBold(TOutSum& out, bool bold) {
  if (bold)
    out.Canvas->Font.Style.set(fsBold);
  else
    out.Canvas->Font.Style.reset(fsBold);
}

// Columns of a table on the page: each right edge, from the widest of its header and sample.
struct TColumns {
  std::vector<int> Right;
  int Gap = 0;
  // The left edge of a column, one gap after the right edge of the column before it.
  int StartOf(std::size_t i) const { return i == 0 ? 0 : Right[i - 1] + Gap; }
};

TColumns LayOutColumns(TCanvas& canvas, const std::vector<std::pair<std::string, std::string>>& cols) {
  TColumns columns;
  columns.Gap = canvas.TextWidth("00");
  int x = 0;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    // The sample stands for the widest value expected, so the layout does not depend on the actual
    // rows. Widths of 40 and 60 with a gap of 10 give right edges 40 and 110, and StartOf(1) is
    // 50.
    const int width = std::max(canvas.TextWidth(cols[i].first), canvas.TextWidth(cols[i].second));
    x += (i == 0 ? 0 : columns.Gap) + width;
    columns.Right.push_back(x);
  }
  return columns;
}

}  // namespace

void TPondReportForm::DrawSummary(const TReportDestination& destination) {
  TOutSum out(*this, destination, PageLines, PageWidthChars);
  if (out.Resized) return;
  // A page that cannot be written says why on the page itself: on screen it is painted again
  // and again, and a message box from a paint would come back with every repaint.
  try {
    WriteSummaryPage(out);
  } catch (const std::exception& error) {
    // When printing, the error goes on to whoever runs the print job instead of being printed as
    // part of a page.
    if (destination.IsPrinter()) throw;
    const auto* known = dynamic_cast<const Exception*>(&error);
    // The error may have come while bold text was being written, so bold is switched off before
    // the message, which starts on a line of its own.
    SetBold(out, false);
    out.WriteLine();
    out.WriteText("Error: " + (known ? known->Message : std::string(error.what())), 0,
                  TOutSum::wmWrap, true);
  }
}

void TPondReportForm::WriteSummaryPage(TOutSum& out) {
  out.WriteNodeSummary();
  TPond& pond = Pond();
  // A pond nothing flows into still lists what it is built of and where it would discharge.
  const bool routing = pond.ShowsRouting();
  if (routing) {
    std::string text = "Routing by " + PondMethodToStr(MyProject->PondMethod) + " method";
    if (MyProject->NetFlows && MyProject->PondMethod == TPondMethod::SimRoute)
      text += " w/Net Flows";
    out.WriteTimeSpan(text, pond.GetSubIntervals());
    out.MarkHelp(RoutingHelp);
    // With routing to show but no description yet, the page ends after the routing line: the
    // elevations, storage and device sections are all left out.
    if (!pond.IsDescribed()) return;
    if (pond.HasOutflow(2) && pond.AreaMult < 1) {
      out.WriteLine("Primary area = Inflow area x " +
                    Unit("AreaMult").FormatValue(pond.AreaMult, false));
      out.MarkHelp(RoutingHelp);
    }
    WriteElevations(out);
  }
  if (routing && SummarySections.test(DetentionBit) && pond.StorageCount() > 0) {
    WriteDetentionTimes(out);
    out.MarkHelp(DetentionHelp);
  }
  WriteStorageList(out);
  out.MarkHelp(StorageHelp);
  for (int i = 0; i < pond.StorageCount(); ++i) {
    // The storage list says "Listed below" for these elements. The test also matters for
    // WriteCustomStageTable, which casts its argument to TChamberCustom unchecked.
    if (pond.GetStorage(i)->StorageType != TChamberType::Custom) continue;
    WriteCustomStageTable(out, *pond.GetStorage(i));
    out.MarkHelp(CustomStageHelp);
  }
  WriteDeviceTable(out);
  out.MarkHelp(DeviceHelp);
  if (SummarySections.test(DiagramBit)) {
    WriteOutletDiagram(out, SummarySections.test(DeviceFlowsBit));
    out.MarkHelp(DiagramHelp);
  }
}

// ---- Elevations ----

void TPondReportForm::WriteStageValues(TOutSum& out, double elevation, double startStorage) {
  TPond& pond = Pond();
  std::string text;
  // Without storage the text stays empty, but the call at the end still runs because the caller
  // has left its line open.
  if (pond.StorageCount() > 0) {
    TPondStorage at;
    pond.StorageAt(false, at, elevation);
    if (at.SurfaceArea > 0) text += "   Surf.Area= " + Node->AreaUnit().FormatValue(at.SurfaceArea, true);
    text += "   Storage= " + Node->VolumeUnit().FormatValue(at.Storage, true);
    // A start storage of 500 and 1200 at this elevation add "700 above start". Nothing is added
    // without a start storage or when the elevation holds no more than that.
    if (startStorage > 0 && startStorage < at.Storage)
      text += "   (" + Node->VolumeUnit().FormatValue(at.Storage - startStorage, true) + " above start)";
  }
  out.WriteText(text, 0, TOutSum::wmLeft, true);
}

void TPondReportForm::WriteElevations(TOutSum& out) {
  TPond& pond = Pond();
  const TUnit& elev = Unit("Elev");
  // At most three lines follow: start, peak and flood elevation.
  out.EnsureLines(3, 0);
  double startStorage = 0;
  // A start elevation of 0 counts as none set, as does a flood elevation of 0 further down. The
  // storage found here is kept for the "above start" text of the two later lines.
  if (pond.StartElev != 0) {
    out.WriteText(std::string(pond.AutoStart ? "Automatic " : "") + "Starting Elev= " +
                      elev.FormatValue(pond.StartElev, true),
                  0, TOutSum::wmLeft, false);
    TPondStorage at;
    if (pond.StorageCount() > 0) pond.StorageAt(false, at, pond.StartElev);
    startStorage = at.Storage;
    // Passes 0 as start storage, because this line is the start itself and has nothing to compare
    // with.
    WriteStageValues(out, pond.StartElev, 0);
  }
  const THydroStat printed = pond.PrintedPeakElevation();
  const double peak = printed.Value;
  out.WriteText("Peak Elev= " + elev.FormatValue(peak, true) + " @ " +
                    Unit("RealTime").FormatValue(printed.Time, true),
                0, TOutSum::wmLeft, false);
  WriteStageValues(out, peak, startStorage);
  if (pond.FloodElev != 0) {
    out.WriteText("Flood Elev= " + elev.FormatValue(pond.FloodElev, true), 0, TOutSum::wmLeft,
                  false);
    WriteStageValues(out, pond.FloodElev, startStorage);
  }
  out.MarkHelp(ElevationsHelp);
}

void TPondReportForm::WriteDetentionTimes(TOutSum& out) {
  TPond& pond = Pond();
  out.WriteLine();
  out.MarkHelp(0);
  const TDetentionTimes& times = pond.DetentionTimes();
  const TUnit& trav = Unit("TravTime");
  std::string plug = "Plug-Flow detention time= ";
  // A status text takes the place of the figures when there is one, here and for the center of
  // mass below. Otherwise the fraction is rounded to a whole percentage, so 0.853 shows as 85%.
  if (!times.PlugFlowStatus.empty())
    plug += "(" + times.PlugFlowStatus + ")";
  else
    plug += trav.FormatValue(times.PlugFlowTime, true) + " calculated for " +
            MyProject->VolumeUnit().FormatValue(times.PlugVolume, true) + " (" +
            IntToStr(static_cast<int>(std::nearbyint(times.PlugFraction * 100))) + "% of inflow)";
  out.WriteLine(plug);
  std::string mass = "Center-of-Mass det. time= ";
  if (!times.CenterMassStatus.empty())
    mass += "(" + times.CenterMassStatus + ")";
  else
    mass += trav.FormatValue(times.CenterMassTime, true) + " ( " +
            trav.FormatValue(pond.OutflowTotal->GetCentroidTime().Value, false) + " - " +
            trav.FormatValue(pond.Inflow->GetCentroidTime().Value, false) + " )";
  out.WriteLine(mass);
}

// ---- Storage ----

namespace {

// The listed total against what routing works with, the storage at the routing table's top:
// "  *verified*" when they agree within 1e-5 of their mean, else " <>  " and the table's value.
std::string StorageCheckText(TPond& pond, double listed, const TUnit& volume) {
  TPondStorage top;
  try {
    pond.StorageAt(false, top, pond.TableElev(pond.TableCount() - 1));
  } catch (const std::exception& error) {
    return " <>  (" + std::string(error.what()) + ")";  // a check never stops the page
  }
  const double gap = std::fabs(listed - top.Storage);
  const double mean = (listed + top.Storage) / 2;
  // The gap is measured against the mean, or taken as it is when the mean is not positive, which
  // avoids dividing by zero. A listed 1000 against 1000.005 is about 5e-6 apart and verified,
  // while 1000.02 is about 2e-5 apart and shown.
  if ((mean > 0 ? gap / mean : gap) < 1e-5) return "  *verified*";
  return " <>  " + volume.FormatValue(top.Storage, true);
}

}  // namespace

void TPondReportForm::WriteStorageList(TOutSum& out) {
  TPond& pond = Pond();
  const int count = pond.StorageCount();
  if (count == 0) return;
  const TUnit& elev = Unit("Elev");
  const TUnit& volume = Node->VolumeUnit();
  out.WriteLine();
  out.EnsureLines(2 * count + 2, 1);
  const TColumns columns =
      LayOutColumns(*out.Canvas, {{"Volume", "#99A"},
                                  {"Invert", elev.FormatMaxSample(true)},
                                  {"Avail.Storage", volume.FormatMaxSample(true)}});
  const int description = columns.Right[2] + columns.Gap;
  WriteAt(out, "Volume", columns.Right[0], TOutSum::wmRight, false);
  WriteAt(out, "Invert", columns.Right[1], TOutSum::wmRight, false);
  WriteAt(out, "Avail.Storage", columns.Right[2], TOutSum::wmRight, false);
  WriteAt(out, "Storage Description", description, TOutSum::wmLeft, true);
  out.WriteRule(0);
  double total = 0;
  for (int i = 0; i < count; ++i) {
    TChamber& chamber = *pond.GetStorage(i);
    TEmbeddedStage stage{TStorageData{}};
    // The stage at the element's own top gives its full storage. The same result supplies the
    // outer, embedded and wall volumes for the breakdown line further down.
    pond.ChamberStageAt(i, stage, chamber.Top());
    WriteAt(out, "#" + IntToStr(i + 1) + chamber.WizGroup, columns.Right[0] / 3, TOutSum::wmLeft,
            false);
    WriteAt(out, elev.FormatValue(chamber.Invert(), true), columns.Right[1], TOutSum::wmRight,
            false);
    WriteAt(out, volume.FormatValue(stage.NetStorage, true), columns.Right[2], TOutSum::wmRight,
            false);
    // The sum before the pond's own StoreMult, which is applied only in the total line.
    total += stage.NetStorage;
    std::string text;
    chamber.GetDescription(text);
    SetBold(out, true);
    WriteDescription(out, text, description);
    SetBold(out, false);
    std::string after;
    if (chamber.StorageType == TChamberType::Custom) {
      after += " Listed below";
      if (static_cast<const TChamberCustom&>(chamber).Recalc) after += " (Recalc)";
    }
    if (chamber.StoreMult != 1) after += "  x " + FloatToStrG(chamber.StoreMult);
    // Imbed counts from 0 but elements are listed from 1, so an Imbed of 0 reads "Inside #1". An
    // embedded element is not marked impervious as well.
    if (chamber.IsEmbedded())
      after += "  Inside #" + IntToStr(chamber.Imbed + 1);
    else if (chamber.Impervious)
      after += " -Impervious";
    out.WriteText(after, 0, TOutSum::wmLeft, true);
    std::string details;
    chamber.GetDetails(details);
    if (!details.empty()) WriteAt(out, details, description, TOutSum::wmWrap, true);
    if (chamber.StorageType == TChamberType::Prefab) {
      // Inside and outside sizes first, then what shapes the field, then caps, border, header.
      const TInOutText system = static_cast<TChamberPrefab&>(chamber).SystemDescription();
      for (const int k : {0, 1, 2, 7, 6, 3, 5, 4})
        if (!system[k].empty()) WriteAt(out, system[k], description, TOutSum::wmWrap, true);
    }
    if (stage.Exceeded || stage.EmbeddedOuterVolume > 0 || chamber.OpenSpace < 1 ||
        chamber.WallThick > 0) {
      // Set right-aligned against the description column, so the warning stands to its left and
      // the breakdown follows on the same line.
      if (stage.Exceeded) WriteAt(out, "Excess Embedding->", description, TOutSum::wmRight, false);
      // Shows how the storage comes about, such as 5000 Overall - 1200 Embedded = 3800 x 40%
      // Voids. Terms that do not apply are left out, and the "=" part appears only when a wall or
      // an embedded element has been subtracted.
      std::string line = volume.FormatValue(stage.Own.OuterVolume, true) + " Overall";
      if (chamber.WallThick > 0)
        line += " - " + Unit("Thick").FormatValue(chamber.WallThick, true) + " Wall Thickness";
      if (stage.EmbeddedOuterVolume > 0)
        line += " - " + volume.FormatValue(stage.EmbeddedOuterVolume, true) + " Embedded";
      if (chamber.WallThick > 0 || stage.EmbeddedOuterVolume > 0)
        line += " = " + volume.FormatValue(stage.NetOuterVolume - stage.NetWallVolume, true);
      if (chamber.OpenSpace < 1)
        line += "  x " + Unit("OpenSpace").FormatValue(chamber.OpenSpace, true) + " Voids";
      WriteAt(out, line, description, TOutSum::wmLeft, true);
    }
  }
  // A single element needs no total, since its own row already shows it, unless the pond has a
  // multiplier or there is excess embedding to report. That flag comes from the last UpdateReport.
  if (count > 1 || pond.StoreMult != 1 || ExcessEmbedding) {
    out.WriteRule(0);
    if (ExcessEmbedding) out.WriteText(" *Excess Embedding*", 0, TOutSum::wmLeft, false);
    WriteAt(out, volume.FormatValue(total, true), columns.Right[2], TOutSum::wmRight, false);
    std::string text;
    // The storage column holds the sum before the multiplier: with 1000 and a multiplier of 2, the
    // text beside it goes on with "x 2 = 2000".
    if (pond.StoreMult != 1)
      text = "x  " + Unit("StoreMult").FormatValue(pond.StoreMult, true) + "  =  " +
             volume.FormatValue(total * pond.StoreMult, true) + "  ";
    text += "Total Available Storage";
    // The check compares the multiplied total and is written only with the Development setting on.
    if (Settings().Development) text += StorageCheckText(pond, total * pond.StoreMult, volume);
    WriteAt(out, text, description, TOutSum::wmLeft, true);
  }
  // One line per storage group a wizard built; a group is named once, compared by whole name.
  std::vector<std::string> written;
  for (int i = 0; i < count; ++i) {
    const TChamber& chamber = *pond.GetStorage(i);
    if (chamber.WizGroup.empty() ||
        std::find(written.begin(), written.end(), chamber.WizGroup) != written.end())
      continue;
    // One blank line before the first group only, and none at all if no element belongs to a
    // group.
    if (written.empty()) out.WriteLine();
    written.push_back(chamber.WizGroup);
    out.WriteLine("     Storage Group " + chamber.WizGroup + " created with " +
                  WizardTypeToLongStr(chamber.WizType));
  }
}

// ---- Custom stage tables ----

void TPondReportForm::WriteCustomStageTable(TOutSum& out, TChamber& element) {
  // The cast is unchecked: the caller must pass only elements whose type is Custom.
  auto& chamber = static_cast<TChamberCustom&>(element);
  const int rows = chamber.StageCount();
  if (rows == 0) return;
  // Runs before the stages are read, since the table shows incremental and cumulative values as
  // well as the entered ones.
  chamber.Prepare();
  const bool areas = chamber.StageType == TStageType::Area;
  bool voids = false;
  // One stage with an open space other than 1 is enough to show the Voids column for all rows.
  for (int r = 0; r < rows; ++r) voids = voids || chamber.GetStage(r).OpenSpace != 1;
  struct TStageColumn {
    const char* Title;
    const TUnit* Unit;
    bool Shown;
    // A pointer to the stage field the column shows. With it one loop can print every column, and
    // a new column needs only an entry in the list below.
    double TChamberStage::*Value;
  };
  const TUnit& area = Node->AreaUnit();
  const TUnit& volume = Node->VolumeUnit();
  // In page order. Area, perimeter and voids belong to tables entered as areas, and incremental
  // storage is left out where cumulative storage was entered. Wetted area is judged by the last
  // stage alone, because the value accumulates upwards.
  const std::vector<TStageColumn> all{
      {"Elevation", &Unit("Elev"), true, &TChamberStage::Elev},
      {"Surf.Area", &area, areas, &TChamberStage::Area},
      {"Perim.", &Unit("Perim"), areas && chamber.Shape == TPondShape::Irregular, &TChamberStage::Perim},
      {"Voids", &Unit("OpenSpace"), areas && voids, &TChamberStage::OpenSpace},
      {"Inc.Store", &volume, chamber.StageType != TStageType::CumStore, &TChamberStage::IncStore},
      {"Cum.Store", &volume, true, &TChamberStage::CumStore},
      {"Wet.Area", &area, chamber.GetStage(rows - 1).CumWetted > 0, &TChamberStage::CumWetted}};
  std::vector<TStageColumn> columns;
  for (const TStageColumn& column : all)
    if (column.Shown) columns.push_back(column);
  TCanvas& canvas = *out.Canvas;
  std::vector<int> right;
  int x = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TUnit& unit = *columns[i].Unit;
    // Title, unit and sample value all have to fit, as the unit has a header line of its own.
    const int width = std::max({canvas.TextWidth(columns[i].Title),
                                canvas.TextWidth(unit.ShortLabelInParens()),
                                canvas.TextWidth(unit.FormatMaxSample(false))});
    x += (i == 0 ? 0 : canvas.TextWidth("xx")) + width;
    right.push_back(x);
  }
  out.WriteLine();
  // The rows plus the two header lines.
  out.EnsureLines(rows + 2, 1);
  for (std::size_t i = 0; i < columns.size(); ++i)
    WriteAt(out, columns[i].Title, right[i], TOutSum::wmRight, false);
  out.WriteLine();
  for (std::size_t i = 0; i < columns.size(); ++i)
    WriteAt(out, columns[i].Unit->ShortLabelInParens(), right[i], TOutSum::wmRight, false);
  out.WriteLine();
  // By now x is the right edge of the last column, so the rule is as wide as the table.
  out.WriteRule(x);
  for (int r = 0; r < rows; ++r) {
    const TChamberStage& stage = chamber.GetStage(r);
    for (std::size_t i = 0; i < columns.size(); ++i)
      WriteAt(out, columns[i].Unit->FormatValue(stage.*columns[i].Value, false), right[i],
              TOutSum::wmRight, false);
    out.WriteLine();
  }
}

// ---- Devices ----

void TPondReportForm::WriteDeviceTable(TOutSum& out) {
  TPond& pond = Pond();
  const int count = pond.DeviceCount();
  // A pond without devices still gets the table if it has an automatic overflow to list.
  if (count == 0 && !pond.HasAutoOverflow()) return;
  const TUnit& elev = Unit("Elev");
  out.WriteLine();
  out.EnsureLines(count + (pond.HasAutoOverflow() ? 1 : 0) + 1, 1);
  std::string last = "Outlet Devices";
  if (pond.SwitchCountAtEnd > 0)
    last += "  (Turned on " + IntToStr(pond.SwitchCountAtEnd) + " times)";
  const TColumns columns = LayOutColumns(*out.Canvas, {{"Device", "#99"},
                                                       {"Routing     ", "Secondary"},
                                                       {"Invert", elev.FormatMaxSample(true)}});
  const int description = columns.Right[2] + columns.Gap;
  WriteAt(out, "Device", columns.Right[0], TOutSum::wmRight, false);
  WriteAt(out, "Routing     ", columns.Right[1], TOutSum::wmRight, false);
  WriteAt(out, "Invert", columns.Right[2], TOutSum::wmRight, false);
  WriteAt(out, last, description, TOutSum::wmLeft, true);
  out.WriteRule(0);
  // Leaves the line open, so the caller can add more text behind the description and has to end
  // the line itself.
  const auto row = [&](int number, int routing, double invert, const std::string& text) {
    WriteAt(out, "#" + IntToStr(number), columns.Right[0] / 2, TOutSum::wmLeft, false);
    WriteAt(out, OutflowName(routing), columns.StartOf(1) + columns.Gap, TOutSum::wmLeft, false);
    WriteAt(out, elev.FormatValue(invert, true), columns.Right[2], TOutSum::wmRight, false);
    SetBold(out, true);
    WriteDescription(out, text, description);
    SetBold(out, false);
  };
  if (pond.HasAutoOverflow()) {
    // Number 0 keeps the overflow apart from the real devices, which are numbered from 1 and
    // referred to by those numbers in the diagram.
    row(0, pond.Overflow, pond.StorageRange().Top, "Automatic Storage Overflow");
    out.WriteText("   (Discharged without head)", 0, TOutSum::wmLeft, true);
  }
  for (int i = 0; i < count; ++i) {
    TDevice& device = *pond.GetDevice(i);
    const TDeviceLines lines = WriteDeviceLines(device);
    row(i + 1, device.Routing, device.InletInvert(), lines[0]);
    out.WriteText("   ", 0, TOutSum::wmLeft, false);
    const bool tables = DeviceLinesAreTables(device.DeviceType);
    for (std::size_t k = 1; k < lines.size(); ++k) {
      if (lines[k].empty()) continue;
      // A further line stays on the current line while it fits and otherwise starts a new one at
      // the description column. Rating tables always start a new one, so their rows line up. The
      // line is left open either way and is ended after the loop.
      if (tables || out.X + out.Canvas->TextWidth(lines[k]) > out.Width) {
        out.WriteLine();
        WriteAt(out, lines[k], description, TOutSum::wmWrap, false);
      } else {
        out.WriteText(lines[k], 0, TOutSum::wmLeft, false);
      }
      out.WriteText("   ", 0, TOutSum::wmLeft, false);
    }
    out.WriteLine();
  }
}

// ---- Outlet diagram ----

void TPondReportForm::WriteOutletDiagram(TOutSum& out, bool deviceFlows) {
  TPond& pond = Pond();
  pond.BuildOutletSequences();
  // One line for each device, and for each outflow a blank line and a heading.
  out.EnsureLines(pond.DeviceCount() + 2 * OutflowCount, 0);
  // The vertical position just below each device's line, by device index. WriteOutflowTree fills
  // an entry before it goes on to the devices that feed that device, so their connectors find it
  // set.
  std::vector<int> anchors(pond.DeviceCount(), 0);
  for (int j = 0; j < OutflowCount; ++j) {
    if (!pond.HasOutflow(j)) continue;
    out.WriteLine();
    SetBold(out, true);
    out.WriteText(OutflowName(j) + " OutFlow", 0, TOutSum::wmLeft, false);
    SetBold(out, false);
    std::string text;
    const TUnit& elev = Unit("Elev");
    TOutflowPeak peak;
    pond.GetOutflowPeak(j, peak);
    if (deviceFlows) {
      text += "  Max=" + Unit("Flow1").FormatValue(peak.Flow, true) + " @ " +
              Unit("RealTime").FormatValue(peak.Time, true) +
              "  HW=" + elev.FormatValue(peak.Elevation, true);
      if (peak.Tailwater > NoTailwater) text += "  TW=" + elev.FormatValue(peak.Tailwater, true);
    }
    text += "   ";
    // With downstream stages in use the peak's own tailwater decides the wording. Otherwise it
    // comes from the tailwater setting of this outflow.
    if (pond.UsesDownstreamStage(false)) {
      text += peak.Tailwater != NoTailwater ? "(Dynamic Tailwater)" : "(Free Discharge)";
    } else {
      const TTailwaterSetting tailwater = pond.GetTailwater(j);
      if (tailwater.Mode == TTailwaterMode::FixedElevation)
        text += "(Fixed TW Elev= " + elev.FormatValue(tailwater.Value, true) + ")";
      else if (tailwater.Mode == TTailwaterMode::BelowHeadwater)
        text += "(TW follows " + elev.FormatValue(tailwater.Value, true) + " below HW)";
      else
        text += "(Free Discharge)";
    }
    out.WriteText(text, 0, TOutSum::wmLeft, true);
    // Taken after the heading's line break, so the arrows of devices that discharge straight into
    // the outflow end just below the heading.
    const int outflowAnchor = out.Y;
    // A Routing of 0 or more is an outflow index, and these devices are the roots of the tree.
    // Negative values lead to another device and are followed inside WriteOutflowTree.
    for (int i = 0; i < pond.DeviceCount(); ++i)
      if (pond.GetDevice(i)->Routing == j)
        WriteOutflowTree(out, i, 1, deviceFlows, anchors, outflowAnchor);
  }
}

void TPondReportForm::WriteOutflowTree(TOutSum& out, int node, int depth, bool deviceFlows,
                                       std::vector<int>& anchors, int outflowAnchor) {
  TPond& pond = Pond();
  // A chain that visits each device at most once is no deeper than the number of devices, so a
  // greater depth means one came up again. The exception ends the recursion, and on screen
  // DrawSummary writes it on the page.
  if (depth > pond.DeviceCount()) throw Exception("Outlet devices cannot form a loop!");
  TCanvas& canvas = *out.Canvas;
  const int indent = canvas.TextWidth("XX");
  const int halfHeight = canvas.TextHeight("X") / 2;
  const int halfWidth = canvas.TextWidth("0") / 2;
  const TDevice& device = *pond.GetDevice(node);
  SetBold(out, true);
  WriteAt(out, IntToStr(node + 1) + "=" + device.GetDescription(), depth * indent,
          TOutSum::wmLeft, false);
  SetBold(out, false);
  std::string text;
  if (deviceFlows) {
    const TUnit& flow = Unit("Flow1");
    const TUnit& velocity = Unit("FlowVel");
    // The flow the device passed, compared below with the potential flow from RawResult, which
    // decides whether the device itself is in control.
    const double f = device.Result.Flow;
    const double potential = device.RawResult.Flow;
    // A velocity that would round to zero is left out. The suffix also holds the closing bracket,
    // so the texts below that use it must not add their own.
    const std::string suffix =
        device.Result.Velocity > velocity.HalfResolution()
            ? " @ " + velocity.FormatValue(device.Result.Velocity, true) + ")"
            : std::string(")");
    // A device that passes nothing has no regime to name; one that only passes on what it is fed
    // says so rather than name none.
    const std::string control = FlowControlToStr(device.Result.Control);
    // With a potential of 5, a flow of 5 under a named control reads "Controls 5", while a flow of
    // 2 reads "Passes 2 of 5 potential flow". A negative flow is given only as less than the
    // potential, and without a positive potential the text stays empty.
    if (control.empty() && f == 0 && potential <= 0)
      text = "  (No flow)";
    else if (!control.empty() && f >= 0 && f >= potential)
      text = "  (" + control + " Controls " + flow.FormatValue(f, true) + suffix;
    else if (f >= 0)
      text = "  (Passes " + flow.FormatValue(f, true) + " of " + flow.FormatValue(potential, true) +
             " potential flow" + suffix;
    else if (f < 0 && potential > 0)
      text = "  (Passes < " + flow.FormatValue(potential, true) + " potential flow" + suffix;
  }
  out.WriteText(text, 0, TOutSum::wmLeft, true);
  // Set once the line is finished and before the recursion below, so devices feeding this one can
  // end their connectors here.
  anchors[node] = out.Y;
  // A connector from this line up to the line it discharges into, ending in an arrow head.
  const int target = device.Routing < 0 ? anchors.at(-device.Routing - 1) : outflowAnchor;
  // Y is already below the finished line, so going back half a text height gives its middle. The
  // rectangle's origin is added because the canvas draws in its own coordinates.
  const int y = out.Rect.Top + out.Y - halfHeight;
  // The vertical part stands one level further left than this device's text, under the start of
  // the line it leads to. At depth 1 that is half a character from the page's left edge.
  const int x = out.Rect.Left + (depth - 1) * indent + halfWidth;
  const int top = out.Rect.Top + target;
  // Lifts the arrow tip slightly above the anchor, closer to the line it points to.
  const int t = halfHeight / 4;
  {
    // Gap may be 0, so the pen is kept at least 1 wide.
    canvas.Pen = TPen{clBlack, std::max(1, out.Gap), psSolid, pmCopy};
    canvas.Line(out.Rect.Left + depth * indent, y, x, y);
    canvas.Line(x, y, x, top);
    // The solid brush is needed only for the arrow head. Putting the old one back keeps black from
    // filling what is drawn next.
    const TBrush saved = canvas.Brush;
    canvas.Brush = TBrush{clBlack, bsSolid};
    canvas.Polygon({{x, top - t}, {x - halfWidth, top + halfWidth - t}, {x + halfWidth, top + halfWidth - t}});
    canvas.Brush = saved;
  }
  // A device feeds device index node when its Routing is -(node + 1), so index 2 is fed by those
  // with -3. The offset of 1 keeps index 0 distinct from outflow 0. Each branch is written in full
  // before the next, directly below its parent.
  for (int i = 0; i < pond.DeviceCount(); ++i)
    if (pond.GetDevice(i)->Routing == -(node + 1))
      WriteOutflowTree(out, i, depth + 1, deviceFlows, anchors, outflowAnchor);
}
