// The reach report's summary page: the routing with its Muskingum-Cunge or Convex parameters,
// the peak storage and depth, the flood and bank-full capacities, the geometry, a sketch of the
// section at the peak depth and the user's stage and segment tables.
#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/Dutils.h"
#include "reports/OutSum.h"
#include "reports/ReachReport.h"
#include "reports/SummaryColumns.h"
#include "routing/Reach.h"

namespace {

constexpr int PageWidthChars = 82;
constexpr int PageLines = 100;
constexpr int RoutingHelp = 8680;
constexpr int ConvexHelp = 8681;
constexpr int MuskingumHelp = 8682;
constexpr int VelocityHelp = 8130;
constexpr int PeakHelp = 8684;
constexpr int FloodHelp = 8685;
constexpr int BankFullHelp = 8686;
constexpr int ManningHelp = 8688;
constexpr int GeometryHelp = 8690;
constexpr int MultiplierHelp = 8140;
// A stage table of this many rows is the default one: its intervals go unmentioned.
constexpr std::size_t DefaultStageRows = 101;

}  // namespace

void TReachReportForm::DrawSummary(const TReportDestination& destination) {
  TOutSum out(*this, destination, PageLines, PageWidthChars);
  if (out.Resized) return;
  out.WriteNodeSummary();
  TReach& reach = Reach();
  if (reach.ShowsRouting()) {
    out.EnsureLines(4, 0);
    out.WriteTimeSpan("Routing by " + ReachMethodToStr(MyProject->ReachMethod) + " method",
                      reach.GetSubIntervals());
    out.MarkHelp(RoutingHelp);
    if (!reach.IsDescribed()) return;
    WriteRouting(out);
  }
  WriteDepths(out);
  out.EndParagraph();
  out.EnsureLines(4, 0);
  if (reach.DischMult != 1) {
    const std::string factor = "A factor of " + Unit("ReachMult").FormatValue(reach.DischMult, false);
    out.WriteLine(factor + (reach.DischMult == std::floor(reach.DischMult)
                                ? " has been applied to the storage and discharge capacity"
                                : " has been applied to the discharge capacity and velocity"));
    out.MarkHelp(MultiplierHelp);
  }
  WriteGeometry(out);
}

// ---- Routing ----

std::string TReachReportForm::ReferenceLine() const {
  const TReach& reach = Reach();
  const TStageData& ref = reach.MuskingumState.Reference;
  return std::string(reach.RefFlow > 0 ? "Preset " : "") + "Reference Flow= " +
         Unit("Flow1").FormatValue(ref.Flow, true) + "  Estimated Depth= " +
         Unit("Elev").FormatValue(ref.Depth, true) + "  Velocity= " +
         Unit("FlowVel").FormatValue(ref.Velocity, true);
}

std::string TReachReportForm::DxText() const {
  const TReach& reach = Reach();
  const TMuskingumState& st = reach.MuskingumState;
  const TUnit& length = Unit("ReachLen");
  return ",  dx= " + length.FormatValue(reach.Length, true) + " / " + IntToStr(st.N) +
         (reach.SubReaches > 0 ? " (preset)" : "") + " = " + length.FormatValue(st.Dx, true);
}

