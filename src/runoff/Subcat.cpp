// Subcatchments: construction, the sub-area and Tc segment lists, import placement, the node's
// virtual operations and its [AREA] and [TC] sub-sections.
#include "runoff/Subcat.h"

#include <cassert>
#include <utility>

#include "project/EditorServices.h"
#include "project/FileNameValue.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "project/ValueRanges.h"
#include "runoff/RunoffReplay.h"
#include "runoff/UH.h"

namespace {

// Joins identifiers with one blank, the form GetAreaIDs takes apart again. An empty addition
// changes nothing, so no stray blank appears; duplicates are not filtered out: "12" plus "12"
// gives "12 12".
void AppendAreaID(std::string& ids, const std::string& more) {
  if (more.empty()) return;
  ids += ids.empty() ? more : " " + more;
}

// Area and AreaID are left out on purpose, as they are what a merge adds together. CN and C must
// match exactly, with no tolerance, so 61 and 61.0001 stay separate sub-areas.
bool SameImportData(const TSubArea& a, const std::string& desc, const std::string& cnIndex,
                    const std::string& landUse, double cn, double c) {
  return a.Desc == desc && a.CNindex == cnIndex && a.LandUse == landUse && a.CN == cn && a.C == c;
}

}  // namespace

// ---- Construction ----

TSubcat::TSubcat(TProject* project, TNodeType type) : TNode(project, type) {
  Outflows[1].Hydro->Name = "Runoff";
}

// Defined here rather than in the header because the members hold unique_ptrs to types the header
// only forward-declares; deleting them needs the complete types.
TSubcat::~TSubcat() = default;

// ---- Sub-areas ----

TSubArea& TSubcat::NewSubArea() {
  // The list holds pointers, so the returned reference stays good while the list grows, until this
  // sub-area is itself removed.
  SubAreas.push_back(std::make_unique<TSubArea>());
  return *SubAreas.back();
}

void TSubcat::AddSubArea(const std::string& desc, const std::string& cnIndex,
                         const std::string& areaID, const std::string& landUse, double area,
                         double cn, double c) {
  // The constructor takes its values in another order than the parameters: landUse comes before
  // areaID here. Both are strings, so the compiler would not notice a swap.
  SubAreas.push_back(std::make_unique<TSubArea>(TSubArea{area, cn, c, desc, cnIndex, landUse, areaID}));
}

void TSubcat::SetSubAreaCount(int n) {
  if (n < 0) n = 0;
  // An unchanged count leaves without a notification; callers that go on to set fields rely on the
  // field setters for that.
  if (n == SubAreaCount()) return;
  // Growing adds null pointers: from 3 to 5, entries 3 and 4 are null until the loop below fills
  // them. That must be done before Changed, since other methods dereference the entries without a
  // check.
  SubAreas.resize(n);
  for (auto& subArea : SubAreas)
    if (!subArea) subArea = std::make_unique<TSubArea>();
  Changed(false, true, true);
}

void TSubcat::ClearSubAreas() {
  SubAreas.clear();
  // Notifies even when the list was already empty, unlike SetSubAreaCount(0).
  Changed(false, true, true);
}

void TSubcat::AssignSubArea(TSubArea& target, const TSubArea& source, bool withAreaID) {
  SetFloatField(target.Area, source.Area);
  SetFloatField(target.CN, source.CN);
  SetFloatField(target.C, source.C);
  SetStringField(target.Desc, source.Desc);
  SetStringField(target.CNindex, source.CNindex);
  SetStringField(target.LandUse, source.LandUse);
  // Without withAreaID the target's identifiers are cleared, not kept, so old drawing areas do not
  // stay attached to new values.
  SetStringField(target.AreaID, withAreaID ? source.AreaID : std::string());
}

