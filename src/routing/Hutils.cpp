// Stateless hydraulic formulas: sections, storage shapes, weirs, orifices, Hazen-Williams, tubes.
// Weir and orifice laws follow the classical sharp-crested and orifice equations (Q = C L H^1.5,
// Q = Cd A sqrt(2 g h)); Villemonte's (1 - (t/H)^n)^0.385 reduces submerged weirs.
#include "routing/Hutils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "project/PXTypes.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// Turns heads, depths and dimensions into section properties, storage volumes and flow records,
// keeping no state between calls. Gravity and the empirical coefficients come from one table per
// units system, so lengths must be in that system's unit. The weir and orifice laws return no flow
// without a head or when the tailwater reaches the headwater. Compound laws are built from the
// simple ones: a horizontal orifice may be limited by the weir flow over its edge, a sloped crest
// is half a vee notch plus a level crest, and the tube solution inverts TubeHead by iteration.
constexpr double Pi = std::numbers::pi;

// Constants that switch with the units system.
struct TUnitsConstants {
  double Gravity;         // ft/s2 or m/s2
  double ManningFactor;   // 1.486 or 1
  double HazenFactor;     // 1.318 or 0.85
  double TubeTolerance;   // head tolerance of the tube flow solution, length units
  double RehbockDivisor;  // the English weir coefficient divided by this gives the Metric one
};

// The reference is to a static table, so callers may hold it. An undefined units system raises an
// error instead of calculating with the wrong constants.
const TUnitsConstants& UnitsConstants(TUnitsSystem units) {
  static const TUnitsConstants english{32.2, 1.486, 1.318, 0.00001, 1.0};
  // The tolerance is the same length in both systems (0.00001 ft = 3.048e-6 m). A weir coefficient
  // carries the square root of a length, hence the divisor: 3.27 / 1.81 = 1.807.
  static const TUnitsConstants metric{9.81, 1.0, 0.85, 3.048e-6, 1.81};
  if (units == TUnitsSystem::English) return english;
  if (units == TUnitsSystem::Metric) return metric;
  throw InternalError("Units system not defined: " + UnitsSystemToStr(units));
}

// A zero or negative denominator gives 0, so empty sections and flows without area yield a zero
// radius or velocity instead of a division by zero.
double RatioOrZero(double numerator, double denominator) {
  return denominator > 0 ? numerator / denominator : 0.0;
}

// Velocity from flow and area, and the control, once the flow is known.
void FinishFlow(TDeviceFlowData& f, TFlowControl control) {
  f.Velocity = RatioOrZero(f.Flow, f.Area);
  f.Control = control;
}

TSectionData UnfilledCircle(double D, double depth) {
  TSectionData s;
  if (depth <= 0) return s;
  // A full circle has no free surface: TopWidth stays 0 while MaxWidth is the diameter.
  if (depth >= D) {
    s.Area = Pi * (D / 2) * (D / 2);
    s.WetPerim = Pi * D;
    s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
    s.MaxWidth = D;
    return s;
  }
  // h is the cosine of the half angle that the water line subtends at the centre. D = 2 at depth 1
  // gives h = 0, theta = Pi / 2, area 1.571, perimeter 3.142 and radius 0.5. The limits on h in
  // the next line keep acos inside its domain.
  const double h = 1 - depth / (D / 2);
  const double theta = h >= 1 ? 0.0 : (h <= -1 ? Pi : std::acos(h));  // half angle
  s.Area = (D / 2) * (D / 2) / 2 * (2 * theta - std::sin(2 * theta));
  // At a minute depth theta rounds to 0, and the radius below would divide by a zero perimeter.
  if (s.Area <= 0) return {};
  s.WetPerim = theta * D;
  s.HydRadius = s.Area / s.WetPerim;
  s.TopWidth = D * std::sin(theta);
  s.MaxWidth = depth >= D / 2 ? D : s.TopWidth;
  return s;
}

TSectionData UnfilledEllipse(double W, double H, double depth) {
  TSectionData s;
  if (depth <= 0) return s;
  if (depth >= H) {
    s.Area = Pi * W * H / 4;
    // The depth of -1 asks for the whole perimeter; a depth of 0 would return 0.
    s.WetPerim = EllipsePerimeter(W, H, -1);
    s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
    s.MaxWidth = W;
    return s;
  }
  // k runs from 1 at the bottom to -1 at the top. At half depth k = 0 and the area is Pi / 8 x W x
  // H, half the ellipse.
  const double k = 1 - 2 * depth / H;
  s.Area = (std::acos(k) - k * std::sqrt(1 - k * k)) * H * W / 4;
  s.WetPerim = EllipsePerimeter(W, H, depth);
  if (s.WetPerim == 0) return {};
  s.HydRadius = s.Area / s.WetPerim;
  s.TopWidth = EllipseWidthAtDepth(W, H, depth);
  s.MaxWidth = depth < H / 2 ? s.TopWidth : W;
  return s;
}

