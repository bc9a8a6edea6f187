// Link nodes: construction, predicates, setters and the node operations other than reading,
// writing and routing.
#include "runoff/Link.h"

#include "project/EditorServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

std::unique_ptr<THydro> NewSource() { return std::make_unique<THydro>("Source"); }

// A copy of the tables, each made of the kind of the prototype, so flow tables stay flow tables
// and elevation tables stay elevation tables whatever the caller passes.
void CopyTablesAs(const THydro& prototype, const THydros& tables, THydros& copy) {
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const THydro& table = tables.GetItem(i);
    std::unique_ptr<THydro> item = prototype.CreateSameKind(table.Name);
    item->CopyFrom(table, true);
    copy.Add(std::move(item));
  }
}

}  // namespace

TLink::TLink(TProject* project, TNodeType type) : TNode(project, type), Source(NewSource()) {}

// ---- Predicates ----

bool TLink::IsDiverting() const {
  for (int kind = 0; kind < LinkDiversionCount; ++kind)
    if (Diverts(static_cast<TLinkDiversion>(kind))) return true;
  return false;
}

bool TLink::Diverts(TLinkDiversion kind) const {
  switch (kind) {
    case TLinkDiversion::Threshold: return Threshold != 0;
    case TLinkDiversion::FlowLimit: return FlowLimit != 0;
    case TLinkDiversion::Multiplier: return DischMult < 1;
    case TLinkDiversion::TimeStart: return TimeStart != 0;
    case TLinkDiversion::TimeEnd: return TimeEnd != 0;
    case TLinkDiversion::Slice: return SliceVol != 0;
  }
  return false;
}

bool TLink::HasElevation() const { return TideMin != 0 || TideMax != 0 || ElevTables.Count() > 0; }

bool TLink::IsDescribed() const {
  return LinkType != TLinkType::Internal || FlowLimit != 0 || Threshold != 0 || TimeLag != 0 ||
         TimeStart != 0 || TimeEnd != 0 || SliceVol != 0 || DischMult != 1 || HasElevation();
}

// ---- Setters ----

void TLink::SetLinkField(double& field, double value) {
  if (field == value) return;
  const bool wasDiverting = IsDiverting();
  field = value;
  // A secondary outflow appears or goes: the diagram shows its arrow.
  Changed(IsDiverting() != wasDiverting, true, true);
}

void TLink::SetThreshold(double value) { SetLinkField(Threshold, value); }
void TLink::SetFlowLimit(double value) { SetLinkField(FlowLimit, value); }
void TLink::SetDischargeMultiplier(double value) { SetLinkField(DischMult, value); }
void TLink::SetTimeMultiplier(double value) { SetLinkField(TimeMult, value); }
void TLink::SetTimeLag(double value) { SetLinkField(TimeLag, value); }
void TLink::SetTimeStart(double value) { SetLinkField(TimeStart, value); }
void TLink::SetTimeEnd(double value) { SetLinkField(TimeEnd, value); }
void TLink::SetSliceVolume(double value) { SetLinkField(SliceVol, value); }

void TLink::SetLinkType(TLinkType type) {
  if (type == LinkType) return;
  LinkType = type;
  if (type != TLinkType::Manual) FlowTables.Clear();
  Changed(false, true, true);
}

void TLink::SetInternalType() { SetLinkType(TLinkType::Internal); }

void TLink::SetManualHydrographs(const THydros& tables) {
  if (tables.Count() == 0) return SetInternalType();
  THydros copy;
  CopyTablesAs(THydro(""), tables, copy);
  SetLinkType(TLinkType::Manual);
  if (FlowTables.AssignIfChanged(copy)) Changed(false, true, true);
}

void TLink::SetFileSource(const std::string& fileName, const std::string& hydroName) {
  if (Trim(fileName).empty()) throw Exception("File name must be specified");
  SetLinkType(TLinkType::File);
  if (SameText(File, fileName) && SameText(FileHydro, hydroName)) return;
  File = fileName;
  FileHydro = hydroName;
  Changed(false, true, true);
}

void TLink::SetTide(double cycle, double start, double minimum, double maximum) {
  if (ElevTables.Count() > 0) {
    ElevTables.Clear();
    Changed(false, true, true);
  }
  if (TideCycle == cycle && TideStart == start && TideMin == minimum && TideMax == maximum) return;
  TideCycle = cycle;
  TideStart = start;
  TideMin = minimum;
  TideMax = maximum;
  Changed(false, true, true);
}

void TLink::SetElevationTables(const THydros& tables) {
  if (TideCycle != 0 || TideStart != 0 || TideMin != 0 || TideMax != 0) {
    TideCycle = TideStart = TideMin = TideMax = 0;
    Changed(false, true, true);
  }
  THydros copy;
  CopyTablesAs(TElevTable(""), tables, copy);
  if (ElevTables.AssignIfChanged(copy)) Changed(false, true, true);
}

THydro* TLink::CurrentManualHydrograph() const {
  return FlowTables.Find(Project->CurrentEventName(), true);
}

THydro* TLink::CurrentElevationTable() const {
  return ElevTables.Find(Project->CurrentEventName(), true);
}

// ---- Node operations ----

void TLink::Clear(bool full) {
  TNode::Clear(full);
  Source = NewSource();
  FlowTables.Clear();
  ElevTables.Clear();
  LinkType = TLinkType::Internal;
  FlowLimit = Threshold = TimeLag = TimeStart = TimeEnd = SliceVol = 0;
  DischMult = TimeMult = 1;
  TideMin = TideMax = TideStart = TideCycle = 0;
  File.clear();
  FileHydro.clear();
  SourceEvent.clear();
  SourceComment.clear();
}

void TLink::Edit() {
  TNode::Edit();
  EditorServices().EditNode(*this);
}

void TLink::MergeFrom(const TNode& source, uint32_t flags) {
  TNode::MergeFrom(source, flags);
  const auto& other = static_cast<const TLink&>(source);  // the base checked the type
  if (flags & MergeLinkSource) {
    if (other.LinkType == TLinkType::Internal)
      SetInternalType();
    else if (other.LinkType == TLinkType::Manual)
      SetManualHydrographs(other.FlowTables);
    else if (other.LinkType == TLinkType::File)
      SetFileSource(other.File, other.FileHydro);
    else
      throw InternalError("Undefined link type");
  }
  if (flags & MergeLinkElevations) {
    if (other.ElevTables.Count() > 0)
      SetElevationTables(other.ElevTables);
    else
      SetTide(other.TideCycle, other.TideStart, other.TideMin, other.TideMax);
  }
}

void TLink::AdjustElevations(double delta) {
  TNode::AdjustElevations(delta);
  if (delta == 0) return;
  if (TideMin != 0 || TideMax != 0) {
    SetFloatField(TideMin, TideMin + delta);
    SetFloatField(TideMax, TideMax + delta);
  }
  for (int32_t t = 0; t < ElevTables.Count(); ++t) {
    THydro& table = ElevTables.GetItem(t);
    for (int32_t i = 0; i < table.Count(); ++i) table.SetValue(i, table.GetValue(i) + delta);
    table.Invalidate();
    Changed(false, true, true);
  }
}

bool TLink::HasOutflow(int index) const {
  return index == 1 || (index == 2 && IsDiverting());
}

double TLink::InitialElevation() const {
  return IsDescribed() ? ElevationAt(0) : NoElevation;
}