void TSubcat::SetSubAreas(const std::vector<double>& areas, const std::vector<double>& cns,
                          const std::vector<double>& cs, const std::vector<std::string>& descs,
                          const std::vector<std::string>& cnIndexes,
                          const std::vector<std::string>& landUses) {
  const std::size_t n = areas.size();
  // Checked before anything is touched, so a call with unequal arrays leaves the sub-areas as they
  // were.
  if (cns.size() != n || cs.size() != n || descs.size() != n || cnIndexes.size() != n ||
      landUses.size() != n)
    throw InternalError("Sub-area arrays of unequal length");
  SetSubAreaCount(static_cast<int>(n));
  for (std::size_t i = 0; i < n; ++i)
    AssignSubArea(*SubAreas[i], TSubArea{areas[i], cns[i], cs[i], descs[i], cnIndexes[i], landUses[i], {}},
                  false);
}

void TSubcat::AssignSubAreas(const std::vector<std::unique_ptr<TSubArea>>& source) {
  // A copy first: the source may be this subcatchment's own list.
  std::vector<TSubArea> values;
  for (const auto& subArea : source) values.push_back(*subArea);
  SetSubAreaCount(static_cast<int>(values.size()));
  // Identifiers are carried over here, whereas SetSubAreas has none to give and clears them.
  for (std::size_t i = 0; i < values.size(); ++i) AssignSubArea(*SubAreas[i], values[i], true);
}

// Writes the fields directly instead of through the setters, so the cached area totals are not
// dropped here; the importing code has to call Changed when it is done.
void TSubcat::TakeImportedArea(TSubArea& target, double area, const std::string& areaID) {
  target.Area += area;
  AppendAreaID(target.AreaID, areaID);
}

// With Sort, the new sub-area goes in by Desc, then LandUse; with Combine, its area joins an entry
// with equal data instead. Without either it is appended. The sorted scan stops at the first entry
// that belongs later, so it relies on the list already being in that order. For example,
// "Pavement" imported into "Lawn", "Roof" passes "Lawn", sorts before "Roof" and is inserted at
// index 1.
void TSubcat::AddImportedSubArea(const std::string& desc, const std::string& cnIndex,
                                 const std::string& areaID, const std::string& landUse,
                                 double area, double cn, double c) {
  const bool sort = Project->ImportItems.test(imSort);
  const bool combine = Project->ImportItems.test(imCombine);
  // An index equal to the list size appends, which the last line of the method uses.
  auto insertAt = [&](std::size_t index) {
    SubAreas.insert(SubAreas.begin() + static_cast<std::ptrdiff_t>(index),
                    std::make_unique<TSubArea>(TSubArea{area, cn, c, desc, cnIndex, landUse, areaID}));
  };
  if (sort) {
    for (std::size_t i = 0; i < SubAreas.size(); ++i) {
      TSubArea& current = *SubAreas[i];
      // Ordinal, case-sensitive order, as the import lists them.
      if (desc < current.Desc) return insertAt(i);
      if (desc != current.Desc) continue;
      if (landUse < current.LandUse) return insertAt(i);
      // Same description but a later land use, or the same land use with another CN, C or index:
      // scanning goes on, so the new entry ends up behind its equals in sort order.
      if (!SameImportData(current, desc, cnIndex, landUse, cn, c)) continue;
      if (combine) return TakeImportedArea(current, area, areaID);
      // Not combining, so an identical entry is placed directly behind the first match and stays a
      // sub-area of its own.
      return insertAt(i + 1);
    }
  } else if (combine) {
    // Without sorting there is no order to stop at, so the whole list is searched and the first
    // match takes the area.
    for (auto& current : SubAreas)
      if (SameImportData(*current, desc, cnIndex, landUse, cn, c))
        return TakeImportedArea(*current, area, areaID);
  }
  insertAt(SubAreas.size());
}

const TLandUses& TSubcat::LandUses() const {
  // One empty list shared by all subcatchments that have none, so reading through a const
  // reference allocates nothing.
  static const TLandUses none;
  return FLandUses ? *FLandUses : none;
}