// Volume of a frustum between two areas (prismoidal with the geometric mean).
double FrustumVolume(double A1, double A2, double h) {
  // Areas 1 and 4 at a height of 3 give 3 / 3 x (1 + 4 + 2) = 7. With one area 0 it is the volume
  // of a full cone or pyramid, a third of base times height.
  return h / 3 * (A1 + A2 + std::sqrt(A1 * A2));
}

}  // namespace

// ---- velocity ----

double ManningVelocity(TUnitsSystem units, double area, double perimeter, double slope, double n) {
  const double k = UnitsConstants(units).ManningFactor;
  // This must precede the data check: an empty section has no perimeter either and should give 0,
  // not an error. An adverse slope also gives 0, before its square root is taken.
  if (area <= 0 || slope < 0) return 0;
  if (perimeter <= 0 || n <= 0) throw Exception("Mannings flow data missing");
  return k / n * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope);
}

// ---- open channels ----

TSectionData ParabolicSectionProps(double fullTopWidth, double fullDepth, double depth) {
  TSectionData s;
  if (fullDepth <= 0 || depth <= 0) return s;
  // Width follows the square root of depth: 10 wide at 4 deep is 5 wide at depth 1. Depth is not
  // limited to fullDepth, so above it the same parabola goes on widening.
  const double T = depth == fullDepth ? fullTopWidth : fullTopWidth * std::sqrt(depth / fullDepth);
  if (T <= 0) return s;
  const double y = depth;
  const double root = std::sqrt(4 * y * y + T * T / 4);
  // The exact arc length of the parabola. It divides by the depth and by the width, which is why
  // both were checked to be positive above.
  s.WetPerim = root + T * T / (8 * y) * std::log((root + 2 * y) / (T / 2));
  s.Area = 2.0 / 3.0 * T * y;
  s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
  s.TopWidth = T;
  s.MaxWidth = T;
  return s;
}

TSectionData TrapezoidSectionProps(double bottomWidth, double depth, double z1, double z2) {
  TSectionData s;
  if (depth <= 0) return s;
  // z1 and z2 are horizontal run per unit of rise, so a side is depth x sqrt(z^2 + 1) long. Bottom
  // 4, depth 2 and both slopes 1.5 give a top width of 10, an area of 14 and a perimeter of 11.21.
  s.WetPerim = depth * (std::sqrt(z1 * z1 + 1) + std::sqrt(z2 * z2 + 1)) + bottomWidth;
  s.TopWidth = bottomWidth + depth * (z1 + z2);
  s.Area = depth * (bottomWidth + s.TopWidth) / 2;
  s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
  s.MaxWidth = s.TopWidth;
  return s;
}

// ---- closed conduits ----

TSectionData CircleSectionProps(double D, double depth, double fill) {
  // The bare circle is passed on as a function of depth, so the fill arithmetic is shared with the
  // ellipse.
  if (fill > 0) return SectionWithFill(fill, D, depth, [D](double y) { return UnfilledCircle(D, y); });
  return UnfilledCircle(D, depth);
}

TSectionData BoxSectionProps(double width, double height, double depth, double fill) {
  // On a flat bottom, fill merely raises the floor, so both figures shrink by it. A 4 x 3 box with
  // 0.5 of fill at depth 2 has 1.5 of water, area 6 and perimeter 7. Fill up to the top leaves the
  // zero record.
  if (fill > 0) {
    height -= fill;
    depth -= fill;
  }
  TSectionData s;
  if (height <= 0 || depth <= 0) return s;
  // Wetting the top makes the hydraulic radius drop suddenly: a 4 x 3 box goes from nearly 12 / 10
  // = 1.2 to 12 / 14 = 0.857.
  if (depth >= height) {
    s.Area = width * height;
    s.WetPerim = 2 * (width + height);  // the top is wetted
  } else {
    s.Area = width * depth;
    s.WetPerim = width + 2 * depth;
  }
  s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
  // Unlike the circle and the ellipse, a full box still reports its width as the top width.
  s.TopWidth = width;
  s.MaxWidth = width;
  return s;
}

