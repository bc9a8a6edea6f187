// Subcatchments: the runoff nodes of the routing diagram. A subcatchment holds its land as
// sub-areas and its flow path as time-of-concentration segments, and reads and writes both as
// [AREA] and [TC] sub-sections of its [NODE] section.
#pragma once

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/Node.h"
#include "runoff/GroundUtils.h"
#include "runoff/LandUse.h"
#include "runoff/SubcatAreas.h"
#include "runoff/Tc.h"

class TUnitHydro;
struct TRunoffRecipe;

// One piece of a subcatchment's land.
struct TSubArea {
  TSubArea() = default;
  TSubArea(double area, double cn, double c, std::string desc = {}, std::string cnIndex = {},
           std::string landUse = {}, std::string areaID = {})
      : Area(area), CN(cn), C(c), Desc(std::move(desc)), CNindex(std::move(cnIndex)),
        LandUse(std::move(landUse)), AreaID(std::move(areaID)) {}

  double Area = 0;  // calculation area units; 0 = not given
  double CN = 0;    // curve number; not above 1 counts as missing
  double C = 0;     // Rational runoff coefficient; 0 = not given
  std::string Desc;     // ground-cover description ("Lawn, HSG B"), may hold "% imp" or "unconnected"
  std::string CNindex;  // ground-cover table code followed by the soil-group letter; empty = none
  std::string LandUse;  // land use for pollutant loading; empty = "(undefined)"
  std::string AreaID;   // blank-separated identifiers of the drawing areas imported into it
};

// The time of concentration of a flow path, seconds.
struct TcResult {
  double Sum = 0;               // the segments' travel times
  double Tc = 0;                // used: MinTc when 0 < Sum < MinTc, else Sum
  bool MinimumApplied = false;
};

// Merge mask bits of the subcatchment's own data.
inline constexpr uint32_t MergeSubAreas = 0x40;
inline constexpr uint32_t MergeTcSegments = 0x80;

class TSubcat : public TNode, public TTcSource {
public:
  explicit TSubcat(TProject* project, TNodeType type = ntSubcat);
  ~TSubcat() override;

  // ---- Sub-areas ----
  int SubAreaCount() const { return static_cast<int>(SubAreas.size()); }
  TSubArea& GetSubArea(int index) { return *SubAreas.at(index); }
  const TSubArea& GetSubArea(int index) const { return *SubAreas.at(index); }
  // Appends a new empty sub-area, without notification.
  TSubArea& NewSubArea();
  // Appends a sub-area holding the values, without change notification (area imports).
  void AddSubArea(const std::string& desc, const std::string& cnIndex, const std::string& areaID,
                  const std::string& landUse, double area, double cn, double c);
  // Deletes from the end or appends empty sub-areas until there are n; one notification when the
  // count changed.
  void SetSubAreaCount(int n);
  void ClearSubAreas();  // one notification
  // Sets count and fields from parallel arrays of one length through the field setters, which
  // notify only on a real change; AreaID is cleared. Raises an internal error on unequal lengths.
  void SetSubAreas(const std::vector<double>& areas, const std::vector<double>& cns,
                   const std::vector<double>& cs, const std::vector<std::string>& descs,
                   const std::vector<std::string>& cnIndexes,
                   const std::vector<std::string>& landUses);
  // Count and every field (AreaID included) from another list, field by field.
  void AssignSubAreas(const std::vector<std::unique_ptr<TSubArea>>& source);
  // Places a sub-area delivered by an area import by the project's import options Sort and
  // Combine (see Subcat.cpp). No notification.
  void AddImportedSubArea(const std::string& desc, const std::string& cnIndex,
                          const std::string& areaID, const std::string& landUse, double area,
                          double cn, double c);
  void ClearLandUses();  // one notification per sub-area that had a land use
  // Fills sub-areas from a ground-cover table (the project's merged table): by CNindex the CN,
  // the description and (withLandUse) the land use, each where missing or when forced; without
  // a CNindex but with a soil group in the description, CNindex and CN from the row of that
  // cover name, where the CN is missing, already equal, or forced. Each change notifies.
  void AssignGroundCovers(const TGroundList& table, bool withLandUse, bool force);
  int CountMissingCN() const;  // sub-areas whose CN is not above 1
  double TotalArea() const override;  // plain sum of the sub-area areas