void TReachReportForm::WriteRouting(TOutSum& out) {
  TReach& reach = Reach();
  const TMuskingumState& st = reach.MuskingumState;
  const TUnit& time = Unit("TravTime");
  if (reach.UsesMuskingumCunge() && reach.PeakDepth() > 0) {
    out.WriteLine(ReferenceLine());
    out.WriteLine(std::string(reach.mFactor > 0 ? "Preset " : "") + "m= " +
                  Unit("ReachM").FormatValue(st.M, true) + ",  c= " +
                  Unit("FlowVel").FormatValue(st.Celerity, true) + ",  dt= " +
                  time.FormatValue(st.Dt, true) + DxText() + ",  K= " +
                  time.FormatValue(st.K, true) + ",  X= " + Unit("ReachX").FormatValue(st.X, true));
    out.MarkHelp(MuskingumHelp);
  }
  if (reach.UsesConvex()) {
    if (!(reach.Cvalue > 0)) out.WriteLine(ReferenceLine());
    out.WriteLine("NumRoute= " + FloatToStrG(st.ComputedReaches, 4));
    out.WriteLine(std::string(reach.Cvalue > 0 ? "Preset " : "") + "Craw= " +
                  Unit("ReachC").FormatValue(st.C, true) + DxText() + ",  Cadj= " +
                  Unit("ReachC").FormatValue(st.C0, true));
    out.MarkHelp(ConvexHelp);
  }
  const TUnit& velocity = Unit("FlowVel");
  out.WriteLine("Max. Velocity= " + velocity.FormatValue(reach.MaxVelocity, true) +
                ",  Min. Travel Time= " + time.FormatValue(reach.MinTravelTime(), true));
  out.WriteLine("Avg. Velocity = " + velocity.FormatValue(reach.AvgVelocity, true) +
                ",  Avg. Travel Time= " + time.FormatValue(reach.AvgTravelTime(), true));
  out.MarkHelp(VelocityHelp);
  out.EndParagraph();
}

// ---- Depths ----

std::string TReachReportForm::DepthText(double depth) const {
  const TUnit& unit = Unit("FlowDepth");
  std::string text = unit.FormatValue(depth, true);
  const double fill = ReachPipeFill(Reach());
  if (Reach().IsPipe() && fill > 0)
    text += " above invert  (" + unit.FormatValue(depth - fill, true) + " above fill)";
  return text;
}

void TReachReportForm::WriteDepths(TOutSum& out) {
  TReach& reach = Reach();
  out.EnsureLines(3, 0);
  if (reach.ShowsRouting()) {
    out.WriteLine(reach.PeakStorageLine());
    if (const std::string detained = reach.DetainedLine(); !detained.empty()) out.WriteLine(detained);
    const double depth = reach.PeakDepth();
    std::string line = "Average Depth at Peak Storage= " + DepthText(depth);
    const double width = reach.IsDescribed() ? reach.TopWidthAtDepth(depth) : 0;
    if (width > 0) line += " , Surface Width= " + Unit("FlowDepth").FormatValue(width, true);
    out.WriteLine(line);
    out.MarkHelp(PeakHelp);
  }
  const TUnit& area = Unit("EndArea");
  const TUnit& flow = Unit("Flow1");
  if (reach.FloodDepth > 0) {
    out.WriteLine("Defined Flood Depth= " + DepthText(reach.FloodDepth) + "  Flow Area= " +
                  area.FormatValue(reach.FloodRow.Area, true) + ",  Capacity= " +
                  flow.FormatValue(reach.FloodRow.Flow, true));
    out.MarkHelp(FloodHelp);
  }
  if (reach.IsDescribed()) {
    out.WriteLine("Bank-Full Depth= " + DepthText(reach.FullDepth()) + "  Flow Area= " +
                  area.FormatValue(reach.CapacityRow.Area, true) + ",  Capacity= " +
                  flow.FormatValue(reach.CapacityRow.Flow, true));
    if (reach.Overflow) out.WriteLine("Any excess flow will be diverted to the secondary overflow");
    out.MarkHelp(BankFullHelp);
  }
}

// ---- Geometry ----

std::string TReachReportForm::ManningText() const {
  const TMannings& mannings = Reach().Mannings;
  return "n= " + Unit("n").FormatValue(mannings.N, true) +
         (mannings.Desc.empty() ? std::string() : "  " + mannings.Desc);
}