TSectionData EllipseSectionProps(double width, double height, double depth, double fill) {
  if (fill > 0)
    return SectionWithFill(fill, height, depth,
                           [width, height](double y) { return UnfilledEllipse(width, height, y); });
  return UnfilledEllipse(width, height, depth);
}

double EllipsePerimeter(double width, double height, double depth) {
  const double W = width;
  const double H = height;
  // Zero depth wets nothing, a depth strictly inside the height wets a part, and any other value,
  // negative ones included, means the whole perimeter.
  if (depth == 0) return 0;
  // The series for the full perimeter works on this squared ratio; for a circle it is 0 and the
  // result is exactly Pi x D.
  const double h = std::pow((W - H) / (W + H), 2);
  const double full =
      Pi * (W + H) / 2 * (1 + h / 4 + h * h / 64 + h * h * h / 256 + 25 * h * h * h * h / 16384);
  if (!(depth > 0 && depth < H)) return full;
  const double b = H / 2;
  const double d = depth - b;
  const double x = W / 2 * std::sqrt(std::max(0.0, 1 - d * d / (b * b)));
  // A water line without width would make the angle below divide by zero, so the nearer end is
  // returned directly.
  if (x == 0) return depth >= b ? full : 0.0;
  // Angle of the water line seen from the centre, scaled to -1 (bottom) .. 1 (top).
  const double phi = std::atan(d / x) / (Pi / 2);
  // Corrects the angle's share of the perimeter for the flattening. With W = H, e is just |phi|,
  // which is exact for a circle; phi = 0 gives half the perimeter and phi = 1 all of it.
  const double e = (2 * W * std::abs(phi) + (H - W) * phi * phi) / (W + H);
  const double fraction = phi > 0 ? (1 + e) / 2 : (1 - e) / 2;
  return full * std::clamp(fraction, 0.0, 1.0);
}

double EllipseWidthAtDepth(double width, double height, double depth) {
  const double b = height / 2;
  const double d = depth - b;
  // The limit at 0 gives no width for depths below the bottom or above the top. The height must be
  // positive, since its half is a divisor.
  return width * std::sqrt(std::max(0.0, 1 - d * d / (b * b)));
}

double ChordWidth(double D, double h) {
  // Outside the circle (below its bottom or above its top) there is no chord.
  if (h <= 0 || D - h <= 0) return 0;
  // D = 2 at height 0.4 gives sqrt(4 x 0.4 x 1.6) = 1.6; ChordOffset turns that 1.6 back into 0.4.
  return std::sqrt(4 * h * (D - h));
}

double ChordOffset(double D, double chord) {
  const double r = D / 2;
  const double underRoot = r * r - (chord / 2) * (chord / 2);
  // A chord fits a circle at two heights; this is the lower one, at most the radius. A chord as
  // long as the diameter or longer gives the radius.
  if (underRoot > 0) return std::max(0.0, r - std::sqrt(underRoot));
  return r;
}

// ---- section arithmetic ----

namespace {

// a plus sign times b in area and perimeter; the widths are b's.
TSectionData CombineSections(const TSectionData& a, const TSectionData& b, double sign) {
  TSectionData s;
  s.Area = a.Area + sign * b.Area;
  s.WetPerim = a.WetPerim + sign * b.WetPerim;
  // Radii do not add, so the radius is worked out again from the combined area and perimeter.
  s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
  s.TopWidth = b.TopWidth;
  s.MaxWidth = b.MaxWidth;
  return s;
}

}  // namespace

// The order of the arguments matters, as the widths come from the second section.
TSectionData AddSections(const TSectionData& a, const TSectionData& b) {
  return CombineSections(a, b, 1);
}

// The widths are those of the section taken away, and no perimeter is added along the cut;
// SectionAboveFill differs on both points.
TSectionData SubtractSections(const TSectionData& a, const TSectionData& b) {
  return CombineSections(a, b, -1);
}

TSectionData SectionAboveFill(const TSectionData& atDepth, const TSectionData& atFill) {
  TSectionData s;
  s.Area = atDepth.Area - atFill.Area;
  // The fill covers the wall below it but its own surface is wetted instead. A full circle of D =
  // 2 filled to half has perimeter 6.283 - 3.142 + 2 = 5.142. Both sections must belong to the
  // same shape, with the water at or above the fill.
  s.WetPerim = atDepth.WetPerim - atFill.WetPerim + atFill.TopWidth;
  s.HydRadius = RatioOrZero(s.Area, s.WetPerim);
  s.TopWidth = atDepth.TopWidth;
  s.MaxWidth = atDepth.MaxWidth;
  return s;
}

