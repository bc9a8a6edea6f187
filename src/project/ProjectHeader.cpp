// The [Pluvexis] header keys: one table gives each key's place in the file, the rule of when it is
// written, its unit type and how a read value is applied, so writing and reading cannot drift.
#include "project/ProjectHeader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "project/DiagDisp.h"
#include "project/FileNameValue.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/ValueRanges.h"
#include "runoff/RainEvent.h"

namespace {

using TKeyWriter = std::function<void(const TProject&, TStringList&)>;
using TKeyReader =
    std::function<void(TProject&, const std::string& value, const std::string& line)>;
using TKeyText = std::function<std::string(const TProject&)>;

struct THeaderKey {
  std::string Key;   // as written
  TKeyWriter Write;  // none: read but never written
  TKeyReader Read;
  bool Repeats = false;                // one line an entry of a list; other keys are read once
  std::optional<TQuantity> Quantity{};  // a number of one quantity
  TKeyText Text{};  // the value as a line of it would hold it, written or not; none for a list
};

std::string Line(const std::string& key, const std::string& value) { return key + "=" + value; }

std::string Value(const TProject& project, TUnitType type, double value) {
  return project.FormatFileValue(type, false, value);
}

// The whole text as one value.
double Parse(const TProject& project, const std::string& text, TUnitType type) {
  return project.ParseFileValue(text, type, false);
}

// The values of a line of count numbers, the last read with what follows it.
std::vector<double> ParseValues(const TProject& project, std::string text, TUnitType type, int count) {
  std::vector<double> values;
  for (int i = 1; i < count; ++i) values.push_back(project.TakeFileValue(text, type, false));
  values.push_back(Parse(project, text, type));
  return values;
}

// A flag written as "True" when on (writtenWhen true) or as "False" when off; read as stored.
THeaderKey FlagKey(const std::string& key, bool TProject::*field, bool writtenWhen = true) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (p.*field == writtenWhen) lines.push_back(Line(key, BoolToStr(writtenWhen)));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            p.*field = StrToBool(value);
          },
          false,
          std::nullopt,
          [=](const TProject& p) { return BoolToStr(p.*field); }};
}

// A flag written as "True" when on and read through the project's setter.
THeaderKey SetterFlagKey(const std::string& key, bool TProject::*field,
                         void (TProject::*setter)(bool)) {
  THeaderKey flag = FlagKey(key, field);
  flag.Read = [=](TProject& p, const std::string& value, const std::string&) {
    (p.*setter)(StrToBool(value));
  };
  return flag;
}

// Text written unless it is the unwritten default.
THeaderKey TextKey(const std::string& key, std::string TProject::*field,
                   const std::string& unwritten = {}) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (p.*field != unwritten) lines.push_back(Line(key, p.*field));
          },
          [=](TProject& p, const std::string& value, const std::string&) { p.*field = value; },
          false,
          std::nullopt,
          [=](const TProject& p) { return p.*field; }};
}

// The name of a file or folder, written unless it is the unwritten default: in the form every
// such key shares, so that any name the file system allows comes back whole.
THeaderKey FileNameKey(const std::string& key, std::string TProject::*field,
                       const std::string& unwritten = {}) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (p.*field != unwritten) lines.push_back(FileNameLine(key, p.*field));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            p.*field = FileNameFromValue(value);
          },
          false,
          std::nullopt,
          [=](const TProject& p) { return p.*field; }};
}

// A value the writer would leave out must be the one reading the file back gives, or a save would
// change it silently.
void CheckKept(bool written, bool isDefault, const std::string& value) {
  if (!written && !isDefault) throw Exception("Value out of range: " + value);
}

// A value kept as its text form (an enumeration's keyword, an integer's digits), written when
// written says so.
template <class T>
THeaderKey ValueKey(const std::string& key, T TProject::*field,
                    std::function<std::string(T)> toText,
                    std::function<T(const std::string&)> fromText,
                    std::function<bool(T)> written) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (written(p.*field)) lines.push_back(Line(key, toText(p.*field)));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            p.*field = fromText(value);
          },
          false,
          std::nullopt,
          [=](const TProject& p) { return toText(p.*field); }};
}

THeaderKey IntKey(const std::string& key, int32_t TProject::*field,
                  std::function<bool(int32_t)> written,
                  int32_t (*fromText)(const std::string&) = StrToInt, int32_t unwritten = 0) {
  return ValueKey<int32_t>(
      key, field, IntToStr,
      [=](const std::string& text) {
        const int32_t number = fromText(text);
        CheckKept(written(number), number == unwritten, text);
        return number;
      },
      written);
}

