// Conduit cross-sections: arch and three-radius constructions, section properties at a depth, the
// corner-radius solver, project-file keys and report texts.
#include "routing/PipeUtils.h"

#include <cmath>
#include <utility>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"
#include "routing/ProjectFileValues.h"

namespace {

// Computes the flow section of a conduit at a depth and carries pipe shapes to and from project
// lines, number blocks and report texts. ShapeSectionProps picks the law by the stored kind;
// arches and three-radius shapes first fill a cache of joint points and full sections, then add or
// subtract circle segments. The caller owns that cache, which is rebuilt when the shape no longer
// equals the one it was built for. SolveCornerRadius only returns a radius, so its caller has to
// store it before asking for sections.
bool IsThreeRadius(TPipeShapeType kind) {
  return kind == TPipeShapeType::PipeArch || kind == TPipeShapeType::Elliptical;
}

// ---- Arch ----

void BuildArchCache(const TPipeShape& shape, TShapeCache& cache) {
  cache = TShapeCache{};
  // The arc's rise over the full width leaves the rest of the height to the vertical walls. With
  // Width 4, Rtop 2.5 and Height 3 the rise is 2.5 - 1.5 = 1, so the walls are 2 high.
  const double rise = ChordOffset(2 * shape.Rtop, shape.Width);
  double wall = shape.Height - rise;
  // Rounding can leave a wall slightly off zero when the arc takes the whole height; snapping it
  // keeps the next check from refusing a valid shape.
  if (std::abs(wall) < 0.0001) wall = 0;
  if (wall < 0) throw Exception("Invalid arch geometry");
  cache.HalfWidth = shape.Width / 2;
  cache.WallHeight = wall;
  cache.Lower = TrapezoidSectionProps(shape.Width, wall, 0, 0);
  // A zero wall still has the floor in its wetted perimeter.
  cache.Lower.WetPerim = std::max(cache.Lower.WetPerim, shape.Width);
  // The cap is computed as the bottom segment of a circle filled to the rise, which by symmetry
  // has the same area and arc length.
  cache.Full = AddSections(cache.Lower, CircleSectionProps(2 * shape.Rtop, rise, 0));
  cache.Full.TopWidth = 0;
  cache.Full.MaxWidth = shape.Width;
  // Recorded last, after the geometry check that can throw, so the cache is not marked as holding
  // this shape before its sections are complete.
  cache.BuiltFor = shape;
  cache.Built = true;
}

TSectionData UnfilledArch(const TPipeShape& shape, const TShapeCache& cache, double y) {
  TSectionData s;
  if (y <= 0) return s;
  if (y <= cache.WallHeight) {
    s.Area = shape.Width * y;
    s.WetPerim = shape.Width + 2 * y;
    s.HydRadius = s.Area / s.WetPerim;
    s.TopWidth = shape.Width;
    s.MaxWidth = shape.Width;
    return s;
  }
  if (y < shape.Height) {
    // The dry circle segment above the water line is taken off the full section.
    s = SubtractSections(cache.Full, CircleSectionProps(2 * shape.Rtop, shape.Height - y, 0));
    // The subtraction takes its widths from the dry segment. Its chord is the right water surface,
    // but its greatest width is not the arch's, which lies at the walls.
    s.MaxWidth = shape.Width;
    return s;
  }
  return cache.Full;
}

// ---- Pipe Arch and Elliptical ----

std::string GeometryName(const TPipeShape& shape) {
  return shape.Shape == TPipeShapeType::Elliptical ? "elliptical" : "pipe arch";
}

[[noreturn]] void RaiseThreeRadiusGeometry(const TPipeShape& shape, const std::string& reason) {
  throw Exception("Invalid " + GeometryName(shape) + " geometry: " + reason);
}

// Radii that cannot form the construction would give square roots of negative numbers or arcs
// that do not meet; they are refused with the reason instead of producing NaN sections.
void CheckThreeRadiusRadii(const TPipeShape& shape) {
  const double halfWidth = shape.Width / 2;
  const auto g = [](double x) { return FloatToStrG(x); };
  // The negated comparisons also refuse NaN, which would pass a plain "Rcor <= 0" test.
  if (!(shape.Rcor > 0))
    RaiseThreeRadiusGeometry(shape, "corner radius " + g(shape.Rcor) + " is not positive");
  if (!(shape.Rcor < halfWidth))
    RaiseThreeRadiusGeometry(shape, "corner radius " + g(shape.Rcor) +
                                        " is not less than half the width " + g(halfWidth));
  if (!(shape.Rcor < shape.Rtop))
    RaiseThreeRadiusGeometry(shape, "corner radius " + g(shape.Rcor) +
                                        " is not less than the top radius " + g(shape.Rtop));
  // With Rcor below half the width, this keeps Rbot - Rcor at or above Xc, so the root for Yc in
  // BuildPipeArchCache has no negative argument and the divisor for Xb is positive.
  if (!(shape.Rbot >= halfWidth))
    RaiseThreeRadiusGeometry(shape, "bottom radius " + g(shape.Rbot) +
                                        " is less than half the width " + g(halfWidth));
  if (!(shape.Rtop >= halfWidth))
    RaiseThreeRadiusGeometry(shape, "top radius " + g(shape.Rtop) +
                                        " is less than half the width " + g(halfWidth));
}

// Area, wetted perimeter and top width of the corner band from the lower tangent point up to the
// point (x, y) on the right corner arc: two circular segments and the trapezoid between the chords.
TSectionData CornerBand(const TShapeCache& cache, double Rcor, double x, double y) {
  const double chord = std::hypot(x - cache.Xb, y - cache.Yb);
  // The chord between the two arc points gives the central angle. BuildPipeArchCache has already
  // refused a chord longer than the corner diameter, so the limit of 1 only absorbs rounding that
  // would make asin return NaN.
  const double angle = 2 * std::asin(std::min(1.0, chord / (2 * Rcor)));
  TSectionData band;
  // One circular segment is R^2 (angle - sin angle) / 2, so the left and right ones together drop
  // the half. The trapezoid has parallel sides 2 Xb and 2 x, whose mean is Xb + x.
  band.Area = Rcor * Rcor * (angle - std::sin(angle)) + (cache.Xb + x) * (y - cache.Yb);
  band.WetPerim = 2 * angle * Rcor;
  band.TopWidth = 2 * x;
  band.MaxWidth = band.TopWidth;
  return band;
}

void BuildPipeArchCache(const TPipeShape& shape, TShapeCache& cache) {
  CheckThreeRadiusRadii(shape);
  cache = TShapeCache{};
  const double Rtop = shape.Rtop;
  const double Rbot = shape.Rbot;
  const double Rcor = shape.Rcor;
  // Coordinates start at the invert on the vertical axis. Tangent arcs have their centres in line
  // with the joint, so the corner centre lies Rbot - Rcor from the bottom arc's centre, and
  // stretching that line to Rbot gives the joint (Xb, Yb). Width 6, Height 4, Rtop = Rbot = 3.5
  // and Rcor 1 give Xc 2, Yc 2, Xb 2.8 and Yb 1.4.
  cache.Xc = shape.Width / 2 - Rcor;
  cache.Yc = Rbot - std::sqrt((Rbot - Rcor) * (Rbot - Rcor) - cache.Xc * cache.Xc);
  cache.Xb = cache.Xc * Rbot / (Rbot - Rcor);
  cache.Yb = Rbot - std::sqrt(std::max(0.0, Rbot * Rbot - cache.Xb * cache.Xb));
  // The same construction from the top arc, whose centre is at height Height - Rtop. In the
  // example that centre is at 0.5, giving Xt 2.8 and Yt 2.6.
  cache.Xt = cache.Xc * Rtop / (Rtop - Rcor);
  cache.Yt = std::sqrt(std::max(0.0, Rtop * Rtop - cache.Xt * cache.Xt)) + (shape.Height - Rtop);
  if (!(cache.Yt > cache.Yb))
    RaiseThreeRadiusGeometry(shape, "the corner arcs do not fit between the top and bottom arcs");
  const double chord = std::hypot(cache.Xt - cache.Xb, cache.Yt - cache.Yb);
  if (chord > 2 * Rcor * (1 + 1e-9))
    RaiseThreeRadiusGeometry(shape, "corner radius " + FloatToStrG(Rcor) +
                                        " is too small to join the top and bottom arcs");
  // The sections stack upwards: bottom segment to Yb, corner band to Yt, then the top cap, again
  // taken as a circle filled from below.
  cache.Lower = CircleSectionProps(2 * Rbot, cache.Yb, 0);
  cache.LowerMiddle = AddSections(cache.Lower, CornerBand(cache, Rcor, cache.Xt, cache.Yt));
  cache.Full = AddSections(cache.LowerMiddle, CircleSectionProps(2 * Rtop, shape.Height - cache.Yt, 0));
  cache.Full.TopWidth = 0;
  cache.Full.MaxWidth = shape.Width;
  cache.BuiltFor = shape;
  cache.Built = true;
}

TSectionData UnfilledPipeArch(const TPipeShape& shape, const TShapeCache& cache, double y) {
  if (y <= 0) return {};
  if (y <= cache.Yb) return CircleSectionProps(2 * shape.Rbot, y, 0);
  if (y <= cache.Yt) {
    // The height is measured from the bottom of the corner circle, at Yc - Rcor. In the example y
    // = 2 is 1 above it, where the chord is 2, so x = 1 + 2 = 3, half the width.
    const double x = ChordWidth(2 * shape.Rcor, y - cache.Yc + shape.Rcor) / 2 + cache.Xc;
    TSectionData band = CornerBand(cache, shape.Rcor, x, y);
    // Below the corner centre the walls still widen, so the water surface is the greatest width;
    // from Yc upwards the full width has been passed.
    band.MaxWidth = y < cache.Yc ? band.TopWidth : shape.Width;
    return AddSections(cache.Lower, band);
  }
  if (y < shape.Height) {
    TSectionData s =
        SubtractSections(cache.Full, CircleSectionProps(2 * shape.Rtop, shape.Height - y, 0));
    s.MaxWidth = shape.Width;
    return s;
  }
  return cache.Full;
}

// Tested before a cache is built, so a shape without dimensions gives an empty section instead of
// an invalid geometry error.
bool HasArea(const TPipeShape& shape) { return shape.Width > 0 && shape.Height > 0; }

}  // namespace