// A call on a non-const subcatchment picks this overload and creates the list even if the caller
// only reads; use a const reference to avoid that.
TLandUses& TSubcat::LandUses() {
  if (!FLandUses) FLandUses = std::make_unique<TLandUses>(Project);
  return *FLandUses;
}

void TSubcat::ClearLandUses() {
  for (auto& subArea : SubAreas) SetStringField(subArea->LandUse, {});
}

// FindSubAreaCover decides the row and the soil group, then the two branches fill in opposite
// directions: from the index to CN and description, or from the description to index and CN. A
// sub-area without a matching row is left alone.
void TSubcat::AssignGroundCovers(const TGroundList& table, bool withLandUse, bool force) {
  for (auto& subArea : SubAreas) {
    char group = 0;
    const TGroundEntry* entry = FindSubAreaCover(table, *subArea, group);
    if (!entry) continue;
    if (!subArea->CNindex.empty()) {
      if (force || subArea->CN <= 1) SetFloatField(subArea->CN, GroundEntryCN(*entry, group));
      if (force || subArea->Desc.empty()) {
        // The text is built in a scratch sub-area because SetSubAreaDescription writes Desc
        // directly; passing the result through SetStringField is what gives the notification.
        TSubArea described;
        SetSubAreaDescription(described, entry->FullDesc.Text, group);
        SetStringField(subArea->Desc, described.Desc);
      }
    } else {
      const double cn = GroundEntryCN(*entry, group);
      // A CN that differs from the table was given on its own, so an index would contradict it.
      // With a row value of 61, a sub-area at 61 or at 0 gets the index, while one at 65 is
      // skipped, land use included, unless forced.
      if (!(force || subArea->CN <= 1 || subArea->CN == cn)) continue;
      // Code plus letter is the form FindSubAreaCover splits again, so the next pass finds this
      // row by its index.
      SetStringField(subArea->CNindex, entry->Code + group);
      SetFloatField(subArea->CN, cn);
    }
    if (withLandUse && (force || subArea->LandUse.empty()))
      SetStringField(subArea->LandUse, entry->LandUse.Text);
  }
}

int TSubcat::CountMissingCN() const {
  int count = 0;
  for (const auto& subArea : SubAreas)
    if (subArea->CN <= 1) ++count;
  return count;
}

double TSubcat::TotalArea() const {
  double total = 0;
  for (const auto& subArea : SubAreas) total += subArea->Area;
  return total;
}

// ---- Tc segments ----

std::unique_ptr<TTc0> TSubcat::NewTcSegment(int methodIndex) {
  std::unique_ptr<TTc0> segment = CreateTcSegment(this, methodIndex);
  // The segment keeps a pointer back to this subcatchment, so it must not outlive it or be moved
  // into another one's list; AssignTcSegments makes new segments for that reason.
  segment->Source = this;
  return segment;
}

TTc0& TSubcat::AppendTcSegment(int methodIndex) {
  // The segment is created before the list is touched, so an invalid method index leaves the list
  // unchanged. No notification is sent.
  TcSegments.push_back(NewTcSegment(methodIndex));
  return *TcSegments.back();
}

void TSubcat::ClearTc() {
  TcSegments.clear();
  Changed(false, true, true);
}

void TSubcat::AssignTcSegments(const std::vector<std::unique_ptr<TTc0>>& source) {
  assert(&source != &TcSegments && "a list assigned to itself");
  // Surplus segments are cut first, with a single notification. For own methods A, B, C and a
  // source of A, D, C goes here, A is then updated in place and B is replaced by a copy of D.
  if (source.size() < TcSegments.size()) {
    TcSegments.resize(source.size());
    Changed(false, true, true);
  }
  for (std::size_t i = 0; i < source.size(); ++i) {
    const TTc0& from = *source[i];
    if (i < TcSegments.size() && TcSegments[i]->Method == from.Method) {
      TcSegments[i]->Assign(from, true);
      continue;
    }
    std::unique_ptr<TTc0> copy = NewTcSegment(static_cast<int>(from.Method));
    // The copy is filled before it enters the list, so its fields need no notifications of their
    // own and the Changed below covers the whole replacement.
    copy->Assign(from, false);
    if (i < TcSegments.size())
      TcSegments[i] = std::move(copy);
    else
      TcSegments.push_back(std::move(copy));
    Changed(false, true, true);
  }
}