std::string TReachReportForm::LengthLine(bool intervals) const {
  const TReach& reach = Reach();
  std::string line = "Length= " + Unit("ReachLen").FormatValue(reach.Length, true);
  const double slope = reach.Length > 0 ? reach.Slope() : 0;
  if (slope != 0) line += "   Slope= " + Unit("SlopeA").FormatValue(slope, true);
  const std::size_t rows = reach.StageTable.size();
  if (intervals && rows != DefaultStageRows && rows > 0)
    line += "   (" + IntToStr(static_cast<int64_t>(rows) - 1) + " Elevation Intervals)";
  return line;
}

std::string TReachReportForm::InvertLine() const {
  const TUnit& elev = Unit("Elev");
  return "Inlet Invert= " + elev.FormatValue(Reach().InletInvert, true) + ",  " +
         "Outlet Invert= " + elev.FormatValue(Reach().OutletInvert, true);
}

std::string TReachReportForm::InterpolationLine() const {
  const TReach& reach = Reach();
  std::string count;
  if (reach.Interp != TInterpMode::Linear)
    count = IntToStr(static_cast<int64_t>(reach.StageTable.size()) - 1) + " ";
  return "Intermediate values determined by " + count + InterpModeToStr(reach.Interp) +
         " interpolation";
}

void TReachReportForm::WriteGeometry(TOutSum& out) {
  TReach& reach = Reach();
  const TUnit& box = Unit("BoxDim");
  const auto widthText = [&](double width) {
    return box.FormatValue(width, true) + "  x  " + box.FormatValue(reach.Depth, true);
  };
  switch (reach.Geometry) {
    case TReachGeometry::None:
      return;
    case TReachGeometry::Pipe: {
      const TPipeShapeText shape = reach.ShapeText(false);
      out.WriteLine(shape.Size + shape.ShapeName + " Pipe" + shape.FillText);
      out.WriteLine(ManningText());
      out.WriteLine(LengthLine(true));
      out.WriteLine(InvertLine());
      WriteSketch(out);
      break;
    }
    case TReachGeometry::Trapezoid: {
      out.WriteLine(widthText(reach.BotWidth) + "  deep channel,  " + ManningText());
      if (reach.SideZLeft > 0 || reach.SideZRight > 0) {
        const TUnit& sideZ = Unit("SideZ");
        std::string line = "Side Slope Z-value= ";
        if (reach.SideZLeft != reach.SideZRight)
          line += sideZ.FormatValue(reach.SideZLeft, false) + "  ";
        line += sideZ.FormatValue(reach.SideZRight, true) + "   Top Width= " +
                box.FormatValue(reach.Depth * (reach.SideZLeft + reach.SideZRight) + reach.BotWidth,
                                true);
        out.WriteLine(line);
      }
      out.WriteLine(LengthLine(true));
      out.WriteLine(InvertLine());
      WriteSketch(out);
      break;
    }
    case TReachGeometry::Parabolic:
      out.WriteLine(widthText(reach.TopWidth) + "  deep Parabolic Channel,  " + ManningText());
      out.WriteLine(LengthLine(true));
      out.WriteLine(InvertLine());
      WriteSketch(out);
      break;
    case TReachGeometry::StageDischarge:
    case TReachGeometry::StageAreaPerim: {
      const bool perimeter = reach.Geometry == TReachGeometry::StageAreaPerim;
      out.WriteLine(perimeter ? "Custom stage-perimeter table,  " + ManningText()
                              : std::string("Custom stage-discharge table"));
      out.WriteLine(InterpolationLine());
      out.WriteLine(LengthLine(false));
      out.WriteLine(InvertLine());
      WriteSketch(out);
      WriteStageTable(out, perimeter, false);
      break;
    }
    case TReachGeometry::CrossSection: {
      out.WriteLine("Custom cross-section,  " + LengthLine(true));
      out.MarkHelp(GeometryHelp);
      const std::string method = ManningModeToLongStr(reach.ManMode);
      if (reach.ManMode == TManningMode::Const) {
        out.WriteLine("Constant " + ManningText());
      } else if (reach.UsesSubdividedN()) {
        out.WriteLine("Composite Manning's value by " + method + " method");
        std::string line = "Composite Manning's value at bank full= " +
                           Unit("n").FormatValue(reach.CapacityRow.N, true);
        if (reach.FloodDepth > 0)
          line += ",  at defined flood depth= " + Unit("n").FormatValue(reach.FloodRow.N, true);
        out.WriteLine(line);
      } else {
        out.WriteLine("Flow calculated by " + method + " method");
      }
      out.MarkHelp(ManningHelp);
      out.WriteLine(InvertLine());
      WriteSketch(out);
      WriteSegmentTable(out);
      if (reach.StageCount() > 0) WriteStageTable(out, true, true);
      break;
    }
  }
  out.MarkHelp(GeometryHelp);
}