  // ---- Tc segments (upstream first) ----
  int TcCount() const { return static_cast<int>(TcSegments.size()); }
  TTc0& GetTc(int index) const { return *TcSegments.at(index); }
  // A new segment of the method index 0..10 owned by this subcatchment (it answers the segment's
  // area and CN questions), appended when asked; "Invalid Tc method #" + index otherwise. A
  // segment not appended is the caller's.
  std::unique_ptr<TTc0> NewTcSegment(int methodIndex);
  TTc0& AppendTcSegment(int methodIndex);
  void ClearTc();  // one notification
  // Makes the own segments equal to the source's: same-method segments are updated field by
  // field, others replaced by a copy (one notification each), surplus ones cut.
  void AssignTcSegments(const std::vector<std::unique_ptr<TTc0>>& source);

  // ---- Unit hydrograph ----
  void SetUHName(const std::string& name);  // case-sensitive compare; drops OwnUH

  // ---- Runoff (SubcatRunoff.cpp) ----
  // The whole runoff hydrograph on the initial call of a run, by the project's runoff method;
  // hints and warnings go to the node's messages. Errors of the storm, the unit hydrograph or a
  // Tc segment are raised.
  void Calculate(const TCalcStep& call) override;
  bool CalculatesBetweenEnds() const override { return false; }
  // Travel times of the segments (each rounded to the input "Tc" resolution with RoundTc), with
  // MinTc applied to a positive sum. Raises a segment's error; ComputeTcQuiet gives zeros instead.
  TcResult ComputeTc() const;
  TcResult ComputeTcQuiet() const;
  // Potential retention S = 1000/CN - 10 inches, in calculation length units; raises
  // "CN required" for a CN below 1.
  double Retention(double cn) const;
  // Runoff depth (length) of the cumulative rainfall p (length): 0 for a CN below 1, p for CN 100.
  double RunoffDepth(double cn, double p) const;
  // The own unit hydrograph is used with the project option LocalUH and a UHName.
  bool HasOwnUH() const;
  TUnitHydro& OwnUnitHydro();  // loaded for UHName on first use; raises its file's errors
  TUnitHydro& UnitHydroInUse();  // the own with HasOwnUH, else the project's; raises its file's errors
  double UHSCurve(double x);   // S-curve of the unit hydrograph in use
  double UHBaseRatio();        // its time base over time to peak
  std::string UHNameInUse() const;  // the own name with HasOwnUH, else the project's UH

