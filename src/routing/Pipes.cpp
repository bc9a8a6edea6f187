// Culvert barrels and pipes. Outlet control is the full-flow energy equation of culvert practice
// (FHWA HDS-5): H = (1 + Ke) V^2/2g + n^2 L V^2 / (k R^1.333), with k = 2.2 (English) or 1
// (Metric) and the downstream level the higher of the tailwater and an estimated outlet depth;
// inlet control treats the entrance as an orifice or weir.
#include "routing/Pipes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Devices.h"

namespace {

constexpr int DefaultDepthSteps = 100;
constexpr int MaxDepthSteps = 100000;  // the strip table is allocated from this count
// Outlet depth estimated as this share of the headwater depth above the fill.
constexpr double OutletDepthShare = 0.75;
constexpr double FrictionExponent = 1.333;

}  // namespace

TPipe::TPipe(TNode* owner)
    : Project(owner->Project),
      Owner(owner),
      ManningFactor(Project->CalcSystem == TUnitsSystem::Metric ? 1.0 : 2.2),
      TwoG(Project->CalcSystem == TUnitsSystem::Metric ? 19.62 : 64.4) {}

// ---- Setters ----

void TPipe::SetShape(const TPipeShape& value) {
  Shape = value;
  Invalidate();
}

void TPipe::SetLength(double value) {
  Length = value;
  Invalidate();
}

void TPipe::SetMannings(const TMannings& value) {
  Mannings = value;
  Invalidate();
}

void TPipe::SetCC(double value) {
  CC = value;
  Invalidate();
}

void TPipe::SetKe(double value) {
  Ke = value;
  Invalidate();
}

void TPipe::SetEntrance(const std::string& value) {
  Entrance = value;
  Invalidate();
}

void TPipe::SetInvert(double value) {
  Invert = value;
  Invalidate();
}

void TPipe::SetOutletInvert(double value) {
  OutletInvert = value;
  Invalidate();
}

void TPipe::Invalidate() {
  Cache.Reset();
  InletTableValid = false;
}

void TPipe::Assign(const TPipe& source, bool notify) {
  Owner->SetFloatField(Invert, source.Invert, notify);
  Owner->SetFloatField(OutletInvert, source.OutletInvert, notify);
  Owner->SetFloatField(Length, source.Length, notify);
  std::array<double, 7> block = PipeShapeBlock(Shape);
  auto kind = static_cast<uint8_t>(Shape.Shape);
  if (Owner->SetFloatBlock(block, kind, PipeShapeBlock(source.Shape),
                           static_cast<uint8_t>(source.Shape.Shape), notify))
    Shape = PipeShapeFromBlock(block, kind);
  Owner->SetManningsField(Mannings, source.Mannings, notify);
  Owner->SetStringField(Entrance, source.Entrance, notify);
  Owner->SetFloatField(Ke, source.Ke, notify);
  Owner->SetFloatField(CC, source.CC, notify);
  Owner->SetIntField(DepthSteps, source.DepthSteps, notify);
  Invalidate();
}

// ---- Keys ----

void TPipe::ReadFromList(TStringList& lines) {
  TakeFileValue(lines, "Invert", *Project, TUnitType::Length, Invert);
  TakeFileValue(lines, "OutletInvert", *Project, TUnitType::Length, OutletInvert);
  TakeFileValue(lines, "Length", *Project, TUnitType::Length, Length, TQuantity::Length);
  ReadPipeShape(lines, Shape, *Project);
  ReadManning(lines, Mannings);
  std::string value;
  if (TakeKeyValue(lines, "Entrance", value)) Entrance = value;
  TakeFileValue(lines, "Ke", *Project, TUnitType::None, Ke, TQuantity::Coefficient);
  TakeFileValue(lines, "CC", *Project, TUnitType::None, CC, TQuantity::Coefficient);
  if (TakeKeyValue(lines, "DepthSteps", value)) {
    const int steps = StrToInt(value);
    // The strip table is allocated from the count a file gives.
    if (steps < 1 || steps > MaxDepthSteps)
      throw Exception("DepthSteps must be from 1 to " + IntToStr(MaxDepthSteps) + ": " + value);
    DepthSteps = steps;
  }
  Invalidate();
}