// ---- the record ----

TPipeShapeType InferPipeShape(const TPipeShape& shape) {
  // A diameter wins over all other dimensions. A 6 by 4 shape is Elliptical with Rtop = Rbot =
  // 3.5, PipeArch with two different radii, Arch with Rtop alone and Box otherwise, even with Rbot
  // alone. Ellipse is never inferred, so it has to be named.
  if (shape.Diam > 0) return TPipeShapeType::Round;
  if (shape.Width <= 0 || shape.Height <= 0) return TPipeShapeType::None;
  if (shape.Rtop > 0 && shape.Rbot > 0)
    return shape.Rtop == shape.Rbot ? TPipeShapeType::Elliptical : TPipeShapeType::PipeArch;
  if (shape.Rtop > 0) return TPipeShapeType::Arch;
  return TPipeShapeType::Box;
}

double PipeRise(const TPipeShape& shape) {
  return shape.Shape == TPipeShapeType::Round ? shape.Diam : shape.Height;
}

double PipeSpan(const TPipeShape& shape) {
  return shape.Shape == TPipeShapeType::Round ? shape.Diam : shape.Width;
}

// ---- sections ----

TSectionData ArchSectionProps(const TPipeShape& shape, TShapeCache& cache, bool withFill, double depth) {
  if (!HasArea(shape)) return {};
  // The build has to come before the law below, which reads the cache by reference.
  if (!cache.Built || !(cache.BuiltFor == shape)) BuildArchCache(shape, cache);
  const auto unfilled = [&](double y) { return UnfilledArch(shape, cache, y); };
  if (withFill && shape.Fill > 0) return SectionWithFill(shape.Fill, shape.Height, depth, unfilled);
  return unfilled(depth);
}