// ---- storage shapes ----

double PrismVolume(double A1, double A2, double h) { return h * (A1 + A2) / 2; }
double PrismWettedArea(double, double, double) { return 0; }
// t runs from 0 at A1 to 1 at A2. Here the area itself is linear, while pyramid and cone vary the
// side or radius linearly: from 1 to 9 at t = 0.5 a prism gives 5, the other two 4.
double PrismAreaAt(double A1, double A2, double t) { return A1 + (A2 - A1) * t; }

double PyramidVolume(double A1, double A2, double h) { return FrustumVolume(A1, A2, h); }
double PyramidWettedArea(double A1, double A2, double h) {
  const double s1 = std::sqrt(A1);
  const double s2 = std::sqrt(A2);
  // Four trapezoidal sides without the ends, the factors of 2 drawn into the root. At h = 0 it
  // reduces to the difference of the two areas.
  return (s1 + s2) * std::sqrt(4 * h * h + (s1 - s2) * (s1 - s2));
}
double PyramidAreaAt(double A1, double A2, double t) {
  const double s1 = std::sqrt(A1);
  const double side = s1 + (std::sqrt(A2) - s1) * t;
  return side * side;
}

double ConeVolume(double A1, double A2, double h) { return FrustumVolume(A1, A2, h); }
double ConeWettedArea(double A1, double A2, double h) {
  const double s1 = std::sqrt(A1);
  const double s2 = std::sqrt(A2);
  // The lateral area Pi (r1 + r2) x slant, written with square roots of areas instead of radii;
  // hence Pi stands only at h^2.
  return (s1 + s2) * std::sqrt(Pi * h * h + (s1 - s2) * (s1 - s2));
}
double ConeAreaAt(double A1, double A2, double t) {
  const double r1 = std::sqrt(A1 / Pi);
  const double r = r1 + (std::sqrt(A2 / Pi) - r1) * t;
  return Pi * r * r;
}

double IrregularVolume(double A1, double A2, double h) { return FrustumVolume(A1, A2, h); }
double IrregularWettedArea(double P1, double P2, double h) {
  // Takes perimeters, not areas. The slope is that between circles with these perimeters, whose
  // radii differ by (P1 - P2) / (2 Pi); the slant length is multiplied by the mean perimeter.
  return (P1 + P2) / 2 * std::sqrt(h * h + (P1 - P2) * (P1 - P2) / (4 * Pi * Pi));
}

// ---- flow results ----

void ApplyDischargeMultiplier(TDeviceFlowData& f, double multiplier) {
  if (multiplier == 1) return;
  // Clears the whole record, so no area, velocity or control remains beside a zero flow.
  if (multiplier <= 0) {
    f = TDeviceFlowData{};
    return;
  }
  f.Flow *= multiplier;
  // Either way Flow stays Area x Velocity. With flow 3 through area 1, a multiplier of 2 gives
  // flow 6, area 2, velocity 3; 0.6 gives flow 1.8, area 1, velocity 1.8. A value such as 1.5
  // counts as a coefficient.
  if (multiplier == std::floor(multiplier))
    f.Area *= multiplier;  // identical devices side by side
  else
    f.Velocity *= multiplier;  // a coefficient on the same opening
}

void AddFlows(TDeviceFlowData& sum, const TDeviceFlowData& f) {
  if (f.Flow <= 0) return;
  sum.Flow += f.Flow;
  sum.Area += f.Area;
  sum.Velocity = RatioOrZero(sum.Flow, sum.Area);
  // The control is not taken over from the first flow added, so callers that know it set it after
  // summing.
  if (sum.Control != f.Control) sum.Control = fcNone;
}

TDeviceFlowData LesserFlow(const TDeviceFlowData& a, const TDeviceFlowData& b) {
  // The record is returned whole, so area, velocity and control belong to the law that governs. On
  // a tie it is b.
  return a.Flow < b.Flow ? a : b;
}

// ---- weirs ----