void TPipe::WriteToList(TStringList& lines) const {
  const auto writeValue = [&](const char* key, TUnitType type, double value) {
    if (value != 0) lines.push_back(std::string(key) + "=" + Project->FormatFileValue(type, false, value));
  };
  writeValue("Invert", TUnitType::Length, Invert);
  writeValue("OutletInvert", TUnitType::Length, OutletInvert);
  writeValue("Length", TUnitType::Length, Length);
  WritePipeShape(lines, Shape, *Project);
  WriteManning(lines, Mannings);
  if (!Entrance.empty()) lines.push_back("Entrance=" + Entrance);
  writeValue("Ke", TUnitType::None, Ke);
  writeValue("CC", TUnitType::None, CC);
  if (DepthSteps != DefaultDepthSteps) lines.push_back("DepthSteps=" + IntToStr(DepthSteps));
}

// ---- Geometry ----

double TPipe::Slope() const {
  if (!(Length > 0)) throw Exception("Invalid length");
  return (Invert - OutletInvert) / Length;
}

TPipeShapeText TPipe::ShapeText() const { return PipeShapeText(Shape, *Project, false); }

TSectionData TPipe::SectionProps(double depth) { return ShapeSectionProps(Shape, Cache, depth); }

TSectionData TPipe::FullFlowProps() { return SectionProps(Rise()); }

TPipeSectionRow TPipe::SectionAt(double depth) { return {depth, SectionProps(depth)}; }

double TPipe::Rise() const { return PipeRise(Shape); }

double TPipe::HigherInvert() const { return std::max(Invert, OutletInvert); }

double TPipe::LowerInvert() const { return std::min(Invert, OutletInvert); }

// ---- Automatic sizing ----

bool TPipe::Resize(bool up, bool down) {
  const double step = Project->SizeStep;
  bool changed = false;
  // Without an increment there are no sizes to step through.
  if (step > 0 && (Shape.Shape == TPipeShapeType::Round || Shape.Shape == TPipeShapeType::Box)) {
    const double lower = step * std::ceil(Project->SizeMin / step - 0.00001);
    const double upper = step * std::floor(Project->SizeMax / step + 0.00001);
    const double tolerance = step / 10;
    const double direction = up ? 1 : (down ? -1 : 0);
    // One dimension: the nearest standard size, then one step the asked way unless the rounding
    // already went that way; kept only when it really moved that way.
    const auto adjust = [&](double& x) {
      const double old = x;
      x = std::max(RoundToMultiple(step, x), lower);
      if (direction == 0) return true;
      if (!((x - old) * direction > tolerance)) x += direction * step;
      x = std::max(lower, std::min(x, upper));
      if ((x - old) * direction > tolerance) return true;
      x = old;
      return false;
    };
    if (Shape.Shape == TPipeShapeType::Round) {
      changed = adjust(Shape.Diam);
    } else {
      const bool width = adjust(Shape.Width);
      const bool height = adjust(Shape.Height);
      changed = width || height;
    }
  }
  if (changed) Invalidate();
  Owner->Changed(false, true, true);
  return changed;
}

TSizingOutcome SizeBarrelByPasses(TPipe& barrel, const TSizingOptions& options, double margin,
                                  const std::function<TSizingPass()>& pass) {
  TSizingOutcome outcome;
  outcome.SizeBefore = barrel.ShapeText().Size;
  if (options.Increase && options.Decrease) barrel.Resize(false, false);
  bool increased = false;
  bool decreased = false;
  for (;;) {
    const TSizingPass result = pass();
    if (outcome.LimitReached) break;
    bool up = false;
    if ((options.Increase || decreased) && result.Peak > result.Limit)
      up = true;
    else if (!(options.Decrease && !increased && result.Peak < result.Limit - margin))
      break;
    if (barrel.Resize(up, !up))
      (up ? increased : decreased) = true;
    else
      outcome.LimitReached = true;
  }
  outcome.SizeAfter = barrel.ShapeText().Size;
  return outcome;
}

// ---- Flow ----