// ---- Unit hydrograph and area totals ----

void TSubcat::SetUHName(const std::string& name) {
  // Setting the same name again keeps the loaded hydrograph, so it does not force the file to be
  // read anew.
  if (name == UHName) return;
  UHName = name;
  // Dropped before Changed, so that whatever reacts to the notification loads the hydrograph of
  // the new name.
  OwnUH.reset();
  Changed(false, true, true);
}

// Builds the totals on first use and keeps them until Changed drops them. The reference dies with
// that cache, so do not hold it across an edit; GetAreaTotals gives a copy that survives.
const TTotalArea& TSubcat::AreaTotalsRef() const {
  if (!AreaTotals) AreaTotals = std::make_unique<TTotalArea>(BuildAreaTotals(*this));
  return *AreaTotals;
}

TTotalArea TSubcat::GetAreaTotals() const { return AreaTotalsRef(); }

double TSubcat::WeightedCN() const { return AreaTotalsRef().Total.WeightedCN; }

double TSubcat::EventP2() const { return Project ? Project->EventP2Depth() : 0; }

// ---- Virtual operations ----

void TSubcat::Clear(bool full) {
  TNode::Clear(full);
  SubAreas.clear();
  TcSegments.clear();
  // An undo step clears the node and reads its snapshot, which has no UH= line when the node
  // had no unit hydrograph of its own; a name kept here would survive the undo.
  UHName.clear();
  OwnUH.reset();
}

void TSubcat::Edit() {
  TNode::Edit();
  EditorServices().EditNode(*this);
}

void TSubcat::MergeFrom(const TNode& source, uint32_t flags) {
  TNode::MergeFrom(source, flags);
  const auto& other = static_cast<const TSubcat&>(source);  // the base checked the type
  if ((flags & MergeSubAreas) && !other.SubAreas.empty()) {
    // Emptying the list first makes the count differ, so the assignment sends its notification
    // even when the merged values equal the old ones. An empty source list does not get here and
    // leaves the own data in place.
    SubAreas.clear();
    AssignSubAreas(other.SubAreas);
  }
  if ((flags & MergeTcSegments) && !other.TcSegments.empty()) {
    // With the list empty, no segment is updated in place; all are made new as copies of the
    // source's.
    TcSegments.clear();
    AssignTcSegments(other.TcSegments);
  }
}

void TSubcat::GetAreaIDs(TDynamicStringArray& ids) const {
  TNode::GetAreaIDs(ids);
  for (const auto& subArea : SubAreas) {
    // TakeWord shortens the string it reads, so it works on a copy and the sub-area keeps its
    // identifiers.
    std::string rest = subArea->AreaID;
    for (std::string word = TakeWord(rest); !word.empty(); word = TakeWord(rest))
      ids.push_back(word);
  }
}

void TSubcat::ClearAreaIDs() {
  TNode::ClearAreaIDs();
  for (auto& subArea : SubAreas) SetStringField(subArea->AreaID, {});
}

// The one place that drops the cached area totals. Code that writes sub-area fields directly must
// end in a call with modified or recalc set, or the old totals stay in use. A pure redraw keeps
// them.
void TSubcat::Changed(bool redraw, bool modified, bool recalc) {
  if (modified || recalc) {
    // Done before the base class is told, so that anything it sets off works with fresh totals.
    AreaTotals.reset();
    if (Project) Project->ClearLandUseSummary();
  }
  TNode::Changed(redraw, modified, recalc);
}

void TSubcat::GetArea(THydroArea& area) const {
  const TTotalArea& totals = AreaTotalsRef();
  area = THydroArea{totals.Total.Area, totals.Pervious.Area, totals.Impervious.Area};
}