void TReachReportForm::WriteSketch(TOutSum& out) {
  const int lines = Settings().XSlines;
  if (lines <= 0) return;
  TReach& reach = Reach();
  out.WriteLine();
  out.EnsureLines(lines, 0);
  TCanvas& canvas = *out.Canvas;
  TRect rect{out.Rect.Left, out.Rect.Top + out.Y, out.Rect.Left + out.Width,
             out.Rect.Top + out.Y + lines * out.LineHeight};
  const int top = rect.Top;
  canvas.Brush = TBrush{clAqua, bsSolid};
  canvas.Pen = TPen{clBlack, std::max(1, Settings().XSoutline * out.Gap), psSolid, pmCopy};
  const double depth = reach.PeakDepth();
  bool stretched = false;
  switch (reach.Geometry) {
    case TReachGeometry::Pipe:
      DrawCrossSection(canvas, rect, reach.Shape, depth);
      break;
    case TReachGeometry::Trapezoid:
      stretched = DrawTrapezoidSection(canvas, rect, reach.BotWidth, reach.Depth, reach.SideZLeft,
                                       reach.SideZRight, depth);
      break;
    case TReachGeometry::Parabolic:
      stretched = DrawRoundSection(canvas, rect, reach.TopWidth, reach.Depth, depth);
      break;
    case TReachGeometry::StageDischarge:
    case TReachGeometry::StageAreaPerim: {
      const TReachStageArrays stages = reach.GetStageArrays();
      TSectionOutline outline;
      BuildSectionOutline(stages.Depths, stages.Areas, outline);
      stretched = DrawCustomSection(canvas, rect, outline, depth);
      break;
    }
    case TReachGeometry::CrossSection: {
      const TReachSegmentArrays segments = reach.GetSegmentArrays();
      TSectionOutline outline{segments.Stations, segments.Elevations, segments.N};
      stretched = DrawCustomSection(canvas, rect, outline, depth);
      break;
    }
    case TReachGeometry::None:
      break;
  }
  canvas.Pen = TPen{clBlack, std::max(1, out.Gap), psSolid, pmCopy};
  canvas.Brush.Style = bsClear;
  out.Skip(std::max(0, rect.Bottom - top));
  // The mark at the sketch's lower left says no more than that it is not to scale: its key.
  if (stretched) out.WriteLine(StretchKey);
}

// ---- Tables ----