THeaderKey RealKey(const std::string& key, double TProject::*field, TUnitType type, TQuantity quantity,
                   std::function<bool(double)> written, double unwritten = 0) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (written(p.*field)) lines.push_back(Line(key, Value(p, type, p.*field)));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            const double number = Parse(p, value, type);
            CheckKept(written(number), number == unwritten, value);
            CheckFileValue(quantity, number, key, value);
            p.*field = number;
          },
          false,
          quantity,
          [=](const TProject& p) { return Value(p, type, p.*field); }};
}

bool Positive(double value) { return value > 0; }

// A value written unless it is its default: the default read back explicitly is accepted too.
THeaderKey RealKeyUnless(const std::string& key, double TProject::*field, TUnitType type, TQuantity quantity,
                         double unwritten) {
  return RealKey(
      key, field, type, quantity, [=](double value) { return value != unwritten; }, unwritten);
}

THeaderKey IntKeyUnless(const std::string& key, int32_t TProject::*field, int32_t unwritten) {
  return IntKey(key, field, [=](int32_t value) { return value != unwritten; }, StrToInt,
                unwritten);
}

// "start end" of a span, written when either is above 0; otherwise it must be the default pair.
THeaderKey SpanKey(const std::string& key, double TProject::*start, double TProject::*end,
                   TUnitType type, double unwrittenStart = 0, double unwrittenEnd = 0) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            if (p.*start > 0 || p.*end > 0)
              lines.push_back(Line(key, Value(p, type, p.*start) + " " + Value(p, type, p.*end)));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            const std::vector<double> pair = ParseValues(p, value, type, 2);
            const double first = pair[0];
            const double last = pair[1];
            CheckKept(first > 0 || last > 0,
                              first == unwrittenStart && last == unwrittenEnd, value);
            p.*start = first;
            p.*end = last;
          },
          false,
          std::nullopt,
          [=](const TProject& p) { return Value(p, type, p.*start) + " " + Value(p, type, p.*end); }};
}

std::string RectText(const TProject& p, const TDRect& rect) {
  std::string text;
  for (double value : {rect.X1, rect.Y1, rect.X2, rect.Y2})
    text += (text.empty() ? "" : " ") + Value(p, TUnitType::Position, value);
  return text;
}

TDRect ParseRect(const TProject& p, const std::string& text) {
  const std::vector<double> corners = ParseValues(p, text, TUnitType::Position, 4);
  return {corners[0], corners[1], corners[2], corners[3]};
}

// The view an open diagram shows, else the stored one.
const TDRect& ViewAtSave(const TProject& p) {
  return p.Display && p.Display->Interactive ? p.Display->Visible : p.View;
}

// A key written for every entry of a list and read by appending to it.
THeaderKey ListKey(const std::string& key, TStringList TProject::*field) {
  return {key,
          [=](const TProject& p, TStringList& lines) {
            for (const std::string& entry : p.*field) lines.push_back(Line(key, entry));
          },
          [=](TProject& p, const std::string& value, const std::string&) {
            (p.*field).push_back(value);
          },
          true};
}


template <class T>
bool Always(T) {
  return true;
}

// The current event: its name when it is a listed event (reading takes the listed event of that
// name), else its own keys, so that the settings of an event whose name is listed nowhere are not
// lost. Reading them is the event's own business, before the other header keys.
THeaderKey CurrentEventKeys() {
  return {"RainEvent",
          [](const TProject& p, TStringList& lines) {
            const TRainEvent& event = p.CurrentEvent();
            if (!event.Name.empty() && p.RainEvents.IndexOf(event.Name) >= 0)
              lines.push_back(Line("RainEvent", event.Name));
            else
              event.SaveToStrings(lines);
          },
          nullptr};
}

// The project's own ground-cover rows, one CSV line each.
THeaderKey GroundCoverKey() {
  return {"GroundCover",
          [](const TProject& p, TStringList& lines) {
            for (const TGroundEntry& entry : p.GroundCoverEntries)
              lines.push_back(Line("GroundCover", FormatGroundEntry(entry)));
          },
          // From the line as it stands: the key reader's value has its tabs made blanks and its
          // ends trimmed, which would change the items; the row's quotes keep what they hold.
          [](TProject& p, const std::string&, const std::string& line) {
            const std::string row = TrimRight(line.substr(line.find('=') + 1));
            TGroundEntry entry = ParseGroundDataRow(row, false, goProject);
            // A number taken in part or out of its range would reach the sub-areas.
            CheckGroundRow(entry);
            p.GroundCoverEntries.push_back(std::move(entry));
            p.DropGroundCoverTable();
          },
          true};
}

