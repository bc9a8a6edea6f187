// Stateless hydraulic formulas shared by reaches, outlet devices, storage elements and Tc segments:
// Manning velocity, flow sections, storage-shape laws, weirs, orifices, Hazen-Williams and tubes.
// Sources: Manning and Hazen-Williams in their usual US customary and SI forms; Rehbock weir coefficient.
#pragma once

#include <cstdint>

#include "project/PXTypes.h"

// Units systems: English (ft, cfs, g = 32.2 ft/s2) or Metric (m, m3/s, g = 9.81 m/s2); None is a
// programmer error and raises an internal error. Orifice planes: Horiz or Vert only.

// Properties of a flow section at a depth. Lengths in calculation units.
struct TSectionData {
  double Area = 0;       // flow area
  double WetPerim = 0;   // wetted perimeter
  double HydRadius = 0;  // Area / WetPerim
  double TopWidth = 0;   // width of the water surface (0 for a closed conduit flowing full)
  double MaxWidth = 0;   // greatest width of the section at or below the depth
};

// The regime that governs a device's flow (texts: FlowControlToStr).
enum TFlowControl : uint8_t {
  fcNone = 0,
  fcWeir = 1,
  fcOrifice = 2,
  fcBarrel = 3,
  fcExfiltration = 4,
  fcCustom = 5,
  fcInlet = 6,
  fcOutlet = 7,
  fcTube = 8,
  fcPump = 9,
  fcConstant = 10,
  fcChannel = 11,
  fcRockfill = 12,
};

// The result of one device flow evaluation. The zero record is the default.
struct TDeviceFlowData {
  double Flow = 0;      // flow units (cfs or m3/s)
  double Velocity = 0;  // Flow / Area when Area > 0, else 0; -1 when no velocity applies
  double Area = 0;      // flow area; -1 when no area applies
  TFlowControl Control = fcNone;
};

// The opening of an orifice: round when Diam > 0, else rectangular Width by Height.
struct TOrificeOpening {
  double Diam = 0;
  double Width = 0;
  double Height = 0;
};

// ---- velocity ----

// Manning velocity k/n R^(2/3) S^(1/2), k = 1.486 English or 1 Metric. 0 when area <= 0 or
// slope < 0; raises "Mannings flow data missing" when area and slope are usable but the
// perimeter or n is not positive.
double ManningVelocity(TUnitsSystem units, double area, double perimeter, double slope, double n);

// ---- open channels (zero record for a non-positive depth) ----

// Parabolic channel of top width fullTopWidth at depth fullDepth, at a depth.
TSectionData ParabolicSectionProps(double fullTopWidth, double fullDepth, double depth);
// Trapezoid of bottom width b and side slopes z1, z2 (horizontal per vertical).
TSectionData TrapezoidSectionProps(double bottomWidth, double depth, double z1, double z2);

// ---- closed conduits; fill is the depth of flat inside fill above the invert (0 for none) ----

// Circle of diameter D; at or above D: full area, perimeter pi D, top width 0, max width D.
TSectionData CircleSectionProps(double D, double depth, double fill);
// Closed box; when full the top is wetted and the top width stays the width.
TSectionData BoxSectionProps(double width, double height, double depth, double fill);
// True ellipse with horizontal axis width and vertical axis height.
TSectionData EllipseSectionProps(double width, double height, double depth, double fill);
// Wetted perimeter of an ellipse up to a depth (Ramanujan-type series for the whole);
// depth 0 gives 0, a negative depth or one at or above height the whole perimeter.
double EllipsePerimeter(double width, double height, double depth);
// Width of an ellipse at a height above its bottom.
double EllipseWidthAtDepth(double width, double height, double depth);
// Width of a circle of diameter D at height h above its bottom (0 outside the circle).
double ChordWidth(double D, double h);
// Rise of a circular arc of diameter D spanning a chord; D/2 when the chord is wider than D.
double ChordOffset(double D, double chord);

// ---- section arithmetic: areas and perimeters add or subtract, widths come from b ----

TSectionData AddSections(const TSectionData& a, const TSectionData& b);
TSectionData SubtractSections(const TSectionData& a, const TSectionData& b);
// The section between a flat inside fill and the depth, from the unfilled sections at both: the
// area and perimeter between them plus the wetted surface of the fill (its top width); top and
// greatest width those at the depth.
TSectionData SectionAboveFill(const TSectionData& atDepth, const TSectionData& atFill);
// An unfilled section law (depth -> section) with a flat inside fill applied: SectionAboveFill
// of the law at the depth and at the fill; empty at or below the fill, or when the fill reaches
// the full depth.
template <typename TUnfilled>
TSectionData SectionWithFill(double fill, double fullDepth, double depth, TUnfilled unfilled) {
  if (!(depth > fill && fill < fullDepth)) return {};
  return SectionAboveFill(unfilled(depth), unfilled(fill));
}

