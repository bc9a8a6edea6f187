// Prefab chamber definitions: finding "<Model>.pxc" (project folder, Chambers folder, rename
// table), choosing its size, reading its keys in the file's units, and building the stage table
// from widths, cumulative or incremental volumes or sections, or a conduit shape with walls.
#include "routing/ChamberPrefab.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "routing/ChamberCalcs.h"
#include "routing/ChamberPrefabTrans.h"
#include "routing/Pond.h"

namespace {

// Help contexts travel inside the exceptions. ReadDefinition passes an exception with a nonzero
// context on unchanged and wraps one without a context under HelpInvalidDefinition.
constexpr int HelpNotSpecified = 9705;
constexpr int HelpUnableToOpen = 9710;
constexpr int HelpInvalidDefinition = 9720;
constexpr int HelpPlaceHolder = 8466;
// A definition file is outside data: its repeat counts, size counts and slice counts must not
// make the reader allocate without bound. Real chambers need a few hundred stages at most.
constexpr std::size_t MaxStages = 100000;
// Bounds both the number of Size= lines and the count given by MaxSize=.
constexpr int MaxSizes = 1000;

// A model name from a project file names a file in the data folders and nothing else. ("\" is a
// character of a name here; a model holding one is a file's name only where such a file stands.)
bool IsPlainFileName(const std::string& name) {
  // ".." is refused anywhere in the name, so a model called "A..B" is rejected too. An empty name
  // passes here; OpenChamberFile turns it away first.
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// A false result lets the caller go on to the next folder. On failure the caller's lines keep
// their old content, because ReadTextLines throws before the assignment.
bool TryReadLines(const std::string& fileName, TStringList& lines) {
  if (fileName.empty()) return false;
  try {
    lines = ReadTextLines(fileName);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Every value of a key, in file order, taken out of the lines in one pass; like TakeKeyValue the
// search stops at the first line that begins with "[".
std::vector<std::string> TakeAllKeyValues(TStringList& lines, const std::string& key) {
  std::vector<std::string> values;
  TStringList kept;
  bool searching = true;
  for (std::string& line : lines) {
    // From the first "[" line on, nothing is matched and the remaining lines are kept as they are.
    if (searching && !line.empty() && line[0] == '[') searching = false;
    std::string lowerKey, value, rawKey;
    if (searching) SplitKeyValue(line, lowerKey, value, rawKey);
    // A line without "=" is not taken as a key, whatever SplitKeyValue makes of it.
    if (searching && line.find('=') != std::string::npos && SameText(rawKey, key)) {
      values.push_back(value);
      continue;
    }
    kept.push_back(std::move(line));
  }
  lines = std::move(kept);
  return values;
}

// The next number, a/b or a*b of the text (taken out of it).
double FileNumber(std::string& text) {
  const double value = TakeFraction(text);
  // NaN has to stop here: a test such as "depth < last.Depth" is false for it and would let it
  // into the stage table.
  if (!std::isfinite(value)) throw Exception("Value out of range");
  return value;
}

// One word as a number, a/b or a*b.
double WordNumber(std::string word) { return FileNumber(word); }

// Blank-separated numbers, each a number, a/b or a*b; walked by position, so a long line costs
// time linear in its length.
std::vector<double> FileNumbers(const std::string& text) {
  std::vector<double> values;
  std::string word;
  for (std::size_t pos = 0; NextWord(text, pos, word);) {
    // Checked before the push, so the list never grows past MaxStages.
    if (values.size() >= MaxStages)
      throw Exception("Too many values (more than " + IntToStr(MaxStages) + ")");
    values.push_back(WordNumber(word));
  }
  return values;
}

// Nested calls let a second value default to the first: "length=7" read with ValueOr(v, 1,
// ValueOr(v, 0, 0)) gives 7 for inside and outside alike.
double ValueOr(const std::vector<double>& values, std::size_t index, double otherwise) {
  return index < values.size() ? values[index] : otherwise;
}

// The repeat count of an "X3" (or "X 3") word: n - 1 more copies of the value before it.
bool IsRepeatWord(const std::string& word) { return !word.empty() && (word[0] == 'X' || word[0] == 'x'); }

// Fills the definition of one chamber from the lines of its file. It holds references to the
// chamber and the project, so it must not outlive them. A throw can leave the definition half
// filled; ReadDefinition then clears the stages.
class TDefinitionReader {
public:
  TDefinitionReader(TChamberPrefab& chamber, TProject& project, TStringList lines)
      : Chamber(chamber), Def(chamber.Def), Project(project), Lines(std::move(lines)) {}

  // Steps after the file is open: the size section, the keys, the stages and what follows.
  void Read();

private:
  // Width gives the width at a depth. The other three give what a step of depth holds and are
  // turned into sections, then into widths.
  enum class TStageKey { Width, CumVol, IncVol, IncSect };

  void SelectSizeSection();
  void TakeDescriptiveKeys();
  void TakeSizeKeys();
  void RenameChamberPrices();
  void TakeStageKeys();
  void TakeStageValues(TStageKey kind, const std::string& key);
  void AddStageValue(TStageKey kind, double depth, TInOutPair value, TInOutPair& previous);
  void AddStagePair(double depth, const TInOutPair& width);
  void AddSectionStage(double depth, TInOutPair section);
  void FinishStageKeys();
  void BuildPipeStages();
  void BuildBoxStages(const TPipeShape& inner, const TPipeShape& outer, double bottom, double top,
                      double fillet);
  void ScaleToSize();
  void Integrate();
  void Derive();
  void CheckStagesFinite() const;

  bool Take(const char* key, std::string& value) { return TakeKeyValue(Lines, key, value); }
  // The result tells whether the key was present, not what it was set to. Without the key the
  // field keeps its default.
  bool TakeBool(const char* key, bool& field) {
    std::string value;
    if (!Take(key, value)) return false;
    field = StrToBool(value);
    return true;
  }
  void TakeText(const char* key, std::string& field) {
    std::string value;
    if (Take(key, value)) field = value;
  }
  // Without the key the vector keeps its old content, so a caller that reuses one vector must look
  // at the result before reading it.
  bool TakeNumbers(const char* key, std::vector<double>& values) {
    std::string value;
    if (!Take(key, value)) return false;
    values = FileNumbers(value);
    return true;
  }
  // One length of the file in calculation units.
  bool TakeLength(const char* key, double& field) {
    std::vector<double> values;
    if (!TakeNumbers(key, values)) return false;
    // A key with no number after it stores 0 and still counts as given. A missing key leaves the
    // field alone, which is how TopThick and BotThick fall back to the wall thickness.
    field = ValueOr(values, 0, 0) / LengthFactor;
    return true;
  }
  double Factor(TUnitType type) const { return Project.ConversionFactor(FileUnits, type, false); }
  void CheckStageRoom(std::size_t more) const {
    if (Def.Stages.size() + more > MaxStages)
      throw Exception("Too many chamber stages (more than " + IntToStr(MaxStages) + ")");
  }

  TChamberPrefab& Chamber;
  // The same object as Chamber.Def, so Chamber.DefaultSize() and Chamber.SizeIndex() see the sizes
  // as soon as they are read.
  TPrefabDefinition& Def;
  TProject& Project;
  TStringList Lines;
  TUnitsSystem FileUnits = TUnitsSystem::English;
  double LengthFactor = 1, AreaFactor = 1, VolumeFactor = 1;  // file units per calculation unit
  // Set when the file has Size= sections. Each section carries its own dimensions, so ScaleToSize
  // then leaves the depths alone.
  bool SizeSections = false;
  // AverageWidths smooths the widths between section steps, AdjustTop corrects the last width
  // after that, and AdjustArea scales the widths to the total section of the file.
  bool AverageWidths = true, AdjustTop = true, AdjustArea = false;
  // These record which keys the file gave, so that Derive fills in only the values left out.
  bool RowAdjustGiven = false, SplitGiven = false, HeadersGiven = false;
  // Zero means that each stage line starts with its own depth.
  double DepthInc = 0;
  // When above zero, it replaces the outside sections of volume and section steps by a rectangle
  // of this width.
  double OutsideWidth = 0;
  bool WidthsAveraged = false;
  bool SampledShape = false;  // a conduit other than a box: sections come with its stages
  // Summed before OutsideWidth replaces the outside part; FinishStageKeys uses the inside sum.
  TInOutPair TotalSection;  // of the section-derived steps
};

void TDefinitionReader::Read() {
  // The order matters. The lines of other sizes must go before a key is read, the descriptive keys
  // set the unit factors that later lengths are divided by, and the price names need the list of
  // sizes.
  SelectSizeSection();
  TakeDescriptiveKeys();
  if (Chamber.Renamed) RenameChamberPrices();
  std::string value;
  // At least one span: the viewer divides the overall width by the span count.
  if (Take("spans", value)) Def.Spans = std::max<int32_t>(1, StrToInt(value));
  TakeLength("depthinc", DepthInc);
  if (Take("wettedends", value)) Def.WettedEnds = StrToInt(value);
  TakeLength("outsidewidth", OutsideWidth);
  // A negative rise means "not known yet". A pipe type sets the real value, and Derive works it
  // out for the others.
  Def.Rise = -1;
  std::string type;
  if (Take("Type", type)) {
    if (SameText(type, "Pipe")) {
      BuildPipeStages();
    } else if (SameText(type, "PlaceHolder")) {
      // The nonzero help context makes ReadDefinition show this text without the "Invalid chamber
      // definition" wrapper.
      throw Exception(Chamber.Model + "\r" + "Select WEB HELP for modeling instructions", HelpPlaceHolder);
    } else {
      throw Exception("Invalid chamber Type=" + type);
    }
  } else {
    TakeStageKeys();
  }
  // Scaling moves depths, so it has to come before Integrate, which builds the sections and
  // perimeters from those depths.
  ScaleToSize();
  // Stages sampled from a shape already hold their sections and perimeters, and Integrate would
  // overwrite them.
  if (!SampledShape) Integrate();
  Derive();
  CheckStagesFinite();
}

// A size factor or heights far out of scale overflow the depths, and everything built on them.
void TDefinitionReader::CheckStagesFinite() const {
  const auto finite = [](const TInOutPair& pair) {
    return std::isfinite(pair.Inside) && std::isfinite(pair.Outside);
  };
  // Runs after Integrate because its running sums can overflow even when each single depth and
  // width is finite.
  for (const TPrefabStage& stage : Def.Stages)
    if (!std::isfinite(stage.Depth) || !finite(stage.Width) || !finite(stage.Section) ||
        !finite(stage.MaxWidth) || !finite(stage.Perimeter))
      throw Exception("Chamber size " + (Chamber.Size.empty() ? Chamber.DefaultSize() : Chamber.Size) +
                      " gives stage values out of range");
  if (!std::isfinite(Def.Rise)) throw Exception("Chamber rise out of range");
}

// ---- Sizes ----

void TDefinitionReader::SelectSizeSection() {
  std::vector<std::size_t> sizeLines;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    std::string lowerKey, value, rawKey;
    SplitKeyValue(Lines[i], lowerKey, value, rawKey);
    if (lowerKey != "size") continue;
    if (sizeLines.size() >= static_cast<std::size_t>(MaxSizes))
      throw Exception("Too many chamber sizes (more than " + IntToStr(MaxSizes) + ")");
    sizeLines.push_back(i);
    Def.Sizes.push_back(value);
  }
  // Without Size= lines everything is kept, and the sizes may come from the keys read in
  // TakeSizeKeys.
  if (sizeLines.empty()) return;
  SizeSections = true;
  // No size chosen means the first section. The match is exact, including case, and of two equal
  // names the first one wins.
  const std::string selected = Chamber.Size.empty() ? Def.Sizes.front() : Chamber.Size;
  auto found = std::find(Def.Sizes.begin(), Def.Sizes.end(), selected);
  if (found == Def.Sizes.end()) {
    if (!Chamber.AllowDefaultSize) throw Exception("Undefined chamber size: " + selected);
    // Falling back to the first section also cuts the list to that one size.
    Def.Sizes.resize(1);
    found = Def.Sizes.begin();
  }
  const std::size_t index = static_cast<std::size_t>(found - Def.Sizes.begin());
  const std::size_t first = sizeLines.front();
  const std::size_t end = index + 1 < sizeLines.size() ? sizeLines[index + 1] : Lines.size();
  TStringList kept(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(first));
  kept.insert(kept.end(), Lines.begin() + static_cast<std::ptrdiff_t>(sizeLines[index] + 1),
              Lines.begin() + static_cast<std::ptrdiff_t>(end));
  Lines = std::move(kept);
}

void TDefinitionReader::TakeSizeKeys() {
  std::vector<double> heights;
  const bool hasHeights = TakeNumbers("heights", heights);
  std::string names;
  const bool hasSizes = Take("sizes", names);
  std::string maxSize;
  const bool hasMaxSize = Take("maxsize", maxSize);
  // A file describes its sizes in one style: Size= sections, "sizes" with or without "heights", or
  // MaxSize. Mixing them would leave it unclear whether a size name selects lines, a height or a
  // factor.
  if (SizeSections && hasHeights) throw Exception("Cannot specify chamber heights and Size= sections");
  if (SizeSections && hasSizes) throw Exception("Cannot specify chamber sizes and Size= sections");
  if (hasMaxSize && (hasSizes || hasHeights))
    throw Exception("Cannot specify MaxSize with chamber sizes or heights");
  if (hasSizes) AppendWords(Def.Sizes, names);
  if (hasMaxSize) {
    const int count = StrToInt(maxSize);
    if (count > MaxSizes) throw Exception("Too many chamber sizes (more than " + IntToStr(MaxSizes) + ")");
    // MaxSize=3 makes the sizes "1", "2" and "3". ScaleToSize later reads the name as a factor, so
    // size "2" doubles the depths.
    for (int n = 1; n <= count; ++n) Def.Sizes.push_back(IntToStr(n));
  }
  if (!hasHeights) return;
  for (double height : heights) Def.SizeHeights.push_back(height / LengthFactor);
  // Heights without names get the numbers 1, 2, 3 and so on as their size names.
  if (Def.Sizes.empty())
    for (std::size_t n = 1; n <= heights.size(); ++n) Def.Sizes.push_back(IntToStr(static_cast<int64_t>(n)));
  // One index serves both lists in ScaleToSize, so they must be equally long.
  if (Def.Sizes.size() != Def.SizeHeights.size())
    throw Exception("Number of chamber heights must match number of sizes");
}

// ---- Descriptive keys ----

void TDefinitionReader::TakeDescriptiveKeys() {
  TakeText("name", Def.Name);
  TakeText("comment", Def.Comment);
  TakeText("category", Def.Category);
  TakeBool("hidden", Def.Hidden);
  TakeText("url", Def.Url);
  std::string units;
  if (Take("fileunits", units)) {
    if (SameText(units, "Metric"))
      FileUnits = TUnitsSystem::Metric;
    else if (!SameText(units, "English"))
      throw Exception("Invalid FileUnits=" + units);
  }
  // The factors depend on FileUnits, so this must follow the "fileunits" key and precede the
  // reading of lengths, areas and volumes.
  LengthFactor = Factor(TUnitType::Length);
  AreaFactor = Factor(TUnitType::Area);
  VolumeFactor = Factor(TUnitType::Volume);
  TakeBool("multilength", Def.MultiLength);
  TakeBool("avgwidth", AverageWidths);
  TakeBool("adjusttop", AdjustTop);
  TakeBool("adjustarea", AdjustArea);
  TakeText("envelope", Def.Envelope);
  TakeBool("allowvoids", Def.AllowVoids);

  std::vector<double> v;
  TakeNumbers("length", v);
  Def.Length = TInOutPair{ValueOr(v, 0, 0), ValueOr(v, 1, ValueOr(v, 0, 0))} / LengthFactor;
  // Volumes are divided by this length to get sections, so zero must not get through.
  if (!(Def.Length.Inside > 0)) throw Exception("Inside Length must be >0");
  if (Def.Length.Outside < Def.Length.Inside) throw Exception("Outside Length cannot be less than inside");
  // Numbers left out count as 0; Derive later raises each figure to at least what the stages and
  // the length need.
  if (TakeNumbers("overall", v)) {
    Def.OverallWidth = ValueOr(v, 0, 0) / LengthFactor;
    Def.OverallHeight = ValueOr(v, 1, 0) / LengthFactor;
    Def.OverallLength = ValueOr(v, 2, 0) / LengthFactor;
  }
  RowAdjustGiven = TakeLength("rowadjust", Def.RowAdjust);
  SplitGiven = TakeBool("splitrowadjust", Def.SplitRowAdjust);
  if (TakeNumbers("capvolume", v)) {
    Def.CapVolume = ValueOr(v, 0, 0) / VolumeFactor;
    // Only the first number is converted from the file's volume unit. The second is stored as read
    // and defaults to the first.
    Def.CapValue2 = ValueOr(v, 1, ValueOr(v, 0, 0));
  }
  TakeLength("caplength", Def.CapLength);
  HeadersGiven = TakeBool("headers", Def.Headers);
  TakeLength("rowoffset", Def.RowOffset);
  TakeLength("nesting", Def.Nesting);
  if (TakeNumbers("storemult", v)) {
    Def.StoreMult = {ValueOr(v, 0, 0), ValueOr(v, 1, ValueOr(v, 0, 0))};
    if (!(Def.StoreMult.Inside > 0)) throw Exception("Inside StoreMult must be >0");
    if (!(Def.StoreMult.Outside > 0)) throw Exception("Outside StoreMult must be >0");
  }
  if (TakeNumbers("bedding", v))
    Def.Bedding = {ValueOr(v, 0, 0) / LengthFactor, ValueOr(v, 1, 0) / LengthFactor};
  // When the key is present, the whole array is overwritten, with 0 for numbers left out.
  if (TakeNumbers("spacing", v))
    for (std::size_t i = 0; i < Def.Spacing.size(); ++i) Def.Spacing[i] = ValueOr(v, i, 0) / LengthFactor;
  if (TakeNumbers("perimwall", v)) Def.PerimWall = {ValueOr(v, 0, 0), ValueOr(v, 1, ValueOr(v, 0, 0))};
  if (TakeNumbers("border", v))
    Def.Border = TInOutPair{ValueOr(v, 0, 0), ValueOr(v, 1, ValueOr(v, 0, 0))} / LengthFactor;
  // Here a missing second number means 1, not a copy of the first as with "border".
  if (TakeNumbers("bordermult", v)) Def.BorderMult = {ValueOr(v, 0, 1), ValueOr(v, 1, 1)};
  // Needs LengthFactor for the heights, and must be done before RenameChamberPrices goes through
  // the sizes.
  TakeSizeKeys();
}

// Price-list items named after a renamed model follow it to its new name.
void TDefinitionReader::RenameChamberPrices() {
  // Two blanks join model and size, the same form ReadDefinition gives to Desc.
  const auto suffix = [](const std::string& size) { return size.empty() ? std::string() : "  " + size; };
  for (const TPrefabTransRecord& record : ChamberRenameRecords()) {
    if (record.NewModel != Chamber.Model) continue;
    const std::string newName = record.NewModel + suffix(record.NewSize);
    // A record with old size "*" and no new size stands for every size and is handled below, one
    // rename for each size of this definition. Other records rename a single item.
    if (record.OldSize != "*" || !record.NewSize.empty()) {
      Project.RenamePrice(record.OldModel + suffix(record.OldSize), newName);
      const bool oldStyle = record.OldModel.rfind("PTI ", 0) == 0 || record.OldModel.rfind("Graf", 0) == 0;
      // These older models may also be priced under a name joined with a hyphen, so both "A  B"
      // and "A-B" are renamed for model A in size B.
      if (oldStyle && !record.OldSize.empty() && record.OldSize != "*")
        Project.RenamePrice(record.OldModel + "-" + record.OldSize, newName);
    } else {
      for (const std::string& size : Def.Sizes)
        Project.RenamePrice(record.OldModel + suffix(size), record.NewModel + suffix(size));
    }
  }
}

// ---- Stages from widths, volumes and sections ----

void TDefinitionReader::TakeStageKeys() {
  // The kinds are read in this order whatever their order in the file, and all append to the same
  // stage table.
  TakeStageValues(TStageKey::Width, "width");
  TakeStageValues(TStageKey::CumVol, "cumvol");
  TakeStageValues(TStageKey::IncVol, "incvol");
  TakeStageValues(TStageKey::IncSect, "incsect");
  FinishStageKeys();
}

// Each key starts from depth 0 again. Without "depthinc" a line is a depth, an inside value and an
// optional outside value; with it a line lists inside values one step apart ("width" from depth 0,
// the others from one step), and "X n" after a value repeats it n - 1 more times a step deeper.
void TDefinitionReader::TakeStageValues(TStageKey kind, const std::string& key) {
  const double valueFactor = kind == TStageKey::Width     ? LengthFactor
                             : kind == TStageKey::IncSect ? AreaFactor
                                                          : VolumeFactor;
  // Lives across the lines of the key, so a cumulative list may be spread over several lines.
  TInOutPair previous;  // the last cumulative volume
  // With depthinc=0.5, "width=4 3 2" lies at depths 0, 0.5 and 1, while "incvol=4 3 2" lies at
  // 0.5, 1 and 1.5, since a volume belongs to the step below its depth. The count runs on from one
  // line of the key to the next.
  int64_t step = kind == TStageKey::Width ? 0 : 1;
  double depth = 0;
  TInOutPair value;
  // Remembers the depth and value just added, because a following repeat word copies them.
  const auto add = [&](double at, TInOutPair pair) {
    CheckStageRoom(1);
    depth = at;
    value = pair;
    AddStageValue(kind, at, pair, previous);
  };
  // The depth is the step number times the increment, not a running sum, so rounding errors do not
  // pile up over many steps.
  const auto nextDepth = [&] { return DepthInc > 0 ? static_cast<double>(step++) * DepthInc : depth; };
  for (const std::string& text : TakeAllKeyValues(Lines, key)) {
    // The line is walked by position, so a long line of values costs time linear in its length.
    std::size_t pos = 0;
    const auto wordAt = [&text](std::size_t& at) {
      std::string word;
      NextWord(text, at, word);
      return word;
    };
    bool haveValue = false;
    if (DepthInc <= 0) {
      const double at = WordNumber(wordAt(pos)) / LengthFactor;
      const double inside = WordNumber(wordAt(pos));
      // Looks ahead on a copy of the position, so a repeat word stays in the line for the loop
      // below. With no second number the outside value equals the inside one.
      std::size_t peek = pos;
      const std::string next = wordAt(peek);
      const double outside = next.empty() || IsRepeatWord(next) ? inside : WordNumber(wordAt(pos));
      add(at, TInOutPair{inside, outside} / valueFactor);
      haveValue = true;
    }
    for (std::string word = wordAt(pos); !word.empty(); word = wordAt(pos)) {
      if (!IsRepeatWord(word)) {
        // With explicit depths a line holds one stage, so a number beyond the outside value is an
        // error.
        if (DepthInc <= 0) throw Exception("Too many values: " + word);
        const double inside = WordNumber(word);
        add(nextDepth(), TInOutPair{inside, inside} / valueFactor);
        haveValue = true;
        continue;
      }
      // A repeat needs a value before it on the same line. Cumulative volumes cannot be repeated,
      // since an equal total would mean a step that holds nothing.
      if (!haveValue || kind == TStageKey::CumVol) throw Exception("Invalid value: " + word);
      std::string count = word.substr(1);
      if (count.empty()) count = wordAt(pos);
      const int n = StrToInt(count);
      if (n < 1) throw Exception("Invalid repeat count: " + word);
      // The whole repeat is checked before its first copy is added, so a huge count fails at once.
      CheckStageRoom(static_cast<std::size_t>(n));
      // The value itself is already in the table, so the loop starts at 1. With depthinc=0.5,
      // "width=4 X3" gives width 4 at depths 0, 0.5 and 1.
      for (int k = 1; k < n; ++k) add(DepthInc > 0 ? nextDepth() : depth + DepthInc, value);
    }
  }
}

void TDefinitionReader::AddStageValue(TStageKey kind, double depth, TInOutPair value,
                                      TInOutPair& previous) {
  switch (kind) {
    case TStageKey::Width:
      return AddStagePair(depth, value);
    case TStageKey::CumVol: {
      // Totals become steps: with a length of 5, cumulative volumes 10 and 25 give steps of 10 and
      // 15, so sections of 2 and 3.
      const TInOutPair step = value - previous;
      previous = value;
      return AddSectionStage(depth, step / Def.Length);
    }
    case TStageKey::IncVol:
      return AddSectionStage(depth, value / Def.Length);
    case TStageKey::IncSect:
      return AddSectionStage(depth, value);
  }
}

void TDefinitionReader::AddStagePair(double depth, const TInOutPair& width) {
  if (Def.Stages.empty() && depth != 0) throw Exception("First depth must be zero");
  if (width.Inside < 0) throw Exception("Width must be >=0");
  if (width.Outside < width.Inside) throw Exception("Outside Width must be >=Inside");
  if (!Def.Stages.empty()) {
    const TPrefabStage& last = Def.Stages.back();
    // Equal depths are allowed and describe a sudden change of width at that depth.
    if (depth < last.Depth) throw Exception("Depth cannot decrease");
    if (width.Outside == 0 && last.Width.Outside == 0) throw Exception("Consecutive widths cannot be zero");
  }
  TPrefabStage stage;
  stage.Depth = depth;
  stage.Width = width;
  Def.Stages.push_back(stage);
}

void TDefinitionReader::AddSectionStage(double depth, TInOutPair section) {
  // Added before the outside part is replaced below, so the sum holds the sections as the file
  // gave them.
  TotalSection = TotalSection + section;
  // Checked before the division by depth that makes the base stage.
  if (!(depth > 0)) throw Exception("Depth must be >0");
  // The first step also needs a stage to start from. It gets the mean width of that step, its
  // section divided by its depth.
  if (Def.Stages.empty()) {
    TPrefabStage base;
    base.Width = section / depth;
    if (OutsideWidth > 0) base.Width.Outside = OutsideWidth;
    Def.Stages.push_back(base);
  }
  const double previousDepth = Def.Stages.back().Depth;
  const double height = depth - previousDepth;
  // Unlike widths, a step needs a real height, because its section is divided by it.
  if (!(height > 0)) throw Exception("Depth must increase");
  if (OutsideWidth > 0) section.Outside = height * OutsideWidth;
  // A negative inside step would be negative storage.
  if (section.Inside < 0) throw Exception("Inside Xsection must be >=0");
  if (!(section.Outside > 0)) throw Exception("Outside Xsection must be >0");
  if (section.Outside < section.Inside) throw Exception("Outside Xsection must be >=Inside");
  TPrefabStage stage;
  stage.Depth = depth;
  stage.Width = section / height;
  // The width at a boundary becomes the mean of the steps on either side. Steps one deep with
  // sections 4 and 2 start as widths 4, 4 and 2 and end as 4, 3 and 2.
  if (AverageWidths) {
    TPrefabStage& previous = Def.Stages.back();
    previous.Width = (previous.Width + stage.Width) / 2;
    WidthsAveraged = true;
  } else {
    // A rectangle over the step: it starts at the previous depth with its own width.
    const TPrefabStage& last = Def.Stages.back();
    // Equal widths need no extra stage. Otherwise two stages share the depth, which makes the
    // jump.
    if (!(last.Width == stage.Width)) {
      TPrefabStage start = stage;
      start.Depth = previousDepth;
      Def.Stages.push_back(start);
    }
  }
  Def.Stages.push_back(stage);
}

void TDefinitionReader::FinishStageKeys() {
  std::vector<TPrefabStage>& stages = Def.Stages;
  // Two stages are the least that enclose a step; the code below and Derive work on neighbouring
  // pairs.
  if (stages.size() < 2) throw Exception("At least two stages required");
  // Averaging moved the width below the top, so the last width is chosen again to let the top
  // trapezoid hold its section. Widths 4, 3 and 2 become 4, 3 and 1, as (3 + 1) / 2 is the 2 of
  // the last step. It is held at zero when the result would be negative.
  if (WidthsAveraged && AdjustTop) {
    TPrefabStage& last = stages.back();
    const TInOutPair below = stages[stages.size() - 2].Width;
    last.Width = {std::max(0.0, 2 * last.Width.Inside - below.Inside),
                  std::max(0.0, 2 * last.Width.Outside - below.Outside)};
  }
  if (AdjustArea && TotalSection.Inside > 0) {
    // The trapezoids of the widths must hold the sections the file gave.
    TInOutPair trapezoids;
    for (std::size_t k = 1; k < stages.size(); ++k)
      trapezoids = trapezoids + (stages[k].Width + stages[k - 1].Width) / 2 *
                                    (stages[k].Depth - stages[k - 1].Depth);
    if (trapezoids.Inside > 0) {
      // The inside ratio scales inside and outside widths alike. Widths 4, 3 and 1 over steps of 1
      // hold 5.5; for given sections totalling 6, each width grows by 6 / 5.5, about 1.09.
      const double f = TotalSection.Inside / trapezoids.Inside;
      if (f != 1)
        for (TPrefabStage& stage : stages) stage.Width = stage.Width * f;
    }
  }
}

// ---- Stages of a conduit with walls ----

void TDefinitionReader::BuildPipeStages() {
  Def.Pipe = true;
  TPipeShape inner;
  if (!ReadPipeShapeScaled(Lines, inner, LengthFactor)) throw Exception("Missing pipe chamber data");
  std::vector<double> wall;
  TakeNumbers("WallThick", wall);
  // The first number is a length and is converted; the second and third are kept as plain shares.
  const double wallThick = ValueOr(wall, 0, 0) / LengthFactor;
  Def.WallShares = {ValueOr(wall, 1, 0), ValueOr(wall, 2, 0)};
  // Both slabs are as thick as the wall unless the file gives them their own thickness.
  double top = wallThick, bottom = wallThick, fillet = 0;
  TakeLength("TopThick", top);
  TakeLength("BotThick", bottom);
  TakeLength("Fillet", fillet);
  std::string stepsText;
  int steps = 100;
  if (Take("Steps", stepsText)) steps = StrToInt(stepsText);
  // The loop makes steps + 1 stages, from depth 0 to the top, so the limit is one below MaxStages.
  if (steps < 1 || static_cast<std::size_t>(steps) >= MaxStages)
    throw Exception("Steps must be between 1 and " + IntToStr(MaxStages - 1));
  const TPipeShape outer = ExpandShape(inner, wallThick);
  Def.Rise = PipeRise(inner);
  // A box is fully described by widths at a few depths. SampledShape stays false for it, and
  // Integrate works out its sections.
  if (inner.Shape == TPipeShapeType::Box) return BuildBoxStages(inner, outer, bottom, top, fillet);

  SampledShape = true;
  TShapeCache innerCache, outerCache;
  const double outsideRise = PipeRise(outer);
  for (int k = 0; k <= steps; ++k) {
    // Depth is measured from the outside bottom. An outside rise of 4 in 100 steps puts stage 25
    // at depth 1.
    const double depth = outsideRise * k / steps;
    // The inside shape starts one bottom thickness higher, so its own depth is smaller by that
    // amount and negative within the slab.
    const TSectionData in = ShapeSectionProps(inner, innerCache, depth - bottom);
    const TSectionData out = ShapeSectionProps(outer, outerCache, depth);
    TPrefabStage stage;
    stage.Depth = depth;
    stage.Width = {in.TopWidth, out.TopWidth};
    stage.Section = {in.Area, out.Area};
    stage.MaxWidth = {in.MaxWidth, out.MaxWidth};
    stage.Perimeter = {in.WetPerim, out.WetPerim};
    Def.Stages.push_back(stage);
  }
}

// A box with a bottom slab, walls, top slab and fillets in its inside corners, as widths.
void TDefinitionReader::BuildBoxStages(const TPipeShape& inner, const TPipeShape& outer,
                                       double bottom, double top, double fillet) {
  // Stages at one depth make the jumps at the slab faces. Inside 4 by 3, slabs 0.5 and fillet 0.25
  // give inside widths 0, 0 at depth 0; 0, 3.5 at 0.5; 4 at 0.75 and 3.25; 3.5, 0 at 3.5; and 0, 0
  // at 4.
  const double wi = inner.Width, hi = inner.Height, wo = outer.Width;
  const auto add = [this](double depth, double inside, double outside) {
    TPrefabStage stage;
    stage.Depth = depth;
    stage.Width = {inside, outside};
    Def.Stages.push_back(stage);
  };
  if (bottom > 0) {
    // The zero outside width at the start matters beyond the shape: Derive turns Headers on for it
    // when the file has no "headers" key.
    add(0, 0, 0);
    add(0, 0, wo);
    add(bottom, 0, wo);
    add(bottom, wi - 2 * fillet, wo);
    // Over the height of a fillet the inside width grows by one fillet on each side. With no
    // fillet this stage would only repeat the one before.
    if (fillet > 0) add(bottom + fillet, wi, wo);
  } else {
    add(0, wi, wo);
  }
  if (fillet > 0) add(bottom + hi - fillet, wi, wo);
  add(bottom + hi, wi - 2 * fillet, wo);
  add(bottom + hi, 0, wo);
  add(bottom + hi + top, 0, wo);
  add(bottom + hi + top, 0, 0);
}

// ---- Sizes, integration and derived values ----

void TDefinitionReader::ScaleToSize() {
  if (!SizeSections) {
    std::string size = Chamber.Size.empty() ? Chamber.DefaultSize() : Chamber.Size;
    // An empty size is valid only for a chamber without sizes, so a bad size falls back to the
    // default or is an error, depending on AllowDefaultSize.
    if (!Chamber.IsValidSize(size)) {
      if (!Chamber.AllowDefaultSize) throw Exception("Undefined chamber size: " + size);
      size = Chamber.DefaultSize();
    }
    const int index = Chamber.SizeIndex(size);
    // A negative index means the chamber has no sizes, and the depths stay as read.
    if (index >= 0) {
      double factor = 0;
      const double lastDepth = Def.Stages.empty() ? 0 : Def.Stages.back().Depth;
      // With heights, the factor brings the top stage to the height of the size: a last depth of 2
      // and a height of 3 give 1.5, moving a stage at 1 to 1.5. Widths do not change.
      if (static_cast<std::size_t>(index) < Def.SizeHeights.size()) {
        if (lastDepth > 0) factor = Def.SizeHeights[index] / lastDepth;
      } else {
        // Without heights, the name of the size is itself the factor.
        factor = StrToFloatDef(size, 0);
        if (!(factor > 0)) throw Exception("Non-numeric chamber size: " + size);
      }
      if (factor > 0) {
        for (TPrefabStage& stage : Def.Stages) stage.Depth *= factor;
        // The test keeps the -1 marker intact for Derive.
        if (Def.Rise > 0) Def.Rise *= factor;
      }
    }
  }
  // Integrate and Derive read the first and last stage without checking, so an empty table must
  // stop here.
  if (Def.Stages.empty()) throw Exception("Internal chamber error: No stages calculated");
}

void TDefinitionReader::Integrate() {
  std::vector<TPrefabStage>& stages = Def.Stages;
  stages[0].Section = {};
  // The running values start at the bottom: no section yet, and the bottom width as the first part
  // of the perimeter.
  stages[0].MaxWidth = stages[0].Width;
  stages[0].Perimeter = stages[0].Width;
  // Works upwards in place, since each stage builds on the finished values of the one below it.
  for (std::size_t k = 1; k < stages.size(); ++k)
    stages[k] = StageAbove(stages[k - 1], stages[k].Depth, stages[k].Width);
  // The top closes the perimeter, so its width is added once, after the loop.
  stages.back().Perimeter = stages.back().Perimeter + stages.back().Width;
}

void TDefinitionReader::Derive() {
  const std::vector<TPrefabStage>& stages = Def.Stages;
  Def.Height.Outside = stages.back().Depth;
  // The inside height is the depth of the last stage where the inside section still grows, so a
  // top slab adds to the outside height only.
  Def.Height.Inside = 0;
  for (std::size_t k = 1; k < stages.size(); ++k)
    if (stages[k].Section.Inside > stages[k - 1].Section.Inside) Def.Height.Inside = stages[k].Depth;
  if (Def.Rise < 0) {
    Def.Rise = 0;
    // The rise starts one stage below the first one with an inside width above zero, which leaves
    // out a solid bottom, and ends at the inside height.
    for (std::size_t k = 1; k < stages.size(); ++k)
      if (stages[k].Width.Inside > 0) {
        Def.Rise = Def.Height.Inside - stages[k - 1].Depth;
        break;
      }
  }
  // The overall sizes of the file are only ever raised, never cut. This must come before Overlap,
  // which therefore cannot be negative.
  Def.OverallWidth = std::max(Def.OverallWidth, stages.back().MaxWidth.Outside);
  Def.OverallHeight = std::max(Def.OverallHeight, Def.Height.Outside);
  Def.OverallLength = std::max(Def.OverallLength, Def.Length.Outside);
  Def.Overlap = Def.OverallLength - Def.Length.Outside;
  if (!RowAdjustGiven) Def.RowAdjust = Def.Overlap;
  // A "rowadjust" given as 0 still counts as having one.
  Def.HasRowAdjust = RowAdjustGiven || Def.RowAdjust != 0;
  // Depends on the final RowAdjust, so it must follow the default taken from Overlap.
  if (!SplitGiven) Def.SplitRowAdjust = Def.RowAdjust < 0;
  if (!HeadersGiven) Def.Headers = stages.front().Width.Outside == 0;
}

}  // namespace

// ---- Finding the file ----

void OpenChamberFile(const std::string& model, const std::string& size, const TProject& project,
                     TStringList& lines, TPrefabSpec3& found) {
  if (model.empty()) throw Exception("Chamber not specified", HelpNotSpecified);
  if (!IsPlainFileName(model)) throw Exception("Invalid chamber model: " + model, HelpUnableToOpen);
  found = TPrefabSpec3{{}, model, size, false};
  const std::string fileName = model + ".pxc";
  // The project folder comes first, so a definition there takes the place of one with the same
  // name in the Chambers folder. A file that cannot be read is passed over like a missing one.
  for (const std::string& folder : {project.Path, GetChambersFolder()}) {
    if (folder.empty()) continue;
    const std::string path = FindFileIgnoringCase(IncludeTrailingSlash(folder) + fileName);
    if (TryReadLines(path, lines)) {
      found.Path = path;
      return;
    }
  }
  // Found nowhere, a model holding "\" is a path written on Windows, not a model of the folders.
  if (model.find('\\') != std::string::npos)
    throw Exception("Invalid chamber model: " + model, HelpUnableToOpen);
  // The rename table is asked only after both folders failed, so an existing file under the old
  // name still wins.
  TPrefabSpec2 renamed;
  if (!LookupChamberRename(model, size, renamed))
    throw Exception("Unable to open chamber file: " + model, HelpUnableToOpen);
  std::string path = FindFileIgnoringCase(GetChambersFolder() + renamed.Model + ".pxc");
  // With no match the plain path is tried anyway, so that the read fails and its message becomes
  // part of the error.
  if (path.empty()) path = GetChambersFolder() + renamed.Model + ".pxc";
  try {
    lines = ReadTextLines(path);
  } catch (const Exception& error) {
    throw Exception("Unable to open chamber file: " + renamed.Model + "\r" + error.Message, HelpUnableToOpen);
  }
  found = TPrefabSpec3{path, renamed.Model, renamed.Size, true};
}

// ---- Reading the definition ----

void TChamberPrefab::ReadDefinition() {
  // Cleared before anything can fail, so a file that does not open leaves the chamber unloaded and
  // without stages.
  LoadedModel.clear();
  Def = TPrefabDefinition{};
  TStringList lines;
  TPrefabSpec3 found;
  OpenChamberFile(Model, Size, *Project, lines, found);
  if (found.Renamed) {
    Renamed = true;
    // The description follows the rename only if it was the model name, with or without the size;
    // a text the user wrote stays. The test needs the old Model, so it comes before the
    // assignment.
    if (Desc == Model || Desc == Model + SizeText()) Desc = found.Model + (found.Size.empty() ? "" : "  " + found.Size);
    Model = found.Model;
    Size = found.Size;
    Pond->Changed(false, true, false);  // the new name is the pond's data, to be saved
  }
  try {
    TDefinitionReader(*this, *Project, std::move(lines)).Read();
    // Set before TChamber::Validate runs and taken back in the handler if that throws.
    LoadedModel = Model;
    if (Length < 0) throw Exception("Length must be >0");
    TChamber::Validate();
  } catch (const Exception& error) {
    // With the stages gone, StageCount returns 0 for a definition that failed part way.
    Def.Stages.clear();
    LoadedModel.clear();
    if (error.HelpContext != 0) throw;
    throw Exception("Invalid chamber definition: " + Model + "\r" + error.Message, HelpInvalidDefinition);
  }
}

void TChamberPrefab::Validate() {
  if (IsLoaded() && Validated) return;
  Validated = false;
  ReadDefinition();
}

// Loads on demand and does not report a bad definition: the count is then 0. FailedModel keeps
// repeated calls from reading the same bad file again, while a direct call of Validate still reads
// it and throws.
int TChamberPrefab::StageCount() {
  if (!IsLoaded() && Model != FailedModel) {
    try {
      Validate();
    } catch (const Exception&) {
      FailedModel = Model;
    }
  }
  return static_cast<int>(Def.Stages.size());
}

// Def keeps its old content until the next read. Clearing FailedModel lets StageCount try the file
// again.
void TChamberPrefab::Invalidate() {
  LoadedModel.clear();
  FailedModel.clear();
  Validated = false;
}

// Gives -1 for an empty name as well as an unknown one; IsValidSize tells the two apart.
int TChamberPrefab::SizeIndex(const std::string& name) const {
  if (name.empty()) return -1;
  const auto found = std::find(Def.Sizes.begin(), Def.Sizes.end(), name);
  return found == Def.Sizes.end() ? -1 : static_cast<int>(found - Def.Sizes.begin());
}

bool TChamberPrefab::IsValidSize(const std::string& name) const {
  return SizeIndex(name) >= 0 || (name.empty() && Def.Sizes.empty());
}

std::string TChamberPrefab::DefaultSize() const {
  if (Def.Sizes.empty()) return {};
  // A size named "disabled" is preferred as the default wherever it stands in the list.
  return SizeIndex("disabled") >= 0 ? "disabled" : Def.Sizes.front();
}

void TChamberPrefab::SetSize(const std::string& name) {
  // The same name must not force a new read. A new one does, since the stages depend on the size;
  // whether the size exists is found out in that read.
  if (name == Size) return;
  Size = name;
  Invalidate();
}