// Reading drops the ground-cover table built from the old value.
THeaderKey DroppingTable(THeaderKey key) {
  TKeyReader read = key.Read;
  key.Read = [read](TProject& p, const std::string& value, const std::string& line) {
    read(p, value, line);
    p.DropGroundCoverTable();
  };
  return key;
}

// The area a project without a background picture has, as its defaults set it (the round-trip
// test holds the two together).
const TDRect DefaultBackgroundArea{0, 0, 10, 10};

// Written while a background file is set, and otherwise when it is not the default area: a line
// left out reads as the default, so an area kept without its picture would be lost on a save.
bool BackgroundAreaWritten(const TProject& p) {
  return !p.BGFile.empty() || !SameDRect(p.BGArea, DefaultBackgroundArea);
}

THeaderKey ReadOnlyKey(const std::string& key, TKeyReader read) { return {key, nullptr, read}; }

std::vector<THeaderKey> MakeHeaderKeys() {
  using P = TProject;
  return {
      FlagKey("LargeAreas", &P::LargeAreas, false),
      ListKey("Source", &P::Sources),
      ListKey("Note", &P::Notes),
      TextKey("RevDate", &P::RevDate),
      // The project's own name and folder: the file's name tells them on reading.
      {"Name", [](const P& p, TStringList& l) { l.push_back(FileNameLine("Name", p.Name)); },
       [](P&, const std::string&, const std::string&) {}},
      {"Path", [](const P& p, TStringList& l) { l.push_back(FileNameLine("Path", p.Path)); },
       [](P&, const std::string&, const std::string&) {}},
      // A backup's mark of the project file it was made from; only backups carry it.
      {"BackupOf", nullptr, [](P&, const std::string&, const std::string&) {}},
      {"View", [](const P& p, TStringList& l) { l.push_back(Line("View", RectText(p, ViewAtSave(p)))); },
       [](P& p, const std::string& value, const std::string&) { p.View = ParseRect(p, value); }, false,
       std::nullopt, [](const P& p) { return RectText(p, ViewAtSave(p)); }},
      RealKeyUnless("NodeDiam", &P::NodeDiam, TUnitType::Position, TQuantity::Length, 1),
      RealKeyUnless("GridSize", &P::GridSize, TUnitType::Position, TQuantity::Length, 1),
      FlagKey("GridShow", &P::GridShow),
      FlagKey("GridSnap", &P::GridSnap),
      IntKeyUnless("NameHeight", &P::NameHeight, 25),
      IntKeyUnless("HatchScale", &P::HatchScale, 100),
      FileNameKey("BGFile", &P::BGFile),
      // The picture's settings are kept without it too: each flag is written when it is on.
      FlagKey("BGole", &P::BGole),
      {"BGArea",
       [](const P& p, TStringList& l) {
         if (BackgroundAreaWritten(p)) l.push_back(Line("BGArea", RectText(p, p.BGArea)));
       },
       [](P& p, const std::string& value, const std::string&) { p.BGArea = ParseRect(p, value); }, false,
       std::nullopt, [](const P& p) { return RectText(p, p.BGArea); }},
      FlagKey("BGShow", &P::BGShow),
      FlagKey("BGPrint", &P::BGPrint),
      FlagKey("BGFrame", &P::BGFrame),
      SpanKey("TimeSpan", &P::TimeSpanStart, &P::TimeSpanEnd, TUnitType::Time, DefaultTimeSpanStart,
              DefaultTimeSpanEnd),
      RealKey("TimeInc", &P::TimeInc, TUnitType::Time, TQuantity::TimeStep, Positive, DefaultTimeInc),
      SpanKey("GraphSpan", &P::GraphSpanStart, &P::GraphSpanEnd, TUnitType::Time),
      RealKey("GraphInc", &P::GraphInc, TUnitType::Time, TQuantity::OptionalStep, Positive),
      SpanKey("TableSpan", &P::TableSpanStart, &P::TableSpanEnd, TUnitType::Time),
      RealKey("TableInc", &P::TableInc, TUnitType::Time, TQuantity::OptionalStep, Positive),
      SpanKey("ElevSpan", &P::ElevSpanStart, &P::ElevSpanEnd, TUnitType::Length),
      RealKey("ElevInc", &P::ElevInc, TUnitType::Length, TQuantity::Length, Positive),
      IntKey(
          "SubIntervals", &P::SubIntervals, [](int32_t v) { return v > 1; }, SubIntervalsFromText, 1),
      IntKeyUnless("MaxGraph", &P::MaxGraph, 100),
      ValueKey<TRunoffMethod>("RunoffMethod", &P::RunoffMethod, RunoffMethodToStr, StrToRunoffMethod,
                              Always<TRunoffMethod>),
      ValueKey<TReachMethod>("ReachMethod", &P::ReachMethod, ReachMethodToStr, StrToReachMethod,
                             Always<TReachMethod>),
      ValueKey<TPondMethod>("PondMethod", &P::PondMethod, PondMethodToStr, StrToPondMethod,
                            Always<TPondMethod>),
      {"UH", [](const P& p, TStringList& l) { l.push_back(FileNameLine("UH", p.UH)); },
       [](P& p, const std::string& value, const std::string&) { p.UH = FileNameFromValue(value); }, false,
       std::nullopt, [](const P& p) { return p.UH; }},
      FlagKey("LocalUH", &P::LocalUH),
      FlagKey("OldRunoff", &P::OldRunoff),
      SetterFlagKey("InitialTW", &P::InitialTW, &P::SetInitialTW),
      {"Ia/S",
       [](const P& p, TStringList& l) {
         if (p.IaS != p.DefaultIaS) l.push_back(Line("Ia/S", Value(p, TUnitType::None, p.IaS)));
       },
       [](P& p, const std::string& value, const std::string&) {
         const double ratio = Parse(p, value, TUnitType::None);
         CheckFileValue(TQuantity::IaRatio, ratio, "Ia/S", value);
         p.IaS = ratio;
       },
       false, TQuantity::IaRatio, [](const P& p) { return Value(p, TUnitType::None, p.IaS); }},
      ValueKey<TSmoothing>("RainSmoothing", &P::RainSmoothing, SmoothingToStr, StrToSmoothing,
                           [](TSmoothing s) { return s != TSmoothing::Auto; }),
      RealKey("MinTc", &P::MinTc, TUnitType::Time, TQuantity::Duration, Positive),
      FlagKey("NetFlows", &P::NetFlows),
      FlagKey("WeightedQ", &P::WeightedQ),
      FlagKey("SplitCN", &P::SplitCN),
      FlagKey("UIasPer", &P::UIasPer),
      FlagKey("ShowImp", &P::ShowImp, false),
      FlagKey("ShowImpCN", &P::ShowImpCN),
      FlagKey("RoundCN", &P::RoundCN, false),
      FlagKey("RoundTc", &P::RoundTc, false),
      RealKey("RatInten", &P::RatInten, TUnitType::Velocity, TQuantity::Intensity, Positive),
      RealKey("RatDurat", &P::RatDurat, TUnitType::Time, TQuantity::Duration, Positive),
      RealKeyUnless("RatFreq", &P::RatFreq, TUnitType::None, TQuantity::Factor, 1),
      FlagKey("RatFreqLookup", &P::RatFreqLookup),
      RealKeyUnless("RatRise", &P::RatRise, TUnitType::None, TQuantity::Factor, 1),
      RealKeyUnless("RatFall", &P::RatFall, TUnitType::None, TQuantity::Factor, 1),
      FlagKey("RatExtend", &P::RatExtend),
      FileNameKey("IDFfile", &P::IDFfile),
      TextKey("IDFevent", &P::IDFevent),
      CurrentEventKeys(),
      {"EventSort",
       [](const P& p, TStringList& l) {
         if (p.RainEvents.Sorting() != TEventSort::Name)
           l.push_back(Line("EventSort", EventSortToStr(p.RainEvents.Sorting())));
       },
       [](P& p, const std::string& value, const std::string&) {
         p.RainEvents.SetSorting(StrToEventSort(value));
       },
       false, std::nullopt, [](const P& p) { return EventSortToStr(p.RainEvents.Sorting()); }},
      SetterFlagKey("ReadOnly", &P::ReadOnly, &P::SetReadOnly),
      {"Export",
       [](const P& p, TStringList& l) {
         if (p.Export.any()) l.push_back(Line("Export", ExportSetToStr(p.Export)));
       },
       [](P& p, const std::string& value, const std::string&) { p.Export = StrToExportSet(value); }, false,
       std::nullopt, [](const P& p) { return ExportSetToStr(p.Export); }},
      RealKey("P2", &P::P2, TUnitType::Length, TQuantity::RainDepth, Positive),
      TextKey("Currency", &P::Currency, "$"),
      DroppingTable(FileNameKey("CNlookup", &P::CNlookup, "CN020.txt")),
      DroppingTable(FileNameKey("GroundOverride", &P::GroundOverride)),
      GroundCoverKey(),
      TextKey("GroundCovers", &P::GroundCoverKeys),
      TextKey("DefaultCover", &P::DefaultCover),
      TextKey("DefaultHSG", &P::DefaultHSG),
      {"ImportItems",
       [](const P& p, TStringList& l) {
         if (HasImportItems(p.ImportItems))
           l.push_back(Line("ImportItems", ImportSetToStr(p.ImportItems)));
       },
       [](P& p, const std::string& value, const std::string&) { p.ImportItems = StrToImportSet(value); }, false,
       std::nullopt, [](const P& p) { return ImportSetToStr(p.ImportItems); }},
      FileNameKey("ImportAreas", &P::ImportAreas),
      FileNameKey("ImportTc", &P::ImportTc),
      TextKey("ImportEngine", &P::ImportEngine),
      DroppingTable(TextKey("LayerSet", &P::LayerSet)),
      FlagKey("LandUse", &P::LandUse),
      FlagKey("Loading", &P::Loading),
      ValueKey<TPollutantMode>("LoadingMode", &P::LoadingMode, PollutantModeToStr, StrToPollutantMode,
                               [](TPollutantMode m) { return m != TPollutantMode::Project; }),
      RealKey("LoadingRain", &P::LoadingRain, TUnitType::Length, TQuantity::RainDepth, Positive),
      RealKeyUnless("LoadingFactor", &P::LoadingFactor, TUnitType::None, TQuantity::Multiplier, 1),
      FlagKey("ShowCosts", &P::ShowCosts),
      RealKey("CBwidth", &P::CBwidth, TUnitType::Length, TQuantity::Length, Positive),
      // Older files: read, never written.
      ReadOnlyKey("SortByDepth",
                  [](P& p, const std::string& value, const std::string&) {
                    if (StrToBool(value)) p.RainEvents.SetSorting(TEventSort::Depth);
                  }),
      ReadOnlyKey("LookupCN",
                  [](P& p, const std::string& value, const std::string&) { p.LookupCN = StrToBool(value); }),
  };
}