void TReachReportForm::WriteStageTable(TOutSum& out, bool perimeter, bool width) {
  TReach& reach = Reach();
  const int count = reach.StageCount();
  const bool muskingum = reach.UsesMuskingumCunge();
  out.WriteLine();
  out.EnsureLines(count + 2, 1);
  const int pad = out.Canvas->TextWidth("  ");
  struct TStageColumn {
    const char* Title;
    const TUnit* Unit;
    bool Shown;
  };
  const TStageColumn specs[] = {{"Depth", &Unit("FlowDepth"), true},
                                {"End Area", &Unit("EndArea"), true},
                                {"Perim.", &Unit("Perim"), perimeter},
                                {"Width", &Unit("Perim"), width},
                                {"Storage", &Node->VolumeUnit(), true},
                                {"Discharge", &Unit("Flow1"), true},
                                {"m", &Unit("ReachM"), muskingum}};
  TSummaryColumns columns(out);
  for (const TStageColumn& spec : specs)
    columns.Add({spec.Unit->FormatMaxSample(false), spec.Title, spec.Unit->LongLabelInParens()}, pad,
                spec.Shown);
  const int last = static_cast<int>(std::size(specs)) - 1;
  for (int i = 0; i <= last; ++i) columns.WriteRight(i, specs[i].Title, i == last);
  for (int i = 0; i <= last; ++i)
    columns.WriteRight(i, specs[i].Unit->LongLabelInParens(), i == last);
  out.WriteRule(columns.End());
  for (int r = 0; r < count; ++r) {
    const TUserReachStage& stage = reach.GetStage(r);
    const TStageData at = reach.PropertiesAtDepth(stage.Depth);
    const double values[] = {stage.Depth, stage.Area, stage.Perim, at.TopWidth,
                             at.Storage,  at.Flow,    reach.MValueAtDepth(stage.Depth)};
    for (int i = 0; i <= last; ++i)
      columns.WriteRight(i, specs[i].Unit->FormatValue(values[i], false), i == last);
  }
}

void TReachReportForm::WriteSegmentTable(TOutSum& out) {
  TReach& reach = Reach();
  const int count = reach.SegmentCount();
  const bool roughness = reach.ManMode != TManningMode::Const;
  out.WriteLine();
  out.EnsureLines(count + 2, 1);
  const int pad = out.Canvas->TextWidth("   ");
  const TUnit& elev = Unit("Elev");
  const TUnit& depth = Unit("FlowDepth");
  const TUnit& n = Unit("n");
  const auto label = [](const TUnit& unit) { return unit.LongLabelInParens(); };
  TSummaryColumns columns(out);
  const int offset = columns.Add({elev.FormatMaxSample(false), "Offset", label(elev)}, pad);
  const int elevation = columns.Add({elev.FormatMaxSample(false), "Elevation", label(elev)}, pad);
  const int channel = columns.Add({depth.FormatMaxSample(false), "Chan.Depth", label(depth)}, pad);
  const int nColumn = columns.Add({n.FormatMaxSample(false), "n", label(n)}, pad, roughness);
  int descriptionWidth = out.Canvas->TextWidth("Description");
  for (int i = 0; i < count; ++i)
    descriptionWidth =
        std::max(descriptionWidth, out.Canvas->TextWidth(reach.GetSegment(i).Mannings.Desc));
  columns.WriteRight(offset, "Offset");
  columns.WriteRight(elevation, "Elevation");
  columns.WriteRight(channel, "Chan.Depth");
  columns.WriteRight(nColumn, "n");
  WriteAtX(out, roughness ? "Description" : "", columns.Right(nColumn) + pad, TOutSum::wmLeft,
           true);
  columns.WriteRight(offset, label(elev));
  columns.WriteRight(elevation, label(elev));
  columns.WriteRight(channel, label(depth));
  columns.WriteRight(nColumn, label(n), true);
  out.WriteRule(roughness ? columns.End() + pad + descriptionWidth : columns.End());
  const double first = count > 0 ? reach.GetSegment(0).Elev : 0;
  for (int i = 0; i < count; ++i) {
    const TReachSegment& segment = reach.GetSegment(i);
    columns.WriteRight(offset, elev.FormatValue(segment.Dist, false));
    columns.WriteRight(elevation, elev.FormatValue(segment.Elev, false));
    columns.WriteRight(channel, depth.FormatValue(first - segment.Elev, false));
    if (roughness && i > 0) {
      columns.WriteRight(nColumn, n.FormatValue(segment.Mannings.N, false));
      // The description ends the line: a long one goes on over the next lines.
      WriteAtX(out, segment.Mannings.Desc, columns.Right(nColumn) + pad, TOutSum::wmLeft, true);
    } else {
      out.WriteText({}, 0, TOutSum::wmLeft, true);
    }
  }
}
