// A culvert barrel or pipe: a closed conduit of a given shape, length and roughness between an
// inlet and an outlet invert. It gives the discharge as the lesser of inlet control (the entrance
// as an orifice or weir) and outlet control (entrance, friction and exit losses against the
// downstream level), and sizes itself one standard step up or down for automatic sizing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "routing/Hutils.h"
#include "routing/PipeUtils.h"

class TNode;
class TProject;
struct TSizingOptions;

// The section of the barrel at one depth of its inlet-control table.
struct TPipeSectionRow {
  double Depth = 0;  // length above the inlet invert
  TSectionData Section;
};

class TPipe {
public:
  // The barrel reports its changes to the owner node; the project is the owner's. The constants
  // of the calculation units system are fixed here.
  explicit TPipe(TNode* owner);
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  // ---- Setters: each stores the value and drops the derived tables ----
  void SetShape(const TPipeShape& value);
  void SetLength(double value);
  void SetMannings(const TMannings& value);
  void SetCC(double value);
  void SetKe(double value);
  void SetEntrance(const std::string& value);
  void SetInvert(double value);
  void SetOutletInvert(double value);
  // Forgets the shape cache and the inlet-control table.
  void Invalidate();

  // Copies another barrel through the owner's change-aware setters (notify signals each change).
  void Assign(const TPipe& source, bool notify);
  // Invert, OutletInvert, Length (length), the shape keys, n and nDesc, Entrance, Ke, CC (plain)
  // and DepthSteps (integer from 1 to 100,000), each taken out of the lines when present.
  void ReadFromList(TStringList& lines);
  // The same keys, each only when it differs from its default (DepthSteps when not 100).
  void WriteToList(TStringList& lines) const;

  // ---- Geometry ----
  double Slope() const;  // (Invert - OutletInvert) / Length; "Invalid length" when not positive
  TPipeShapeText ShapeText() const;  // with the project's "Diam" unit
  TSectionData FullFlowProps();      // the section at its rise
  TPipeSectionRow SectionAt(double depth);
  double Rise() const;               // PipeRise
  double HigherInvert() const;       // max(Invert, OutletInvert)
  double LowerInvert() const;        // min(Invert, OutletInvert)

  // ---- Automatic sizing ----
  // One size step larger (up), smaller (down), or (neither) rounded into the project's sizing
  // range, with its increment, minimum and maximum. Round barrels change their diameter, boxes
  // their width and height; other shapes never change. True when the size changed in the asked
  // direction (always for neither). The owner is told of a change in every case.
  bool Resize(bool up, bool down);

  // ---- Flow; H and t are heads above the higher invert ----
  // The lesser of inlet control (Control Inlet) and outlet control (Control Outlet when the
  // tailwater governs the downstream level, Barrel otherwise) at a headwater and tailwater
  // elevation. Zero at or below the fill, with the tailwater at or above the headwater, and for
  // a barrel that has no flow section.
  TDeviceFlowData CulvertFlow(double headwater, double tailwater);
  // The entrance as an orifice (round or box) or the strip integration (other shapes, or a round
  // barrel with a fill), with Cd = CC / (1 + Ke).
  TDeviceFlowData InletControl(double H, double t);
  // Cd sqrt(2g) times the integral of sqrt(head) over the opening, in DepthSteps strips, the part
  // below the tailwater at the full head difference.
  TDeviceFlowData SlicedInletFlow(double H, double t, double Cd);

  // ---- Fields ----
  TProject* Project;  // the owner's project
  TNode* Owner;       // the node whose changes the barrel reports
  TPipeShape Shape;   // shape None at creation
  TMannings Mannings;
  double Length = 0;
  double Invert = 0;        // inlet invert elevation
  double OutletInvert = 0;  // outlet invert elevation
  double Ke = 0;            // entrance loss coefficient
  double CC = 0;            // inlet-control discharge coefficient
  int32_t DepthSteps = 100; // strips of the inlet-control table
  double ManningFactor;     // k of the friction term: 2.2 English, 1 Metric
  double TwoG;              // 64.4 English, 19.62 Metric
  std::string Entrance;     // description of the entrance type

private:
  TSectionData SectionProps(double depth);
  void BuildInletTable();

  TShapeCache Cache;
  std::vector<TPipeSectionRow> InletTable;  // DepthSteps + 1 rows
  bool InletTableValid = false;
};

// ---- Automatic sizing between routing passes ----

// What a routing pass reports: its peak and the level the peak must not pass (in one measure,
// elevations or depths).
struct TSizingPass {
  double Peak = 0;
  double Limit = 0;
};
struct TSizingOutcome {
  std::string SizeBefore;  // the barrel's size text before sizing
  std::string SizeAfter;
  bool LimitReached = false;  // the last step asked for had no size left
};
// Runs pass with the barrel as it stands, then, while the options ask for it, one size larger
// while the peak stands above the limit (after an increase, or after a decrease that went too
// far) or one size smaller while it stays below the limit less the margin (never after an
// increase), running pass again after every step. With both directions allowed the barrel is
// first rounded into the sizing range. One more pass follows a step with no size left.
TSizingOutcome SizeBarrelByPasses(TPipe& barrel, const TSizingOptions& options, double margin,
                                  const std::function<TSizingPass()>& pass);