const std::vector<THeaderKey>& HeaderKeys() {
  static const std::vector<THeaderKey> keys = MakeHeaderKeys();
  return keys;
}

const THeaderKey* FindHeaderKey(const std::string& lowerKey) {
  static const std::map<std::string, const THeaderKey*> index = [] {
    std::map<std::string, const THeaderKey*> byName;
    for (const THeaderKey& key : HeaderKeys()) byName[LowerCase(key.Key)] = &key;
    return byName;
  }();
  const auto found = index.find(lowerKey);
  return found == index.end() ? nullptr : found->second;
}

// The keys the header reads before its table's: the units, then the current event's.
constexpr const char* UnitsKeys[] = {"FileUnits", "CalcUnits", "InputUnits", "ReportUnits"};

}  // namespace

std::vector<THeaderKeyFacts> HeaderKeyFacts() {
  std::vector<THeaderKeyFacts> facts;
  for (const char* key : UnitsKeys) facts.push_back({key, true, false, std::nullopt});
  for (const char* key : RainEventKeys()) facts.push_back({key, true, false, std::nullopt});
  for (const THeaderKey& key : HeaderKeys())
    if (key.Read) facts.push_back({key.Key, key.Write != nullptr, key.Repeats, key.Quantity, key.Text});
  return facts;
}

bool IsHeaderKeyReadOnce(const std::string& upperKey) {
  static const std::map<std::string, bool> once = [] {
    std::map<std::string, bool> byKey;
    for (const THeaderKeyFacts& key : HeaderKeyFacts()) byKey[UpperCase(key.Key)] = !key.Repeats;
    return byKey;
  }();
  const auto found = once.find(upperKey);
  return found != once.end() && found->second;
}

void WriteHeaderKeys(const TProject& project, TStringList& lines) {
  for (const THeaderKey& key : HeaderKeys())
    if (key.Write) key.Write(project, lines);
}

void ApplyHeaderKey(TProject& project, const std::string& lowerKey, const std::string& value,
                    const std::string& line) {
  const THeaderKey* key = FindHeaderKey(lowerKey);
  if (!key || !key->Read) throw Exception("Unknown item in file");
  key->Read(project, value, line);
}