TSectionData PipeArchSectionProps(const TPipeShape& shape, TShapeCache& cache, bool withFill,
                                  double depth) {
  if (!HasArea(shape)) return {};
  if (!cache.Built || !(cache.BuiltFor == shape)) BuildPipeArchCache(shape, cache);
  const auto unfilled = [&](double y) { return UnfilledPipeArch(shape, cache, y); };
  if (withFill && shape.Fill > 0) return SectionWithFill(shape.Fill, shape.Height, depth, unfilled);
  return unfilled(depth);
}

TSectionData ShapeSectionProps(const TPipeShape& shape, TShapeCache& cache, double depth) {
  // Applied ahead of every kind: a depth at the fill, or above it by no more than rounding, counts
  // as dry. Without fill the test is skipped and each law deals with a zero depth itself.
  if (shape.Fill > 0 && depth - shape.Fill < 1e-12) return {};
  switch (shape.Shape) {
    case TPipeShapeType::None:
      return {};
    case TPipeShapeType::Round:
      return CircleSectionProps(shape.Diam, depth, shape.Fill);
    case TPipeShapeType::Box:
      return BoxSectionProps(shape.Width, shape.Height, depth, shape.Fill);
    case TPipeShapeType::Arch:
      return ArchSectionProps(shape, cache, true, depth);
    case TPipeShapeType::PipeArch:
    case TPipeShapeType::Elliptical:
      return PipeArchSectionProps(shape, cache, true, depth);
    case TPipeShapeType::Ellipse:
      return EllipseSectionProps(shape.Width, shape.Height, depth, shape.Fill);
  }
  return {};  // a code read from outside the table
}

