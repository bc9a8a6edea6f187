// Rainfall event lookup tables: reading a table by location, the county and storm-code rules of
// the published tables, and the rainfall events made from one location's depths.
#include "runoff/EventLookup.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_set>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "runoff/RainEvent.h"

namespace {

// Region marks the published tables add to county names, removed in this order.
const char* const CountySuffixes[] = {
    "AK_I",     "AK_IA",  "MSE-1",  "MSE-2",  "MSE-3",   "MSE-4",  "MSE-5",  "MSE-6",  "MSE 1",
    "MSE 2",    "MSE 3",  "MSE 4",  "MSE 5",  "MSE 6",   "MSE1",   "MSE2",   "MSE3",   "MSE4",
    "MSE5",     "MSE6",   "NOAA-A", "NOAA-B", "NOAA-C",  "NOAA-D", "NOAA_A", "NOAA_B", "NOAA_C",
    "NOAA_D",   "NO_A",   "NO_B",   "NO_C",   "NO_D",    "NRCC-A", "NRCC-B", "NRCC-C", "NRCC-D",
    "NRCC_A",   "NRCC_B", "NRCC_C", "NRCC_D", "NOAA-14", "NOAA",   "(B)",    "(C)",    "N PAC",
    "AM SAMOA", "Sw-1",   "Sw-2",   "Sw-3",   "Sw-4",    "Sw-5",   "Sw_1",   "Sw_2",   "Sw_3",
    "Sw_4",     "Sw_5",   "Ca-1",   "Ca-2",   "Ca-3",    "Ca-4",   "Ca-5",   "Ca-6",   "N10_A",
    "N10_B",    "N10_C",  "N10_D",  "10A",    "10B",     "10C",    "10D",    "N14_10", "1_ND",
    "2_ND",     "3_ND",   "4_ND",   "TX_A",   "TX_B",    "TX_C",   "TX_D",   "-"};

// Each pair turns a table's storm code into a distribution name, which StormFilePart and
// StormCurvePart later cut at its first underscore. "NV2_N" becomes "Nevada2_North", giving the
// storm type "Nevada2 24-hr" and the curve "North". A name without an underscore, such as
// "AmSamoa", gives a type and an empty curve.
struct TStormCode {
  const char* Code;
  const char* Distribution;
};

const TStormCode StormCodes[] = {
    {"NV_N", "Nevada_North"},   {"NV_S", "Nevada_South"},   {"NV_W", "Nevada_West"},
    {"NV2_N", "Nevada2_North"}, {"NV2_S", "Nevada2_South"}, {"NV2_W", "Nevada2_West"},
    {"NO_A", "NOAA_A"},         {"NO_B", "NOAA_B"},         {"NO_C", "NOAA_C"},
    {"NO_D", "NOAA_D"},         {"NR_A", "NRCC_A"},         {"NR_B", "NRCC_B"},
    {"NR_C", "NRCC_C"},         {"NR_D", "NRCC_D"},         {"N10_A", "NOAA10_A"},
    {"N10_B", "NOAA10_B"},      {"N10_C", "NOAA10_C"},      {"N10_D", "NOAA10_D"},
    {"MSE1", "MSE_1"},          {"MSE2", "MSE_2"},          {"MSE3", "MSE_3"},
    {"MSE4", "MSE_4"},          {"MSE5", "MSE_5"},          {"MSE6", "MSE_6"},
    {"CA-1", "CA_1"},           {"CA-2", "CA_2"},           {"CA-3", "CA_3"},
    {"CA-4", "CA_4"},           {"CA-5", "CA_5"},           {"CA-6", "CA_6"},
    {"HI-1", "HI_1"},           {"HI-2", "HI_2"},           {"HI-3", "HI_3"},
    {"HI-4", "HI_4"},           {"HI-5", "HI_5"},           {"HI-6", "HI_6"},
    {"1_ND", "ND_1"},           {"2_ND", "ND_2"},           {"3_ND", "ND_3"},
    {"4_ND", "ND_4"},           {"AM SAMOA", "AmSamoa"},    {"N PAC", "NoPacific"}};

// The tables NRCS2-Rain.txt replaces.
const char* const OldLookupFiles[] = {"ATLAS-14-Rain.txt", "TP-40-Rain.txt", "NRCS-Rain.txt"};

// Plain A to Z only: accented capitals do not count, so ProperCase leaves them as they are.
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The size is compared first because the subtraction is unsigned and would wrap round for a text
// shorter than the suffix.
bool EndsWithText(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// The fields after the first four.
constexpr std::size_t FirstDepthField = 4;

}  // namespace

// One pass over the list, each mark tried once on what the earlier ones left, so several can go
// from one name if they stand in the right order: "Kent 10A (B)" loses "(B)" and then "10A", while
// "Kent (B) 10A" loses only "10A".
std::string RemoveCountySuffixes(const std::string& county) {
  std::string text = county;
  for (const char* suffix : CountySuffixes) {
    const std::string mark = suffix;
    // Strictly longer, so that a character is left in front of the mark to erase with it, and a
    // county that is nothing but a mark keeps its text. "Adams MSE1" has 10 characters and the
    // mark 4, so the text is cut at 5, leaving "Adams".
    if (text.size() > mark.size() && EndsWithText(text, mark))
      text.erase(text.size() - mark.size() - 1);  // with the blank in front
  }
  return ProperCase(text);
}

// Lowers each capital that directly follows another capital, so "ADAMS" becomes "Adams" and
// "DeKalb" stays. The tests read the unchanged text, not the result: there the lowered "d" would
// make the next "A" look like the start of a word, giving "AdAmS".
std::string ProperCase(const std::string& text) {
  std::string result = text;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (IsUpperLetter(text[i]) && IsUpperLetter(text[i - 1]))
      result[i] = static_cast<char>(text[i] - 'A' + 'a');
  return result;
}

// The whole field is compared, case included; a code not in the list is returned unchanged, as
// "II" is.
std::string MapStormCode(const std::string& code) {
  for (const TStormCode& entry : StormCodes)
    if (code == entry.Code) return entry.Distribution;
  return code;
}

// With no underscore, find gives npos and substr takes the whole name: "Type II" gives "Type II
// 24-hr", and "NOAA_A" gives "NOAA 24-hr".
std::string StormFilePart(const std::string& distribution) {
  return distribution.substr(0, distribution.find('_')) + " 24-hr";
}

std::string StormCurvePart(const std::string& distribution) {
  const std::size_t bar = distribution.find('_');
  return bar == std::string::npos ? std::string() : distribution.substr(bar + 1);
}

// A negative depthColumns marks the heading line: it keeps all its fields from the fifth on, each
// cut to its first word. For a row it is the most depths to take.
TTableLine ParseLookupLine(const std::string& line, int depthColumns) {
  const TDynamicStringArray fields = SplitCsvFields(line);
  // A line with too few fields reads the absent ones as empty rather than past the end.
  const auto field = [&fields](std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
  };
  TTableLine result;
  result.ID = field(0);
  result.State = field(1);
  result.County = RemoveCountySuffixes(field(2));
  result.Storm = MapStormCode(field(3));
  // Short names are NRCS types: II reads Type II. A row without a storm keeps none, so that it
  // can be told apart.
  if (!result.Storm.empty() && FirstCommaField(result.Storm).size() <= 3)
    result.Storm = "Type " + result.Storm;
  // With 3 depth columns a row is read up to field 7, and anything beyond has no heading to belong
  // to. A shorter row just ends up with fewer depths, which LookupDepth reads as 0.
  std::size_t end = fields.size();
  if (depthColumns >= 0)
    end = std::min(end, FirstDepthField + static_cast<std::size_t>(depthColumns));
  for (std::size_t i = FirstDepthField; i < end; ++i)
    result.Depths.push_back(depthColumns < 0 ? FirstWord(fields[i]) : fields[i]);
  return result;
}

TLookupTable ParseLookupTable(const std::string& fileName, const TStringList& lines) {
  TLookupTable table;
  table.FileName = fileName;
  bool heading = true;
  for (const std::string& line : lines) {
    if (Trim(line).empty()) continue;
    // The first line that is not blank is the heading. It has to be parsed before any row, as its
    // number of depths limits theirs.
    if (heading) {
      table.Heading = ParseLookupLine(line, -1);
      heading = false;
      continue;
    }
    TTableLine row = ParseLookupLine(line, static_cast<int>(table.Heading.Depths.size()));
    if (!table.Rows.empty()) {
      TTableLine& kept = table.Rows.back();
      // Only the row just before is compared, so rows for the same place merge only when adjacent.
      // The county marks are already gone, so "Adams MSE3" and "Adams" can match. Depths are
      // compared as text: "2.5" and "2.50" keep rows apart. The merged row keeps the first one's
      // ID, and its storms become a comma list that RowDistributions splits.
      if (row.State == kept.State && row.County == kept.County && row.Depths == kept.Depths) {
        kept.Storm += "," + row.Storm;
        continue;
      }
    }
    table.Rows.push_back(std::move(row));
  }
  return table;
}

TLookupTable LoadLookupTable(const std::string& fileName) {
  return ParseLookupTable(fileName, ReadTextLines(GetRainfallFolder() + fileName));
}

TStringList LookupFiles() {
  TObjectStringList files;
  ListDataFiles(files, GetRainfallFolder() + "*Rain.txt", DataFileWithExtension);
  TStringList names;
  for (const TObjectString& file : files) names.push_back(file.Text);
  return names;
}

std::string LookupFileSetting() {
  // A reference, so the default and an accepted new table are written to the settings themselves,
  // not just returned.
  std::string& setting = Settings().EventLookup;
  if (setting.empty()) setting = DefaultLookupFile;
  for (const char* old : OldLookupFiles)
    if (SameText(setting, old)) {
      const int answer =
          ShowMessageDlg(std::string("A new event lookup table is available:\r\r") +
                             DefaultLookupFile + "\r\rDo you want to use the new table?",
                         mtConfirmation, mbYes | mbNo | mbHelp, {}, mrNo, NewLookupTableSuppressBit,
                         EventLookupHelp);
      if (answer == mrYes) setting = DefaultLookupFile;
      break;
    }
  return setting;
}

// Tries the setting, then the default, then settles for the first file; empty only when there are
// no files. The name is returned as the list spells it.
std::string ChooseLookupFile(const TStringList& files, const std::string& setting) {
  for (const std::string& wanted : {setting, std::string(DefaultLookupFile)})
    for (const std::string& file : files)
      if (SameText(file, wanted)) return file;
  return files.empty() ? std::string() : files.front();
}

// An unknown ID gives row 0, not -1, so a caller cannot tell it from a match on the first row; -1
// means an empty table. FirstRowOfState differs: it gives -1 for no match.
int RowOfId(const TLookupTable& table, const std::string& id) {
  if (table.Rows.empty()) return -1;
  for (std::size_t i = 0; i < table.Rows.size(); ++i)
    if (table.Rows[i].ID == id) return static_cast<int>(i);
  return 0;
}

// The states seen are kept in a set, so a file of many states is listed in linear time.
TStringList TableStates(const TLookupTable& table) {
  TStringList states;
  // The views point into the table's rows, which stay put during the loop. Views into states would
  // dangle when that vector grows and moves its strings.
  std::unordered_set<std::string_view> seen;
  for (const TTableLine& row : table.Rows)
    if (seen.insert(row.State).second) states.push_back(row.State);
  return states;
}

int FirstRowOfState(const TLookupTable& table, const std::string& state) {
  for (std::size_t i = 0; i < table.Rows.size(); ++i)
    if (table.Rows[i].State == state) return static_cast<int>(i);
  return -1;
}

// A column the row does not reach, or a text that is not a number, gives 0, which
// CreateLookupEvents takes as no event for that column.
double LookupDepth(const TTableLine& row, int column, const TProject& project) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.Depths.size()) return 0;
  return StrToFloatDef(row.Depths[static_cast<std::size_t>(column)], 0) *
         InchInLengthUnits(project.CalcSystem);
}