TDeviceFlowData RectangularWeirFlow(TUnitsSystem units, double C, double L, double contractions,
                                    double weirHeight, double rise, double H, double t) {
  const TUnitsConstants& constants = UnitsConstants(units);
  TDeviceFlowData f;
  if (H <= 0 || H <= t || L <= 0) return f;
  // A coefficient of 0 requests this one: H = 1 over a weir 2 high gives 3.27 + 0.40 / 2 = 3.47 in
  // English units, 1.917 in Metric.
  if (C <= 0) {
    // Rehbock's coefficient for a sharp-crested weir with a known approach depth.
    C = (weirHeight > 0 ? 3.27 + 0.40 * H / weirHeight : 3.27) / constants.RehbockDivisor;
  }
  if (rise <= 0) {
    // Each contraction takes a tenth of the head off the length, down to half the length at most:
    // L = 10 with 2 contractions at H = 1 is 9.8.
    const double Le = std::max(L / 2, L - contractions * H / 10);
    f.Area = H * Le;
    f.Flow = C * Le * std::pow(H, 1.5);
    // A tailwater below the crest has no effect, and its negative ratio could not be raised to
    // 1.5. The early return keeps t / H below 1; at 0.5 the factor is about 0.845.
    if (t > 0) f.Flow *= std::pow(1 - std::pow(t / H, 1.5), 0.385);
    FinishFlow(f, fcWeir);
    return f;
  }
  const double h = std::min(H, rise);
  const double Le = std::max(L / 2, L - contractions * h / 10);
  f.Area = h * Le;
  const double t0 = std::max(t, 0.0);
  const double dH = H - t0;
  TFlowControl control = fcNone;
  // With a limited opening, tailwater is handled by splitting the height instead of by the
  // submergence factor. The part below the tailwater works under the full difference dH; 1.5 x C
  // is the derivative factor of C x h^1.5, so both parts share one coefficient.
  const double submerged = std::min(rise, t0);
  if (submerged > 0) {
    f.Flow += 1.5 * C * submerged * Le * std::sqrt(dH);
    control = fcOrifice;
  }
  if (t0 < rise) {
    if (H - rise > 0) {
      // The weir flow that would pass above the opening is taken off. C = 3, Le = 10, rise 1, H =
      // 2 and no tailwater give 30 x (2.828 - 1) = 54.85.
      f.Flow += C * Le * (std::pow(dH, 1.5) - std::pow(H - rise, 1.5));
      control = fcOrifice;
    } else {
      f.Flow += C * Le * std::pow(dH, 1.5);
      control = fcWeir;
    }
  }
  FinishFlow(f, control);
  return f;
}

TDeviceFlowData TrapezoidWeirFlow(double Cv, double b, double z, double rise, double H, double t) {
  TDeviceFlowData f;
  if (H <= 0 || H <= t) return f;
  // Cv is the coefficient of the vee part, 0.8 of a rectangular weir's C; that is why the level
  // width b carries 1.25 x Cv and the drowned part 1.5 x 1.25 = 1.875. z is the run of each side
  // per unit of rise, and a rise of 0 or less means no top.
  if (rise <= 0) {
    f.Area = (z * H + b) * H;
    if (f.Area <= 0) return TDeviceFlowData{};
    f.Flow = Cv * (z * std::pow(H, 2.5) + 1.25 * b * std::pow(H, 1.5));
    if (t > 0) f.Flow *= std::pow(1 - std::pow(t / H, 2.5), 0.385);
    FinishFlow(f, fcWeir);
    return f;
  }
  TFlowControl control = fcNone;
  if (t > 0) {
    const double s = std::min(rise, t);
    const double area = (s * z + b) * s;
    f.Area += area;
    f.Flow += 1.875 * Cv * area * std::sqrt(H - t);
    control = fcOrifice;
  }
  if (rise > t) {
    const double t0 = std::max(t, 0.0);
    const double dH = H - t0;
    // The free part is a trapezoid of its own that starts at the tailwater level, where the sides
    // have already widened it.
    const double b0 = b + 2 * z * t0;  // width at the tailwater level
    const double u = std::min(H, rise) - t0;
    const double e = H - rise;  // head on the top of the opening
    f.Area += (u * z + b0) * u;
    if (e > 0) {
      // The trapezoid's flow less what would pass above its top. At e = 0 it equals the weir
      // formula below, so the flow does not jump when the water reaches the top.
      f.Flow += Cv * z * (std::pow(dH, 2.5) - 2.5 * dH * std::pow(e, 1.5) + 1.5 * std::pow(e, 2.5)) +
                1.25 * Cv * b0 * (std::pow(dH, 1.5) - std::pow(e, 1.5));
      control = fcOrifice;
    } else {
      f.Flow += Cv * (z * std::pow(dH, 2.5) + 1.25 * b0 * std::pow(dH, 1.5));
      control = fcWeir;
    }
  }
  FinishFlow(f, control);
  return f;
}