// ---- storage shapes between a lower stage (area A1, perimeter P1) and an upper one (A2, P2),
// a height h apart; the AreaAt laws give the surface area at a fraction t of that height ----

double PrismVolume(double A1, double A2, double h);
double PrismWettedArea(double A1, double A2, double h);  // vertical sides count nothing
double PrismAreaAt(double A1, double A2, double t);
double PyramidVolume(double A1, double A2, double h);
double PyramidWettedArea(double A1, double A2, double h);  // square frustum sides
double PyramidAreaAt(double A1, double A2, double t);
double ConeVolume(double A1, double A2, double h);
double ConeWettedArea(double A1, double A2, double h);  // circular frustum side
double ConeAreaAt(double A1, double A2, double t);
double IrregularVolume(double A1, double A2, double h);
double IrregularWettedArea(double P1, double P2, double h);

// ---- flow results ----

// m = 1 keeps f; m <= 0 gives the zero record; a whole m (devices side by side) multiplies flow
// and area, a fractional m (a coefficient) multiplies flow and velocity.
void ApplyDischargeMultiplier(TDeviceFlowData& f, double multiplier);
// Adds a positive flow f into sum; the control becomes none when the two differ.
void AddFlows(TDeviceFlowData& sum, const TDeviceFlowData& f);
// The smaller of two flows; b on a tie.
TDeviceFlowData LesserFlow(const TDeviceFlowData& a, const TDeviceFlowData& b);

// ---- weirs; H and t are headwater and tailwater heads above the crest (t <= 0: free) ----

// Rectangular weir of crest length L with n end contractions (L - n H / 10), weir height P above
// the approach bottom and opening height rise (0 for an open weir). C <= 0 selects the Rehbock
// coefficient 3.27 + 0.40 H/P (3.27 when P <= 0), divided by 1.81 in Metric units.
TDeviceFlowData RectangularWeirFlow(TUnitsSystem units, double C, double L, double contractions,
                                    double weirHeight, double rise, double H, double t);
// Vee or trapezoid weir of bottom width b and side slope z per side; Cv is the vee form of the
// coefficient (a vee passes Cv z H^2.5). rise > 0 makes it an opening of that height.
TDeviceFlowData TrapezoidWeirFlow(double Cv, double b, double z, double rise, double H, double t);
// One segment of a station profile: width W, fall D between its stations, opening height rise
// above the higher station; heads measured from the lower station; C a rectangular coefficient.
TDeviceFlowData SlopedSegmentWeirFlow(double C, double W, double D, double rise, double H, double t);

// ---- orifices; H and t are heads above the bottom of the opening ----

// Dispatches to the circular or rectangular orifice; any other opening gives the zero record.
TDeviceFlowData OrificeFlow(const TOrificeOpening& opening, TUnitsSystem units, TOrientation orientation,
                            bool checkWeir, double Cd, double H, double t);
// Horizontal (with checkWeir: the lesser of it and the rim as a weir) or vertical round orifice.
TDeviceFlowData CircularOrificeFlow(TUnitsSystem units, TOrientation orientation, bool checkWeir, double Cd,
                                    double D, double H, double t);
TDeviceFlowData RectangularOrificeFlow(TUnitsSystem units, TOrientation orientation, bool checkWeir, double Cd,
                                       double W, double Hgt, double H, double t);
// Rectangular opening in a plane at angle degrees (0 horizontal .. 90 vertical).
TDeviceFlowData AngledOrificeFlow(const TOrificeOpening& opening, TUnitsSystem units, bool checkWeir,
                                  double Cd, double H, double t, double angle);
double OrificeArea(const TOrificeOpening& opening);
struct TOrificeDims {
  double Width = 0;
  double Height = 0;
};
// Width and height of the opening; both the diameter for a round one.
TOrificeDims OrificeDimsFromRecord(const TOrificeOpening& opening);

// ---- pipes and tubes ----

// Hazen-Williams friction loss (length units) over length L for flow Q in a conduit of area A
// and hydraulic radius R with coefficient C; 0 when k C A is not positive.
double HazenWilliamsLoss(TUnitsSystem units, double Q, double L, double A, double R, double C);
double HazenWilliamsLossCircular(TUnitsSystem units, double Q, double L, double D, double C);
// Head needed to pass Q: exit velocity head through Cd plus the friction loss when L > 0.
double TubeHead(TUnitsSystem units, double Q, double L, double A, double R, double C, double Cd);
// Flow through a tube for an available head (secant method); the area is always reported.
// Raises the internal error "Tube flow solution not found" when 15 evaluations do not converge.
TDeviceFlowData TubeFlow(TUnitsSystem units, double head, double L, double A, double R, double C, double Cd);
TDeviceFlowData TubeFlowCircular(TUnitsSystem units, double head, double L, double D, double C, double Cd);
