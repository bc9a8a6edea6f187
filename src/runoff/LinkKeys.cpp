// The link's part of a [NODE] section: its keys after the base keys, and its flow and elevation
// tables, either as [FLOW] and [ELEV] sub-sections or, for a single table, among the node keys.
#include <algorithm>
#include <array>

#include "project/FileNameValue.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"
#include "runoff/Link.h"

namespace {

// The keys of a table written among the node keys. A flow table written there never carries a
// name (its writer heads a named table with a section line), so a second Name= line in a node
// section stays what it is: a repeated node key.
constexpr std::array<const char*, 6> BareFlowKeys = {"event", "impfrac", "area", "t0", "dt", "flow"};
constexpr std::array<const char*, 7> BareElevKeys = {"elevname", "elevevent", "elevimpfrac",
                                                     "elevarea", "elevt0", "elevdt", "elev"};

// Moves line i to its place at kept (a line never moves onto itself: that would empty it).
void Keep(TStringList& lines, std::size_t kept, std::size_t i) {
  if (kept != i) lines[kept] = std::move(lines[i]);
}

// Moves the lines of the node's own keys (those before the first section line) whose key is one
// of keys into a list of their own, in order.
template <std::size_t N>
TStringList TakeNodeKeyLines(TStringList& lines, const std::array<const char*, N>& keys) {
  TStringList taken;
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].starts_with('['); ++i) {
    std::string lowerKey, value, key;
    SplitKeyValue(lines[i], lowerKey, value, key);
    const bool isTableKey = !key.empty() && std::any_of(keys.begin(), keys.end(), [&](const char* k) {
      return lowerKey == k;
    });
    if (isTableKey)
      taken.push_back(std::move(lines[i]));
    else
      Keep(lines, kept++, i);
  }
  for (; i < lines.size(); ++i) Keep(lines, kept++, i);
  lines.resize(kept);
  return taken;
}

// Factors from calculation units to those of a file's tables: a file value is the calculation
// value times the factor.
struct TTableFactors {
  TTableFactors(const TProject& project, TUnitsSystem system)
      : Area(project.ConversionFactor(system, TUnitType::Area, false)),
        Flow(project.ConversionFactor(system, TUnitType::Flow, false)),
        Length(project.ConversionFactor(system, TUnitType::Length, false)) {}
  double Area;
  double Flow;
  double Length;

  double Values(bool flow) const { return flow ? Flow : Length; }
};

bool AnyNamed(const THydros& tables) {
  for (int32_t i = 0; i < tables.Count(); ++i)
    if (!tables.GetItem(i).Name.empty()) return true;
  return false;
}

bool IsExternalFileExtension(const std::string& fileName) {
  const std::string extension = LowerCase(ExtractFileExt(NativeFileName(fileName)));
  return extension == ".pxe" || extension == ".txt" || extension == ".csv";
}

}  // namespace

void TLink::ReadFromList(TStringList& lines) {
  TNode::ReadFromList(lines);
  std::string value;
  double number = 0;
  const auto take = [&](const char* key, TUnitType type, TQuantity quantity) {
    return TakeRangedValue(lines, key, *Project, type, quantity, number);
  };
  if (take("FlowLimit", TUnitType::Flow, TQuantity::Flow)) SetFlowLimit(number);
  if (take("Threshold", TUnitType::Flow, TQuantity::Flow)) SetThreshold(number);
  if (take("DischMult", TUnitType::None, TQuantity::Multiplier)) SetDischargeMultiplier(number);
  if (take("TimeMult", TUnitType::None, TQuantity::Multiplier)) SetTimeMultiplier(number);
  if (take("TimeLag", TUnitType::Time, TQuantity::Time)) SetTimeLag(number);
  if (take("TimeStart", TUnitType::Time, TQuantity::Time)) SetTimeStart(number);
  if (take("TimeEnd", TUnitType::Time, TQuantity::Time)) SetTimeEnd(number);
  if (take("SliceVol", TUnitType::Volume, TQuantity::Volume)) SetSliceVolume(number);
  TakeRangedValue(lines, "TideMin", *Project, TUnitType::Length, TQuantity::Elevation, TideMin);
  TakeRangedValue(lines, "TideMax", *Project, TUnitType::Length, TQuantity::Elevation, TideMax);
  TakeRangedValue(lines, "TideStart", *Project, TUnitType::Time, TQuantity::Time, TideStart);
  TakeRangedValue(lines, "TideCycle", *Project, TUnitType::Time, TQuantity::Duration, TideCycle);
  if (std::string name; TakeFileName(lines, "File", name) && !name.empty()) {
    File = IsExternalFileExtension(name) ? name : name + ".pxe";
    if (LinkType == TLinkType::Internal) LinkType = TLinkType::File;
  }
  if (TakeKeyValue(lines, "FileHydro", value)) FileHydro = value;

  const TTableFactors factors(*Project, Project->ReadingUnits);
  TStringList flowLines = TakeNodeKeyLines(lines, BareFlowKeys);
  ReadTable(flowLines, true, factors.Area, factors.Flow);
  TStringList elevLines = TakeNodeKeyLines(lines, BareElevKeys);
  ReadTable(elevLines, false, factors.Area, factors.Length);

  TakeKeyValue(lines, "MultiEvent", value);  // the writer's hint; the sections say it all
  CheckSectionEnd(lines);
  ReadTableSections(lines);
}