TStringList RowDistributions(const TTableLine& row) {
  TStringList parts;
  std::string text = row.Storm;
  // TakeCommaField shortens the text each time until none is left. Empty parts are dropped, as
  // when a row without a storm was merged with one that has it: ",Type II" gives one entry.
  while (!text.empty()) {
    const std::string part = Trim(TakeCommaField(text));
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

int CreateLookupEvents(TRainEvents& events, const TLookupTable& table, int rowIndex,
                       const TEventCreateChoice& choice, const TProject& project) {
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= table.Rows.size())
    throw InternalError("Lookup row " + IntToStr(rowIndex) + " out of range");
  const TTableLine& row = table.Rows[static_cast<std::size_t>(rowIndex)];
  // The events are built in a list of their own and reach the caller's only through the merge.
  TRainEvents incoming(events.Project);
  int made = 0;
  for (std::size_t column = 0; column < table.Heading.Depths.size(); ++column) {
    try {
      std::string name = table.Heading.Depths[column];
      if (!choice.Suffix.empty()) name += " " + choice.Suffix;
      const double depth = LookupDepth(row, static_cast<int>(column), project);
      // Written as a negated test so that a NaN depth is skipped too.
      if (name.empty() || !(depth > 0)) continue;
      TRainEvent* event = incoming.AddEvent();
      event->Name = name;
      event->StormDepth = depth;
      event->StormCurve = StormCurvePart(choice.Distribution);
      event->StormType = StormFilePart(choice.Distribution);
      ++made;
    } catch (const Exception&) {
      // A column that cannot be made is left out; the others still are.
    }
  }
  std::string said;
  // A negative result leaves here, before the sorting, the remembered table and row, or the note
  // are changed.
  if (MergeEventsAsking(events, incoming, said, {.ReplaceAll = choice.ReplaceAll}) < 0) return -1;
  if (choice.ReplaceAll) events.SetSorting(TEventSort::Manual);
  if (!said.empty()) ShowMessageDlg(said, mtInformation, mbOK);
  Settings().EventLookup = table.FileName;
  Settings().EventID = row.ID;
  events.Note = LookupNote(table, row);
  // Counts the events built from the columns, whatever the merge then did with them; it can be 0.
  return made;
}

std::string LookupNote(const TLookupTable& table, const TTableLine& row) {
  return "Rainfall events imported from \"" + table.FileName + "\" for " + row.ID + " " +
         row.State + " " + row.County;
}