std::string TSubcat::GetHintText() {
  // Before a calculation there is no runoff to show. Afterwards the area gets its own line, while
  // peak and volume share the next one, two blanks apart.
  if (!Calculated) return {};
  const THydro& runoff = GetOutflow(1);
  return "\rArea= " + AreaUnit().FormatValue(AreaTotalsRef().Total.Area, true) + "\r" +
         "Runoff= " + Project->GetUnit("Flow1").FormatValue(runoff.GetSmoothPeak().Value, true) +
         "  " + Project->VolumeUnit().FormatValue(runoff.GetVolume().Value, true);
}

// Copies sub-areas and Tc segments by writing them as file text and reading that into the target,
// which appends them to its own. The own unit hydrograph name is not among them.
void TSubcat::AddDataTo(TNode* target) {
  TNode::AddDataTo(target);
  auto* subcat = static_cast<TSubcat*>(target);  // the base checked the type
  TStringList lines;
  WriteSections(lines);
  TProject& reader = *subcat->Project;
  const TUnitsSystem saved = reader.ReadingUnits;
  // The text holds numbers in this project's file units, so the target's project must read them as
  // such for the moment. Its own setting is put back on both the normal and the error path.
  reader.ReadingUnits = Project->FileUnits;
  try {
    subcat->ReadSections(lines);
  } catch (...) {
    reader.ReadingUnits = saved;
    throw;
  }
  reader.ReadingUnits = saved;
  // Reading fills the sub-area fields without notification, so this one call drops the target's
  // cached totals before it is recalculated.
  subcat->Changed(true, true, true);
  subcat->AutoCalculate();
}

// ---- File keys ----

void TSubcat::ReadFromList(TStringList& lines) {
  TNode::ReadFromList(lines);
  std::string value;
  TakeFileName(lines, "UH", UHName);
  // Single-area keys of older files; the sub-areas replaced them.
  for (const char* key : {"Area", "CN", "C", "Tc"}) TakeKeyValue(lines, key, value);
  CheckSectionEnd(lines);
  ReadSections(lines);
}

void TSubcat::ReadSections(TStringList& lines) {
  ReadEachSubSection(lines, [this](const std::string& line, TStringList& section) {
    // Trimmed and upper-cased, so " [area]" is accepted too. An empty header is passed over
    // without an error.
    const std::string header = UpperCase(Trim(line));
    if (header == "[AREA]")
      ReadAreaSection(section);
    else if (header == "[TC]")
      ReadTcSection(section);
    else if (!header.empty())
      throw Exception("Unknown section:\r" + header);
  });
}

void TSubcat::ReadAreaSection(TStringList& lines) {
  // WriteSections leaves out zero and empty fields, so a missing key relies on the defaults of
  // this new sub-area.
  TSubArea& subArea = NewSubArea();
  std::string value;
  TakeRangedValue(lines, "Area", *Project, TUnitType::Area, TQuantity::Area, subArea.Area);
  TakeRangedValue(lines, "CN", *Project, TUnitType::None, TQuantity::CurveNumber, subArea.CN);
  TakeRangedValue(lines, "C", *Project, TUnitType::None, TQuantity::RunoffCoefficient, subArea.C);
  if (TakeKeyValue(lines, "CNindex", value)) subArea.CNindex = value;
  if (TakeKeyValue(lines, "Desc", value)) subArea.Desc = value;
  if (TakeKeyValue(lines, "LandUse", value)) subArea.LandUse = value;
  if (TakeKeyValue(lines, "AreaID", value)) subArea.AreaID = value;
  CheckSectionEnd(lines);
}

void TSubcat::ReadTcSection(TStringList& lines) {
  std::string value;
  // The method has to be taken first, since it decides which kind of segment reads the remaining
  // keys. A section without it is read as Direct.
  const TTcMethod method = TakeKeyValue(lines, "Method", value) ? StrToTcMethod(value)
                                                                 : TTcMethod::Direct;
  AppendTcSegment(static_cast<int>(method)).ReadFromList(lines);
  CheckSectionEnd(lines);
}