TDeviceFlowData SlopedSegmentWeirFlow(double C, double W, double D, double rise, double H, double t) {
  TDeviceFlowData f;
  f.Control = fcWeir;
  if (W <= 0 || H <= 0 || H <= t) return f;
  const double Cv = 0.8 * C;
  if (D > 0) {
    // The sloping crest is half of a vee notch of side slope W/D and depth D.
    f = TrapezoidWeirFlow(Cv, 0, W / D, D, H, t);
    // 0.5 is no whole number, so it acts as a coefficient: flow and velocity are halved, the area
    // is not.
    ApplyDischargeMultiplier(f, 0.5);
  } else {
    f = TDeviceFlowData{};
  }
  // The level part lies D above the low point, so both levels are measured from there; it adds
  // nothing until H exceeds D. The notch above was limited to the height D, so the water over it
  // is counted here alone.
  if (rise > 0) AddFlows(f, TrapezoidWeirFlow(Cv, W, 0, rise, H - D, t - D));
  f.Control = fcWeir;
  return f;
}

// ---- orifices ----

namespace {

// Values beyond the named orientations are shown as their number, so the error text can still be
// built.
std::string PlaneText(TOrientation orientation) {
  const auto index = static_cast<int>(orientation);
  return index < OrientationCount ? OrientationToStr(orientation) : std::to_string(index);
}

}  // namespace

TDeviceFlowData OrificeFlow(const TOrificeOpening& opening, TUnitsSystem units, TOrientation orientation,
                            bool checkWeir, double Cd, double H, double t) {
  // A diameter wins over width and height; an opening with neither complete gives the zero record.
  if (opening.Diam > 0)
    return CircularOrificeFlow(units, orientation, checkWeir, Cd, opening.Diam, H, t);
  if (opening.Width > 0 && opening.Height > 0)
    return RectangularOrificeFlow(units, orientation, checkWeir, Cd, opening.Width, opening.Height, H, t);
  return {};
}

TDeviceFlowData CircularOrificeFlow(TUnitsSystem units, TOrientation orientation, bool checkWeir, double Cd,
                                    double D, double H, double t) {
  const double g = UnitsConstants(units).Gravity;
  TDeviceFlowData f;
  if (H <= 0 || H <= t) return f;
  if (orientation != TOrientation::Horiz && orientation != TOrientation::Vert)
    throw InternalError("Circular orifice flow not defined for " + PlaneText(orientation) + " plane");
  // In a vertical plane the tailwater counts once it is above mid-depth. For D = 2 and H = 3 the
  // head is 2 with no tailwater and 1.5 with t = 1.5; at H = 1 it is 0.5.
  double dH;
  if (orientation == TOrientation::Horiz) {
    dH = t > 0 ? H - t : H;
    f.Area = Pi * (D / 2) * (D / 2);
  } else {
    // Head on the centroid of the wetted part, approximated by its mid-depth.
    dH = H > D ? H - std::max(D / 2, t) : H - std::max(H / 2, t);
    f.Area = CircleSectionProps(D, H, 0).Area;
  }
  f.Velocity = Cd * std::sqrt(2 * g * dH);
  f.Flow = f.Area * f.Velocity;
  f.Control = fcOrifice;
  // At low heads the rim acts as a weir Pi x D long. For D = 2, Cd = 0.6 in English units, H = 0.1
  // gives 0.65 as a weir against 4.78 as an orifice; at H = 1 the orifice governs with 15.1
  // against 20.5.
  if (orientation == TOrientation::Horiz && checkWeir)
    return LesserFlow(f, RectangularWeirFlow(units, 0, Pi * D, 0, 0, 0, H, t));
  return f;
}