  // ---- Results (SubcatResults.cpp) ----
  std::string GetListingResults() override;
  std::string GetListingDescription() override;
  void ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) override;
  // Appends the CSV rows of the sub-areas (and first the headings when lines is empty).
  void ExportSubAreas(TStringList& lines) const;
  // Appends the 26-column CSV rows of the Tc segments (headings first when lines is empty);
  // a segment's travel-time error is raised.
  void ExportTcSegments(TStringList& lines) const;
  double FlowLength() const;  // sum of the segment lengths, calculation length units
  // The one slope of every segment with a slope above 0; 0 when none or when they differ.
  double FlowSlope() const;
  void GetProfileExtents(TProfileExtents& extents) override;
  void DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                   const TProfileExtents& extents) override;

  // ---- Area totals (SubcatAreas) ----
  // A copy of the cached buckets, rebuilt first when a change has invalidated them.
  TTotalArea GetAreaTotals() const;
  const TTotalArea& AreaTotalsRef() const;

  // ---- Sub-sections ----
  // [AREA] and [TC] sections of the sub-areas and segments, in order.
  void WriteSections(TStringList& lines) const;
  // Takes every remaining line as [AREA] and [TC] sections, appending to the lists; another
  // section raises "Unknown section:\r" + the upper-cased line, a leftover key "Unknown item:\r".
  void ReadSections(TStringList& lines);

  // ---- TNode ----
  void Clear(bool full) override;
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines, bool full) const override;
  bool KeepsUnreadLines() const override { return false; }
  void Edit() override;
  void MergeFrom(const TNode& source, uint32_t flags) override;
  bool IsDescribed() const override { return !SubAreas.empty(); }
  void GetAreaIDs(TDynamicStringArray& ids) const override;
  void ClearAreaIDs() override;
  void Changed(bool redraw, bool modified, bool recalc) override;
  void GetArea(THydroArea& area) const override;
  // Empty while not calculated; else the area, the peak runoff and its volume, one a line.
  std::string GetHintText() override;
  bool CanAddData() const override { return true; }
  void AddDataTo(TNode* target) override;

  // ---- TTcSource ----
  double WeightedCN() const override;  // total bucket's WeightedCN
  double EventP2() const override;

  // ---- Fields ----
  std::vector<std::unique_ptr<TSubArea>> SubAreas;
  std::vector<std::unique_ptr<TTc0>> TcSegments;
  // Worked out when first asked for and let go at every change: a subcatchment nothing has
  // asked about (thousands made by an import) does not carry its 0.5 kB.
  mutable std::unique_ptr<TTotalArea> AreaTotals;
  // Filled by the calculation while pollutant loading is on; made then, so that the thousands of
  // subcatchments of a project without loading carry no list. Read without one, it is empty.
  const TLandUses& LandUses() const;
  TLandUses& LandUses();
  std::string UHName;             // own unit hydrograph; empty = the project's
  std::unique_ptr<TUnitHydro> OwnUH;  // loaded for UHName on first use

protected:
  // The runoff read from what the last run worked it out from, where that gives it bit for bit.
  void KeepWorkedOutSeries() override;

private:
  // The flow path between its axes inside the area (the frame's inside), pen width w, its
  // segments' names clear of the title where one is written over it.
  void DrawFlowPath(TCanvas& canvas, const TRect& area, int w, const TProfileExtents& extents,
                    const std::optional<TRect>& title) const;
  std::unique_ptr<TLandUses> FLandUses;
  // The peak checks of a finished runoff hydrograph: [45], [73] and [47] messages.
  void CheckRunoffPeak(const THydro& runoff);
  void ReadAreaSection(TStringList& lines);
  void ReadTcSection(TStringList& lines);
  // Copies a sub-area's fields through the field setters.
  void AssignSubArea(TSubArea& target, const TSubArea& source, bool withAreaID);
  void TakeImportedArea(TSubArea& target, double area, const std::string& areaID);

  // What the last run's runoff was worked out from, until the run ends (KeepWorkedOutSeries).
  std::unique_ptr<TRunoffRecipe> RunoffRecipe;
  // The ordinates as the recipe worked them out for the run, until it ends; empty when the run
  // did not work them out from the recipe alone.
  TDynamicRealArray RunoffAsWorkedOut;
};

// The curve number of a ground-cover row for a soil-group letter; 0 for another letter, an
// empty column or a text that is no number.
double GroundEntryCN(const TGroundEntry& entry, char soilGroup);
// The ground-cover row of a sub-area: by its cover index (code and soil-group letter) when it has
// one, else by its description's cover name and soil group; null when the table has none. group
// receives the soil-group letter.
const TGroundEntry* FindSubAreaCover(const TGroundList& table, const TSubArea& subArea, char& group);

// ---- Sub-area descriptions "<cover>, HSG <letter>" ----
// The description without its soil-group suffix (all of it when it holds no "HSG").
std::string SubAreaCoverName(const TSubArea& subArea);
// The soil-group letter two places after "HSG", or 0 when there is none.
char SubAreaSoilGroup(const TSubArea& subArea);
// Desc := name + ", HSG " + group, or the name alone for group 0.
void SetSubAreaDescription(TSubArea& subArea, const std::string& name, char group);