void TSubcat::WriteToList(TStringList& lines, bool full) const {
  TNode::WriteToList(lines, full);
  // Written ahead of the sub-sections because ReadFromList takes the node's own keys before it
  // turns to [AREA] and [TC].
  if (!UHName.empty()) lines.push_back(FileNameLine("UH", UHName));
  WriteSections(lines);
}

void TSubcat::WriteSections(TStringList& lines) const {
  const auto number = [this](double value, TUnitType type) {
    return Project->FormatFileValue(type, false, value);
  };
  for (const auto& subArea : SubAreas) {
    // The header is written even for a sub-area with no values, so the number and order of
    // sub-areas survive saving and reading.
    lines.push_back("[AREA]");
    if (subArea->Area > 0) lines.push_back("Area=" + number(subArea->Area, TUnitType::Area));
    if (subArea->CN > 0) lines.push_back("CN=" + number(subArea->CN, TUnitType::None));
    if (subArea->C > 0) lines.push_back("C=" + number(subArea->C, TUnitType::None));
    if (!subArea->CNindex.empty()) lines.push_back("CNindex=" + subArea->CNindex);
    if (!subArea->Desc.empty()) lines.push_back("Desc=" + subArea->Desc);
    if (!subArea->LandUse.empty()) lines.push_back("LandUse=" + subArea->LandUse);
    if (!subArea->AreaID.empty()) lines.push_back("AreaID=" + subArea->AreaID);
  }
  for (const auto& segment : TcSegments) {
    lines.push_back("[TC]");
    lines.push_back("Method=" + TcMethodToStr(segment->Method));
    segment->WriteToList(lines);
  }
}

// ---- Ground covers and sub-area descriptions ----

const TGroundEntry* FindSubAreaCover(const TGroundList& table, const TSubArea& subArea, char& group) {
  if (!subArea.CNindex.empty()) {
    // The code is the index without its last character, the soil-group letter.
    group = subArea.CNindex.back();
    // An index "7B" gives group B and looks up code "7".
    return FindGroundEntryByCode(table, subArea.CNindex.substr(0, subArea.CNindex.size() - 1));
  }
  group = SubAreaSoilGroup(subArea);
  // Without a soil-group letter no CN column could be chosen, so the table is not searched at all.
  return group ? FindGroundEntryByDesc(table, SubAreaCoverName(subArea)) : nullptr;
}

double GroundEntryCN(const TGroundEntry& entry, char soilGroup) {
  const TGroundItem* item = GroundCNItem(entry, soilGroup);
  // An absent item and a text that is no number both give 0, which the callers count as a missing
  // CN.
  return item ? StrToFloatDef(Trim(item->Text), 0) : 0;
}

std::string SubAreaCoverName(const TSubArea& subArea) {
  // In "Lawn, HSG B" the marker is found at 6; the text before it, "Lawn, ", loses its trailing
  // blank and comma and leaves "Lawn".
  const std::size_t at = subArea.Desc.find("HSG");
  if (at == std::string::npos) return subArea.Desc;
  std::string name = subArea.Desc.substr(0, at);
  while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
  return name;
}

char SubAreaSoilGroup(const TSubArea& subArea) {
  const std::size_t at = subArea.Desc.find("HSG");
  // In "Lawn, HSG B" the letter is at 6 + 4 = 10, the last of 11 characters. "Lawn, HSG" has 9, so
  // the test stops a read past the end and gives 0.
  if (at == std::string::npos || at + 4 >= subArea.Desc.size()) return 0;
  return subArea.Desc[at + 4];
}

void SetSubAreaDescription(TSubArea& subArea, const std::string& name, char group) {
  // The counterpart of SubAreaCoverName and SubAreaSoilGroup, which search for this exact "HSG"
  // marker and count on the single blank after it.
  subArea.Desc = group ? name + ", HSG " + group : name;
}