TDeviceFlowData RectangularOrificeFlow(TUnitsSystem units, TOrientation orientation, bool checkWeir, double Cd,
                                       double W, double Hgt, double H, double t) {
  const double g = UnitsConstants(units).Gravity;
  TDeviceFlowData f;
  if (H <= 0 || H <= t || Hgt <= 0) return f;
  if (orientation != TOrientation::Horiz && orientation != TOrientation::Vert)
    throw InternalError("Rectangular orifice flow not defined for " + PlaneText(orientation) +
                        " plane");
  const double t0 = std::max(t, 0.0);
  const double dH = H - t0;
  if (orientation == TOrientation::Horiz) {
    f.Area = W * Hgt;
    f.Velocity = Cd * std::sqrt(2 * g * dH);
    f.Flow = f.Area * f.Velocity;
    f.Control = fcOrifice;
    if (checkWeir) return LesserFlow(f, RectangularWeirFlow(units, 0, 2 * (W + Hgt), 0, 0, 0, H, t));
    return f;
  }
  // Vertical: the free part integrates the head over its height, the drowned part has the full
  // head difference.
  const double free = Hgt - t0;
  // dH - free is the head on the top edge, H - Hgt; below the top it is held at 0 and the term
  // becomes a plain weir law.
  if (free > 0)
    f.Flow = 2.0 / 3.0 * Cd * W * std::sqrt(2 * g) *
             (std::pow(dH, 1.5) - std::pow(std::max(dH - free, 0.0), 1.5));
  const double submerged = std::min(t, Hgt);
  if (submerged > 0) f.Flow += Cd * W * submerged * std::sqrt(2 * g * dH);
  f.Area = W * std::min(H, Hgt);
  FinishFlow(f, fcOrifice);
  return f;
}

namespace {

// The edges of an inclined rectangular opening taken as weirs, with the vee-form coefficient Cv.
TDeviceFlowData AngledOrificeEdgeWeirs(double Cv, double width, double vh, double hh, double H,
                                       double t) {
  // The rise equals H, so the top does not limit this edge, and tailwater is handled by the
  // drowned and free split.
  TDeviceFlowData sum = TrapezoidWeirFlow(Cv, width, 0, H, H, t);  // lower edge
  const TFlowControl lowerEdgeControl = sum.Control;
  if (hh > 0) {
    // The two sides form a vee of side slope hh / vh. A flat opening has vh = 0 and skips it; its
    // edges then lie at one level and add up to the full perimeter.
    if (vh > 0) AddFlows(sum, TrapezoidWeirFlow(Cv, 0, hh / vh, vh, H, t));  // sloping sides
    AddFlows(sum, TrapezoidWeirFlow(Cv, 2 * hh, 0, H - vh, H - vh, t - vh));  // sides above the top
  }
  AddFlows(sum, TrapezoidWeirFlow(Cv, width, 0, H - vh, H - vh, t - vh));  // top edge
  // AddFlows may have cleared the control where the parts differ.
  sum.Control = lowerEdgeControl;
  return sum;
}

}  // namespace

TDeviceFlowData AngledOrificeFlow(const TOrificeOpening& opening, TUnitsSystem units, bool checkWeir,
                                  double Cd, double H, double t, double angle) {
  if (opening.Diam > 0) throw InternalError("Circular orifice flow not defined for arbitrary angle");
  // Degrees from the horizontal: 0 is a flat opening, 90 an upright one.
  if (angle < 0 || angle > 90) throw InternalError("Orifice angle out of range=" + FloatToStrG(angle));
  const double k = Cd * std::sqrt(2 * UnitsConstants(units).Gravity);
  TDeviceFlowData f;
  const double dH = H - std::max(t, 0.0);
  const double width = opening.Width;
  const double height = opening.Height;
  if (width <= 0 || height <= 0 || dH <= 0) return f;
  const double theta = angle * Pi / 180;
  const double sinTheta = std::sin(theta);
  const double vh = height * sinTheta;        // vertical extent
  const double hh = height * std::cos(theta);  // horizontal extent
  if (sinTheta > 0) {
    // Heads vary with the vertical extent, areas with the length along the plane. A height of 2 at
    // 30 degrees has vh = 1; at H = 0.5 the wetted length is 0.5 / 0.5 = 1.
    double v = std::min(vh, H);  // wetted vertical extent
    double w = v / sinTheta;     // wetted length along the plane
    if (t > 0) {
      const double vs = std::min(vh, t);
      const double ws = vs / sinTheta;
      f.Flow = k * width * ws * std::sqrt(dH);
      f.Area = width * ws;
      // Only the part above the tailwater remains for the free formula, so no strip is counted
      // twice.
      v -= vs;
      w -= ws;
    }
    if (v > 0) {
      TDeviceFlowData freePart;
      freePart.Flow =
          2.0 / 3.0 * k * width * (std::pow(dH, 1.5) - std::pow(std::max(dH - v, 0.0), 1.5)) / sinTheta;
      freePart.Area = width * w;
      AddFlows(f, freePart);
    }
  } else {
    f.Flow = k * width * height * std::sqrt(dH);
    f.Area = width * height;
  }
  FinishFlow(f, fcOrifice);
  if (!checkWeir) return f;
  // 8/15 x k is the vee coefficient that matches this orifice; TrapezoidWeirFlow's 1.25 turns it
  // into 2/3 x k for the level edges.
  return LesserFlow(f, AngledOrificeEdgeWeirs(8.0 / 15.0 * k, width, vh, hh, H, t));
}

