// Link nodes: pass flow on without storage, after an optional lag, threshold, limit, multiplier,
// time window and slice volume, with what the primary outflow does not carry diverted to the
// secondary; add a source hydrograph (a manual table per rain event or a hydrograph from an
// external file); and carry an elevation (tables, a tide or a fixed value) for tailwater.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Hydro.h"
#include "project/Node.h"

// Where a link's source hydrograph comes from.
enum class TLinkType : uint8_t { Internal, Manual, File };
inline constexpr int LinkTypeCount = 3;

// Each way a link keeps part of its inflow off its primary outflow, which the secondary outflow
// then carries: a threshold taken off, a flow limit, a multiplier below 1, a start or an end
// time, a volume after which the primary outflow stops.
enum class TLinkDiversion : uint8_t { Threshold, FlowLimit, Multiplier, TimeStart, TimeEnd, Slice };
inline constexpr int LinkDiversionCount = 6;

// Merge mask bits of the link's own data.
inline constexpr uint32_t MergeLinkSource = 0x1000;
inline constexpr uint32_t MergeLinkElevations = 0x2000;

class TLink : public TNode {
public:
  explicit TLink(TProject* project, TNodeType type = ntLink);

  // ---- Predicates ----
  // A threshold, limit, multiplier below 1, start or end time or slice volume: the primary
  // outflow may carry less than the inflow, and the rest leaves by the secondary outflow.
  bool IsDiverting() const;
  bool Diverts(TLinkDiversion kind) const;  // the link uses that way of diverting
  bool HasElevation() const;  // a tide value or at least one elevation table

  // ---- Setters: store a different value and signal modified and recalc (and redraw when
  // IsDiverting changes); flows in calculation units, times in seconds, volume in calculation
  // volume units ----
  void SetThreshold(double value);
  void SetFlowLimit(double value);
  void SetDischargeMultiplier(double value);
  void SetTimeMultiplier(double value);
  void SetTimeLag(double value);
  void SetTimeStart(double value);
  void SetTimeEnd(double value);
  void SetSliceVolume(double value);
  // A type other than Manual drops the manual flow tables.
  void SetLinkType(TLinkType type);
  void SetInternalType();
  // No tables: Internal; else Manual with a copy of the tables.
  void SetManualHydrographs(const THydros& tables);
  // File source; an empty file name raises "File name must be specified".
  void SetFileSource(const std::string& fileName, const std::string& hydroName);
  // Drops the elevation tables and stores the tide (times in seconds, elevations in calculation
  // length units).
  void SetTide(double cycle, double start, double minimum, double maximum);
  // Zeroes the tide and copies the tables.
  void SetElevationTables(const THydros& tables);

  // The table of the current rain event (any case), else the first table without an event;
  // none when neither exists.
  THydro* CurrentManualHydrograph() const;
  THydro* CurrentElevationTable() const;
  // Elevation (calculation length units) at ordinate k of the run's time grid: the current
  // event's table (0 outside it, and 0 when the tables have none for the event), else the tide,
  // else TideMax (0 when unset).
  double ElevationAt(int32_t k) const;

  // ---- TNode ----
  void Calculate(const TCalcStep& call) override;
  void Clear(bool full) override;
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines, bool full) const override;
  bool KeepsUnreadLines() const override { return false; }
  void Edit() override;
  void MergeFrom(const TNode& source, uint32_t flags) override;
  void AdjustElevations(double delta) override;
  bool IsDescribed() const override;
  bool HasOutflow(int index) const override;
  int OutflowSlots() const override { return 2; }  // primary, diverted
  bool TakesInflow() const override { return true; }
  bool HasStage() const override { return true; }
  double InitialElevation() const override;
  void ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) override;
  std::string GetListingResults() override;
  std::string GetListingDescription() override;

  // ---- Fields ----
  std::unique_ptr<THydro> Source;  // the run's source hydrograph, rebuilt on the initial call
  THydros FlowTables;              // manual flow tables, one per rain event (unnamed: any event)
  THydros ElevTables;              // elevation tables (TElevTable), one per rain event
  TLinkType LinkType = TLinkType::Internal;
  double FlowLimit = 0;  // largest primary flow, calculation flow units; 0 none
  double Threshold = 0;  // flow subtracted before passing on, calculation flow units
  double DischMult = 1;  // discharge multiplier
  double TimeMult = 1;   // multiplies the source hydrograph's start time and step
  double TimeLag = 0;    // delay of the inflow, s
  double TimeStart = 0;  // primary flow only from this time, s; 0 none
  double TimeEnd = 0;    // primary flow only until this time, s; 0 none
  double SliceVol = 0;   // primary outflow stops after this volume, calculation units; 0 none
  std::string File;         // external hydrograph file
  std::string FileHydro;    // hydrograph name in it, or "(MultiEvent)"
  std::string SourceEvent;  // event of the hydrograph the run took from the file
  std::string SourceComment;  // what that file says of itself (its comment), for the report
  double TideMin = 0;    // calculation length units
  double TideMax = 0;    // alone: a fixed elevation
  double TideStart = 0;  // time of the tidal high, s
  double TideCycle = 0;  // tidal period, s; 0 no tide

private:
  // Stores a different value with a change signal that redraws when IsDiverting changed.
  void SetLinkField(double& field, double value);
  void BuildSource();
  // One ordinate of the outflows and the elevation: inflow index i, output index k.
  void ComputeStep(int32_t i, int32_t k);
  void KeepWhatItStillCarries();
  // Volume of the primary outflow up to and including ordinate k - 1 (calculation units).
  double PrimaryVolumeBefore(int32_t k);
  double ElevationAt(int32_t k, const THydro* table) const;
  void ReadTableSections(TStringList& lines);
  // Reads one flow or elevation table from the lines of its section (file values divided by the
  // factors) and keeps it when it has ordinates: an elevation table always, a flow table while
  // the link is Internal or Manual (making it Manual).
  void ReadTable(TStringList& lines, bool flow, double areaFactor, double valueFactor);

  // Run state: the source on the run's time grid where its own steps are shorter, the
  // elevation table of the run's event and the running primary volume.
  std::unique_ptr<THydro> FRunSource;
  const THydro* FRunElevTable = nullptr;
  int32_t FVolumeIndex = -1;  // last ordinate summed into FVolumeSum
  double FVolumeSum = 0;      // sum of the primary ordinates 0..FVolumeIndex
  // The inflow each step's outflow read (before the link's rule acts on it); what came in less
  // what was read is what the link still carries when the run ends.
  std::vector<double> FInflowRead;
};