TSectionData FullSectionProps(const TPipeShape& shape) {
  // The cache lives for this call only, so arches and three-radius shapes are built anew each
  // time; repeated queries are cheaper through ShapeSectionProps with a kept cache. Any fill is
  // still taken off.
  TShapeCache cache;
  return ShapeSectionProps(shape, cache, PipeRise(shape));
}

// ---- corner radius ----

namespace {

// Height over side c of the triangle with sides a, b and c (Heron).
double TriangleHeight(double a, double b, double c) {
  const double s = (a + b + c) / 2;
  // The height is twice the area over the base. Flat triangles are refused along with impossible
  // ones.
  if (s - a > 0 && s - b > 0 && s - c > 0 && c > 0)
    return 2 * std::sqrt(s * (s - a) * (s - b) * (s - c)) / c;
  throw EInvalidShapeArgument("Invalid Geometry");
}

// Span of a three-radius shape for a trial corner radius, less the wanted width. The triangle
// joins the top and bottom arc centres and the corner centre; its height is the corner centre's
// offset from the axis.
double SpanResidual(const TPipeShape& shape, double r) {
  // The trial radius cancels out of two triangle conditions, which come down to Rtop and Rbot each
  // exceeding half the height. The third needs r below half the height. For Width 6, Height 4 and
  // both radii 3.5, r = 1 gives sides 2.5, 2.5 and 3, a height of 2 and a residual of 2 (2 + 1) -
  // 6 = 0.
  const double centres = shape.Rtop + shape.Rbot - shape.Height;
  return 2 * (TriangleHeight(shape.Rtop - r, shape.Rbot - r, centres) + r) - shape.Width;
}

}  // namespace

double SolveCornerRadius(const TPipeShape& shape) {
  double low = 0;
  // At exactly half the height the triangle is flat and TriangleHeight throws, so the bracket
  // stops just short of it.
  double high = 0.499 * shape.Height;
  double lowResidual = SpanResidual(shape, low);
  // Equal signs at both ends mean no bracketed root. A zero product passes, since an end is then
  // itself a solution.
  if (lowResidual * SpanResidual(shape, high) > 0) throw EInvalidShapeArgument("No Corner Solution");
  // Fourteen halvings and the final midpoint leave an error of at most 0.499 Height / 2^15, about
  // 0.000015 of the height.
  for (int halving = 0; halving < 14; ++halving) {
    const double middle = (low + high) / 2;
    const double middleResidual = SpanResidual(shape, middle);
    if (lowResidual * middleResidual > 0) {
      low = middle;
      lowResidual = middleResidual;
    } else {
      high = middle;
    }
  }
  return (low + high) / 2;
}

// ---- file keys ----

namespace {

// Takes a key's value as a number or fraction divided by factor; false when the key is absent.
bool TakeLength(TStringList& lines, const char* key, double factor, double& value) {
  std::string text;
  if (!TakeKeyValue(lines, key, text)) return false;
  // The range check sees the scaled value, while the original text is passed along with it. With a
  // factor of 12, a value of 48 becomes 4. An absent key leaves the value as it was.
  value = StrToFraction(text) / factor;
  CheckFileValue(TQuantity::Length, value, key, text);
  return true;
}

}  // namespace

bool ReadPipeShapeScaled(TStringList& lines, TPipeShape& shape, double factor) {
  shape = TPipeShape{};
  std::string text;
  if (TakeKeyValue(lines, "Shape", text)) shape.Shape = StrToPipeShape(text);
  TakeLength(lines, "Diam", factor, shape.Diam);
  // Diam has to be read first: when it is not zero, the width, height and radius keys are not
  // taken and those fields keep their defaults.
  if (shape.Diam == 0) {
    TakeLength(lines, "Width", factor, shape.Width);
    TakeLength(lines, "Height", factor, shape.Height);
  }
  TakeLength(lines, "Fill", factor, shape.Fill);
  if (shape.Diam == 0) {
    TakeLength(lines, "Rtop", factor, shape.Rtop);
    TakeLength(lines, "Rbot", factor, shape.Rbot);
    TakeLength(lines, "Rcor", factor, shape.Rcor);
  }
  // A named kind is kept even if the dimensions suggest another. The result is false only when
  // neither the name nor the dimensions yield a kind.
  if (shape.Shape == TPipeShapeType::None) shape.Shape = InferPipeShape(shape);
  return shape.Shape != TPipeShapeType::None;
}

