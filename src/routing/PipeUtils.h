// Conduit cross-sections: the shape record (round, box, arch, pipe arch, elliptical, ellipse), its
// section properties at a depth, the corner-radius solver, its project-file keys and report texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "routing/FileValueConverter.h"
#include "routing/Hutils.h"

class TProject;

// The inside cross-section of a closed conduit, copied by value; lengths in calculation units.
// The cleared record (all zero) is the shape None.
struct TPipeShape {
  double Diam = 0;    // inside diameter of a round pipe; 0 for every other shape
  double Width = 0;   // inside width (span)
  double Height = 0;  // inside height (rise)
  double Fill = 0;    // depth of flat inside fill above the invert; 0 for none
  double Rtop = 0;    // top arc radius (Arch, Pipe Arch, Elliptical)
  double Rbot = 0;    // bottom arc radius (Pipe Arch; Elliptical has Rbot = Rtop)
  double Rcor = 0;    // corner arc radius (Pipe Arch, Elliptical)
  TPipeShapeType Shape = TPipeShapeType::None;

  bool operator==(const TPipeShape&) const = default;
};

// What an Arch, Pipe Arch or Elliptical section needs at every depth, built on the first query.
// Each owner keeps one beside its shape; a query with a different shape rebuilds it, and Reset
// forces a rebuild.
struct TShapeCache {
  bool Built = false;
  TPipeShape BuiltFor;  // the shape the values below belong to

  // Arch: half the width and the height of the vertical walls below the arc.
  double HalfWidth = 0;
  double WallHeight = 0;

  // Pipe Arch and Elliptical: corner-arc centre (Xc, Yc), lower tangent point (Xb, Yb) between the
  // bottom and corner arcs, upper tangent point (Xt, Yt) between the corner and top arcs.
  double Xc = 0, Yc = 0;
  double Xb = 0, Yb = 0;
  double Xt = 0, Yt = 0;

  TSectionData Lower;        // Arch: the walled rectangle; three-radius: the bottom segment
  TSectionData LowerMiddle;  // three-radius: bottom segment and corner band
  TSectionData Full;         // the whole section

  void Reset() { *this = TShapeCache{}; }
};

// Texts of a shape for summaries and reports.
struct TPipeShapeText {
  std::string Size;       // "24 in" or "60 in W x 46 in H, R=36 in/88 in"
  std::string ShapeName;  // two blanks and the shape's word
  std::string FillText;   // "  w/ 6 in inside fill", or empty
};

// Raised by the corner-radius solver ("Invalid Geometry", "No Corner Solution"): a kind of its
// own, so that the shape input frame can show the text as the shape's result.
class EInvalidShapeArgument : public Exception {
public:
  using Exception::Exception;
};

// The kind the dimensions describe: Round (Diam > 0), None (no width or height), Elliptical
// (equal top and bottom radii), Pipe Arch (differing radii), Arch (top radius only), else Box.
// Ellipse is never inferred.
TPipeShapeType InferPipeShape(const TPipeShape& shape);
double PipeRise(const TPipeShape& shape);  // Diam for Round, else Height
// The seven dimensions in field order (Diam to Rcor) and back, with the kind as a byte: the form
// in which owners copy a shape through their change-aware setters (TNode::SetFloatBlock).
std::array<double, 7> PipeShapeBlock(const TPipeShape& shape);
TPipeShape PipeShapeFromBlock(const std::array<double, 7>& block, uint8_t kind);
double PipeSpan(const TPipeShape& shape);  // Diam for Round, else Width

// Section at a flow depth above the invert, the inside fill applied. Depths at or below the fill,
// non-positive depths, shape None and missing width or height give the zero record. Raises
// Exception "Invalid arch geometry" for an arch whose arc rises above its height, and an
// "Invalid ... geometry" Exception for three-radius radii that cannot form the shape.
TSectionData ShapeSectionProps(const TPipeShape& shape, TShapeCache& cache, double depth);
// The Arch and the Pipe Arch/Elliptical constructions on their own; without withFill the
// section ignores the inside fill (the conduit sketches draw the whole outline).
TSectionData ArchSectionProps(const TPipeShape& shape, TShapeCache& cache, bool withFill, double depth);
TSectionData PipeArchSectionProps(const TPipeShape& shape, TShapeCache& cache, bool withFill,
                                  double depth);
// The section flowing full (at PipeRise), with a cache of its own.
TSectionData FullSectionProps(const TPipeShape& shape);

// The corner radius that makes a three-radius shape exactly Width wide, from Width, Height, Rtop
// and Rbot, by 14 halvings between 0 and 0.499 Height. Raises EInvalidShapeArgument.
double SolveCornerRadius(const TPipeShape& shape);

// Reads the shape keys (Shape, Diam, Width, Height, Fill, Rtop, Rbot, Rcor) out of a section's
// lines, each taken out when read; values may be "a/b" or "a*b". True when a shape results.
// An unknown Shape word raises "Unknown pipe shape: " + the word.
bool ReadPipeShape(TStringList& lines, TPipeShape& shape, const TFileValueConverter& files);
// The same with every dimension divided by factor (definition files with units of their own).
bool ReadPipeShapeScaled(TStringList& lines, TPipeShape& shape, double factor);
// Appends the shape keys: Shape= where the dimensions alone would not tell the kind, then each
// non-zero dimension as a file length.
void WritePipeShape(TStringList& lines, const TPipeShape& shape, const TFileValueConverter& files);
// The same in the project's file units (TProjectFileValues).
bool ReadPipeShape(TStringList& lines, TPipeShape& shape, const TProject& project);
void WritePipeShape(TStringList& lines, const TPipeShape& shape, const TProject& project);

// Formats a length for reports, with the decimals and label of the project's "Diam" unit.
using TLengthFormatter = std::function<std::string(double)>;
// Size, shape name and fill texts; markWidthHeight writes " W x " and " H" instead of " x ".
TPipeShapeText PipeShapeText(const TPipeShape& shape, const TLengthFormatter& formatLength,
                             bool markWidthHeight);
// The same with the project's report unit "Diam", its label included.
TPipeShapeText PipeShapeText(const TPipeShape& shape, const TProject& project, bool markWidthHeight);