TDeviceFlowData TPipe::CulvertFlow(double headwater, double tailwater) {
  const double higher = HigherInvert();
  const double H = headwater - higher;
  const double t = tailwater - higher;
  if (H <= Shape.Fill || H <= t) return {};

  TDeviceFlowData inlet = InletControl(H, t);
  inlet.Control = fcInlet;

  // The depth at the outlet, estimated from the headwater depth above the fill at the inlet.
  const double depth =
      std::min(Shape.Fill + OutletDepthShare * (headwater - Invert - Shape.Fill), Rise());
  const double lower = LowerInvert();
  const double outletLevel = std::max(tailwater, OutletInvert + Shape.Fill);
  TDeviceFlowData outlet;
  double level = lower + depth;
  outlet.Control = fcBarrel;
  if (outletLevel > level) {
    level = outletLevel;
    outlet.Control = fcOutlet;
  }
  const double dH = headwater - level;
  const TSectionData section = SectionProps(depth);
  if (dH <= 0 || section.HydRadius <= 0) return {};
  const double n = Mannings.N;
  const double friction =
      n * n * Length / (ManningFactor * std::pow(section.HydRadius, FrictionExponent));
  outlet.Velocity = std::sqrt(dH / (friction + (1 + Ke) / TwoG));
  outlet.Area = section.Area;
  outlet.Flow = outlet.Velocity * section.Area;
  return LesserFlow(inlet, outlet);
}

TDeviceFlowData TPipe::InletControl(double H, double t) {
  if (H <= 0 || H <= t) return {};
  const double Cd = CC / (1 + Ke);
  const TUnitsSystem units = Project->CalcSystem;
  switch (Shape.Shape) {
    case TPipeShapeType::None:
      return {};
    case TPipeShapeType::Round:
      if (Shape.Fill == 0)
        return CircularOrificeFlow(units, TOrientation::Vert, true, Cd, Shape.Diam, H, t);
      return SlicedInletFlow(H, t, Cd);
    case TPipeShapeType::Box:
      return RectangularOrificeFlow(units, TOrientation::Vert, true, Cd, Shape.Width,
                                    Shape.Height - Shape.Fill, H - Shape.Fill, t - Shape.Fill);
    case TPipeShapeType::Arch:
    case TPipeShapeType::PipeArch:
    case TPipeShapeType::Elliptical:
    case TPipeShapeType::Ellipse:
      return SlicedInletFlow(H, t, Cd);
  }
  return {};
}

void TPipe::BuildInletTable() {
  const double dz = Rise() / DepthSteps;
  InletTable.assign(static_cast<std::size_t>(DepthSteps) + 1, {});
  for (std::size_t i = 0; i < InletTable.size(); ++i) InletTable[i] = SectionAt(i * dz);
  InletTableValid = true;
}

TDeviceFlowData TPipe::SlicedInletFlow(double H, double t, double Cd) {
  const double rise = Rise();
  TDeviceFlowData result;
  if (rise <= 0 || DepthSteps < 1) return result;
  const double dz = rise / DepthSteps;
  if (!InletTableValid) BuildInletTable();
  const double free = std::max(t, 0.0);
  const double h = H - free;
  if (h <= 0) return result;

  // The part below the tailwater passes at the full head difference.
  double previousDepth = 0;
  double previousArea = 0;
  const double submerged = std::min(t, rise);
  if (submerged > Shape.Fill) {
    const TSectionData at = SectionProps(submerged);
    result.Area = at.Area;
    result.Flow = std::sqrt(h) * at.Area;
    previousDepth = submerged;
    previousArea = at.Area;
  }
  // Free strips above it, each at the head on its middle, up to the headwater.
  if (rise - free > 0) {
    const auto first = static_cast<std::size_t>(previousDepth / dz);
    for (std::size_t i = std::min(first, InletTable.size() - 1); i < InletTable.size(); ++i) {
      const TPipeSectionRow& row = InletTable[i];
      double depth = row.Depth;
      double area = row.Section.Area;
      if (depth > previousDepth) {
        if (depth > Shape.Fill) {
          if (depth > H) {
            depth = H;
            area = SectionProps(H).Area;
          }
          const double strip = area - previousArea;
          const double head = H - (depth + previousDepth) / 2;
          if (head > 0 && strip > 0) {
            result.Area += strip;
            result.Flow += std::sqrt(head) * strip;
          }
        }
        previousDepth = depth;
        previousArea = area;
      }
      if (row.Depth >= H) break;
    }
  }
  result.Flow *= Cd * std::sqrt(TwoG);
  if (result.Area > 0) result.Velocity = result.Flow / result.Area;
  result.Control = fcOrifice;
  return result;
}