bool ReadPipeShape(TStringList& lines, TPipeShape& shape, const TFileValueConverter& files) {
  return ReadPipeShapeScaled(lines, shape, files.ReadFactor(TUnitType::Length));
}

void WritePipeShape(TStringList& lines, const TPipeShape& shape, const TFileValueConverter& files) {
  const TPipeShapeType kind = shape.Shape;
  // None, Arch and Ellipse always name themselves; any other kind does when its dimensions
  // would read back as a different kind (a box with a stale top radius, say).
  if (kind == TPipeShapeType::None || kind == TPipeShapeType::Arch ||
      kind == TPipeShapeType::Ellipse || InferPipeShape(shape) != kind)
    lines.push_back("Shape=" + PipeShapeToStr(kind));
  // A diameter is read back without width, height or radii: those are not written beside it,
  // so that the file opens again.
  const bool round = shape.Diam != 0;
  const std::pair<const char*, double> dimensions[] = {
      {"Diam", shape.Diam}, {"Width", round ? 0 : shape.Width}, {"Height", round ? 0 : shape.Height},
      {"Fill", shape.Fill}, {"Rtop", round ? 0 : shape.Rtop},   {"Rbot", round ? 0 : shape.Rbot},
      {"Rcor", round ? 0 : shape.Rcor}};
  // Zero values need no line, because ReadPipeShapeScaled starts from a default shape and an
  // absent key changes nothing.
  for (const auto& [key, value] : dimensions)
    if (value != 0) lines.push_back(std::string(key) + "=" + files.Format(TUnitType::Length, value));
}

bool ReadPipeShape(TStringList& lines, TPipeShape& shape, const TProject& project) {
  return ReadPipeShape(lines, shape, TProjectFileValues(project));
}

void WritePipeShape(TStringList& lines, const TPipeShape& shape, const TProject& project) {
  WritePipeShape(lines, shape, TProjectFileValues(project));
}

// ---- copying ----

std::array<double, 7> PipeShapeBlock(const TPipeShape& shape) {
  // The order has to match the indexes in PipeShapeFromBlock. The kind is not in the block and
  // travels separately.
  return {shape.Diam, shape.Width, shape.Height, shape.Fill, shape.Rtop, shape.Rbot, shape.Rcor};
}

TPipeShape PipeShapeFromBlock(const std::array<double, 7>& block, uint8_t kind) {
  TPipeShape shape;
  shape.Diam = block[0];
  shape.Width = block[1];
  shape.Height = block[2];
  shape.Fill = block[3];
  shape.Rtop = block[4];
  shape.Rbot = block[5];
  shape.Rcor = block[6];
  // The cast does not check the code, so a value outside the enumeration can end up in the shape;
  // ShapeSectionProps answers it with an empty section.
  shape.Shape = static_cast<TPipeShapeType>(kind);
  return shape;
}

// ---- texts ----

TPipeShapeText PipeShapeText(const TPipeShape& shape, const TLengthFormatter& formatLength,
                             bool markWidthHeight) {
  TPipeShapeText texts;
  const TPipeShapeType kind = shape.Shape;
  texts.ShapeName = "  " + PipeShapeToStr(kind);
  if (kind == TPipeShapeType::Round) {
    texts.Size = formatLength(shape.Diam);
  } else {
    texts.Size = formatLength(shape.Width) + (markWidthHeight ? " W x " : " x ") +
                 formatLength(shape.Height) + (markWidthHeight ? " H" : "");
    // With plain number formatting, an Elliptical shape reads "6 x 4, R=3.5" and a PipeArch adds
    // its bottom radius, as in "6 x 4, R=3.5/5". Box and Ellipse show the size alone.
    if (kind == TPipeShapeType::Arch || IsThreeRadius(kind)) texts.Size += ", R=" + formatLength(shape.Rtop);
    if (kind == TPipeShapeType::PipeArch) texts.Size += "/" + formatLength(shape.Rbot);
  }
  if (shape.Fill > 0) texts.FillText = "  w/ " + formatLength(shape.Fill) + " inside fill";
  return texts;
}

TPipeShapeText PipeShapeText(const TPipeShape& shape, const TProject& project, bool markWidthHeight) {
  // The Diam unit formats every length here, including width, height, radii and fill.
  const TUnit& unit = project.GetUnit("Diam");
  return PipeShapeText(shape, [&unit](double value) { return unit.FormatValue(value, true); },
                       markWidthHeight);
}