void TLink::ReadTableSections(TStringList& lines) {
  const TTableFactors factors(*Project, Project->ReadingUnits);
  ReadEachSubSection(lines, [&](const std::string& line, TStringList& section) {
    const std::string header = UpperCase(Trim(line));
    const bool flow = header == "[FLOW]";
    if (flow || header == "[ELEV]") {
      ReadTable(section, flow, factors.Area, factors.Values(flow));
      CheckSectionEnd(section);
    } else if (!header.empty()) {
      throw Exception("Unknown section:\r" + header);
    }
  });
}

void TLink::ReadTable(TStringList& lines, bool flow, double areaFactor, double valueFactor) {
  std::unique_ptr<THydro> table =
      flow ? std::make_unique<THydro>("") : std::make_unique<TElevTable>("");
  table->ReadFromStrings(lines, areaFactor, valueFactor);
  if (table->Count() == 0) return;
  if (!flow) {
    ElevTables.Add(std::move(table));
  } else if (LinkType != TLinkType::File) {
    // A File link takes its flow from the file; a table beside it would never be used.
    LinkType = TLinkType::Manual;
    FlowTables.Add(std::move(table));
  }
}

void TLink::WriteToList(TStringList& lines, bool full) const {
  TNode::WriteToList(lines, full);
  const auto write = [&](const char* key, TUnitType type, double value) {
    lines.push_back(std::string(key) + "=" + Project->FormatFileValue(type, false, value));
  };
  if (FlowLimit != 0) write("FlowLimit", TUnitType::Flow, FlowLimit);
  if (Threshold != 0) write("Threshold", TUnitType::Flow, Threshold);
  if (DischMult != 1) write("DischMult", TUnitType::None, DischMult);
  if (TimeMult != 1) write("TimeMult", TUnitType::None, TimeMult);
  if (TimeLag != 0) write("TimeLag", TUnitType::Time, TimeLag);
  if (TimeStart != 0) write("TimeStart", TUnitType::Time, TimeStart);
  if (TimeEnd != 0) write("TimeEnd", TUnitType::Time, TimeEnd);
  if (SliceVol != 0) write("SliceVol", TUnitType::Volume, SliceVol);
  if (TideMin != 0) write("TideMin", TUnitType::Length, TideMin);
  if (TideMax != 0) write("TideMax", TUnitType::Length, TideMax);
  // Negative values too: whatever a file held comes back on saving.
  if (TideStart != 0) write("TideStart", TUnitType::Time, TideStart);
  if (TideCycle != 0) write("TideCycle", TUnitType::Time, TideCycle);
  if (LinkType == TLinkType::File) {
    // The reader appends ".pxe" to a name without a known extension, so only such a name may lose
    // it: "gauge.csv.pxe" without it would open "gauge.csv".
    const std::string bare = File.ends_with(".pxe") ? File.substr(0, File.size() - 4) : File;
    const bool restored = !bare.empty() && bare != File && !IsExternalFileExtension(bare);
    lines.push_back(FileNameLine("File", restored ? bare : File));
    if (!FileHydro.empty()) lines.push_back("FileHydro=" + FileHydro);
  }
  const bool manual = LinkType == TLinkType::Manual;
  const bool multiEvent = (manual && FlowTables.Count() > 1) || ElevTables.Count() > 1;
  if (multiEvent) lines.push_back("MultiEvent=True");
  // A named flow table gets its section line, and then the elevation tables too, or they would
  // be read as part of that section.
  const bool headed = multiEvent || (manual && AnyNamed(FlowTables));
  const TTableFactors factors(*Project, Project->FileUnits);
  if (manual) FlowTables.WriteToStrings(lines, headed, factors.Area, factors.Flow);
  // Elevation tables belong to every link type.
  ElevTables.WriteToStrings(lines, headed, factors.Area, factors.Length);
}