double OrificeArea(const TOrificeOpening& opening) {
  if (opening.Diam > 0) return Pi * (opening.Diam / 2) * (opening.Diam / 2);
  if (opening.Width > 0 && opening.Height > 0) return opening.Width * opening.Height;
  return 0;
}

TOrificeDims OrificeDimsFromRecord(const TOrificeOpening& opening) {
  // A circle is given as the square that encloses it.
  if (opening.Diam > 0) return {opening.Diam, opening.Diam};
  return {opening.Width, opening.Height};
}

// ---- pipes and tubes ----

double HazenWilliamsLoss(TUnitsSystem units, double Q, double L, double A, double R, double C) {
  const double q = UnitsConstants(units).HazenFactor * C * A;
  // Without area or coefficient the loss is 0 instead of a division by zero. Q must not be
  // negative, because it is raised to a fractional power.
  if (q <= 0) return 0;
  // V = k C R^0.63 S^0.54 solved for S.
  return L * std::pow(Q / q, 1.851852) * std::pow(R, -1.166667);
}

double HazenWilliamsLossCircular(TUnitsSystem units, double Q, double L, double D, double C) {
  return HazenWilliamsLoss(units, Q, L, Pi * (D / 2) * (D / 2), D / 4, C);
}

double TubeHead(TUnitsSystem units, double Q, double L, double A, double R, double C, double Cd) {
  const double g = UnitsConstants(units).Gravity;
  // The head for the velocity through the opening, to which friction is added; it grows with Q,
  // which lets TubeFlow solve for the flow. A and Cd must not be 0.
  double head = std::pow(Q / (A * Cd), 2) / (2 * g);
  if (L > 0) head += HazenWilliamsLoss(units, Q, L, A, R, C);
  return head;
}

TDeviceFlowData TubeFlow(TUnitsSystem units, double head, double L, double A, double R, double C, double Cd) {
  const TUnitsConstants& constants = UnitsConstants(units);
  TDeviceFlowData f;
  // Set before the checks, so a tube without head still reports its area beside a zero flow.
  f.Area = A;
  if (head <= 0 || A <= 0) return f;
  const double g = constants.Gravity;
  // Without length there is no friction and the flow follows directly, with orifice control.
  if (L == 0) {
    f.Velocity = Cd * std::sqrt(2 * g * head);
    f.Flow = A * f.Velocity;
    f.Control = fcOrifice;
    return f;
  }
  // Secant iteration on the head residual, starting from no flow and the loss-free flow.
  double q0 = 0;
  // At no flow the residual is exactly -head, so TubeHead need not be called. The loss-free flow
  // is the upper bound, as friction can only reduce it.
  double r0 = -head;
  double q1 = A * Cd * std::sqrt(2 * g * head);
  for (int evaluation = 1; evaluation <= 15; ++evaluation) {
    const double r1 = TubeHead(units, q1, L, A, R, C, Cd) - head;
    if (std::abs(r1) < constants.TubeTolerance) {
      f.Flow = q1;
      f.Velocity = q1 / A;
      f.Control = fcTube;
      return f;
    }
    if (r1 == r0 || !std::isfinite(r1)) break;  // the secant would divide by zero
    const double q2 = q1 - r1 * (q1 - q0) / (r1 - r0);
    q0 = q1;
    r0 = r1;
    q1 = q2;
  }
  // Reached after 15 evaluations without meeting the tolerance or when the secant cannot continue;
  // an unconverged flow is not returned.
  throw InternalError("Tube flow solution not found");
}

TDeviceFlowData TubeFlowCircular(TUnitsSystem units, double head, double L, double D, double C, double Cd) {
  // A circular tube running full has the hydraulic radius D / 4.
  return TubeFlow(units, head, L, Pi * (D / 2) * (D / 2), D / 4, C, Cd);
}
