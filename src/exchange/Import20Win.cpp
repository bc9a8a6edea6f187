// WinTR-20 files: fields ten columns wide; a section header is a line that does not begin with a
// blank and ends with ":", and its section runs to the next header. Blank lines are passed over
// wherever they stand; every other line is read, or reported with its number.
#include "exchange/Import20Win.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "exchange/TR20.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

constexpr int FieldWidth = 10;
constexpr int StormFields = 8;  // fields 0 to 7 of a storm row
const char* const UnitHydrographHeader = "DIMENSIONLESS UNIT HYDROGRAPH:";

std::string Field(const std::string& line, int n) {
  return Trim(CardColumns(line, FieldWidth * n + 1, FieldWidth * n + FieldWidth));
}
int FieldCount(const std::string& line) {
  return static_cast<int>((line.size() + FieldWidth - 1) / FieldWidth);
}

bool IsBlank(const std::string& line) { return Trim(line).empty(); }

// A line that ends with ":" and starts in column 1; one moved right by blanks is still a header
// when it holds words alone (no row's fields end with a colon).
bool IsSectionHeader(const std::string& line) {
  const std::string text = Trim(line);
  if (text.size() < 2 || text.back() != ':') return false;
  if (!line.empty() && line[0] != ' ') return true;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '/' || c == ':';
  });
}

// The section's name as the reader compares it: headers are matched in any case, with each run of
// blanks (tabs among them) one blank and none before the colon, as a reader of the file sees them.
std::string SectionName(const std::string& line) {
  std::string name;
  for (char c : Trim(line)) {
    if (c == '\t') c = ' ';
    if (c == ' ' && !name.empty() && name.back() == ' ') continue;
    if (c == ':' && !name.empty() && name.back() == ' ') name.pop_back();
    name += c;
  }
  return UpperCase(name);
}

// Whether a section's name is one the import reads spelt otherwise: the same letters, whatever
// stands between them ("STORM-ANALYSIS:"), or letters two edits or fewer from them, a letter left
// out, put in, changed or two swapped ("STORM ANALYSES:", "RAINFALL DISTRUBUTION:"). The names
// the format gives its other sections are further from both than that.
bool ResemblesSectionName(const std::string& name, const std::string& read) {
  const std::string a = LettersOnly(name), b = LettersOnly(read);
  if (a == b) return true;
  constexpr std::size_t MostEdits = 2;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > MostEdits) return false;
  // Edits between the two, with a swap of two letters side by side as one.
  std::vector<std::vector<std::size_t>> edits(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) edits[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) edits[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t& d = edits[i][j];
      d = std::min({edits[i - 1][j] + 1, edits[i][j - 1] + 1, edits[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, edits[i - 2][j - 2] + 1);
    }
  return edits[a.size()][b.size()] <= MostEdits;
}

// A row of a section: its first field blank. A line with text in its first ten columns (a note
// such as "* depth from NOAA Atlas 14") is no row.
bool IsRow(const std::string& line) { return Field(line, 0).empty(); }

class TWinTR20Reader : public TTR20Reader {
public:
  TWinTR20Reader(TProject& project, const std::string& fileName, TImportProgress* progress)
      : TTR20Reader(project, fileName,
                    "The following WinTR-20 sections were NOT PROCESSED and must be implemented by hand:",
                    progress) {}

private:
  void Run() override;
  // Each reads the lines after the current (header) line up to the next header, which it leaves
  // next.
  void ReadStormAnalysis();
  void ReadRainfallDistribution();
  void SkipSection();
  // A storm row's field 2 is not read: text there is named, and a name that runs into it is said
  // to be cut at its field's end.
  void NameUnreadField(const std::string& line);
  // A storm starts where the file's clock says (hours); every storm here rains from the start of
  // the time span, so another start moves the storm's times, which is said.
  void NoteStartTime(const std::string& event, double start);
  // The distribution a storm row names, in any case, is one the file defines or else a standard
  // storm of the rainfall folder: settled once the whole file is read, naming the storm's line. A
  // file's own distribution of a standard storm's name is the one run, which is said.
  void SettleStormDistributions();
  // A distribution's name line holds its name in columns 11-20 and its time increment in columns
  // 31-40, and nothing else: a row of values begun before column 21 would read as one, and leave
  // the distribution before it without those values. Other text is refused at its own line.
  void RefuseOtherTextOnNameLine(const std::string& line) const;
  // The closing messages: the sections read with their lines and what came of them, each line a
  // section read lost, and the sections not read by name.
  void PostSections();
  bool InSection() const {
    if (Current + 1 >= static_cast<int>(Lines.size())) return false;
    RefuseBareSectionName(Current + 1);
    return !IsSectionHeader(Lines[Current + 1]);
  }
  // A section read named without its colon would leave its rows in the section before it or
  // outside every section, each skipped, and the file read with none of its storms: refused at
  // its line.
  void RefuseBareSectionName(int line) const {
    const std::string bare = SectionName(Lines[static_cast<std::size_t>(line)]);
    if (bare == "STORM ANALYSIS" || bare == "RAINFALL DISTRIBUTION") {
      const std::string shown = MarkControlCharacters(Trim(Lines[static_cast<std::size_t>(line)]));
      throw FailureAt(line, shown + " is a section's name without its colon: write it " + shown + ":");
    }
  }
  // Makes the section's next row current: blank lines are passed over wherever they stand (a
  // blank line inside a table does not end it), and a line that is no row is reported. False at
  // the end of the section.
  bool NextRow();
  // A number field of the current line; a text that is no number raises, naming the line.
  double Number(int field, const char* what) const;
  // The values of the current row from field 2 to its last; a blank field between two values
  // raises, naming the line.
  TDynamicRealArray RowValues() const;
  int Events = 0;
  struct TNamedCurve {
    std::string Name;
    int Line;
  };
  struct TStorm {
    std::string Distribution;  // as written
    int Line;
    std::string Event;  // the name of the event made
  };
  std::vector<TStorm> Storms;
  std::vector<TNamedCurve> Distributions;  // the file's, in order
  struct TSectionRead {
    std::string Name;
    int First = 0, Last = 0;  // line indexes
    int Items = 0;
    std::vector<int> Lost;  // lines reported
  };
  std::vector<TSectionRead> SectionsRead;
  TStringList SectionsSkipped;
};

void TWinTR20Reader::Run() {
  RequireEnglishProject();
  LoadFile();
  int first = 0;
  while (first < static_cast<int>(Lines.size()) && IsBlank(Lines[first])) ++first;
  if (static_cast<int>(Lines.size()) - first < 3)
    throw Exception("File is empty: " + FileName + " ends at line " +
                    IntToStr(static_cast<int64_t>(Lines.size())) + ", before its header and two title lines");
  Current = first;
  if (Field(Lines[first], 0) != "WinTR-20:") throw Failure("Missing WinTR-20 header");
  // The header and titles go into the notes as they stand.
  for (int line = first; line <= first + 2; ++line) RefuseControlCharacters(line);
  NoteImportedFile("Imported WinTR-20 file");
  // As the project file keeps notes, so that the first save changes none.
  AddNoteLine(first, "Imported from ");
  AddNoteLine(first + 1);
  AddNoteLine(first + 2);

  bool skippedUnitHydrograph = false;
  for (Current = first + 1; Current < static_cast<int>(Lines.size()); ++Current) {
    const std::string& line = CurrentLine();
    if (IsBlank(line)) continue;
    if (!IsSectionHeader(line)) {
      RefuseBareSectionName(Current);
      // The two title lines went to the notes; any other line stands outside every section.
      if (Current > first + 2) ReportLineSkipped();
      continue;
    }
    const std::string name = SectionName(line);
    Step(Trim(line));
    if (name == "STORM ANALYSIS:" || name == "RAINFALL DISTRIBUTION:") {
      RefuseControlCharacters(Current);
      SectionsRead.push_back({Trim(line), Current, Current, 0, {}});
      if (name == "STORM ANALYSIS:")
        ReadStormAnalysis();
      else
        ReadRainfallDistribution();
    } else {
      // Passed over, a storm section spelt another way would import no storm, said as one the
      // import does not take.
      for (const char* read : {"STORM ANALYSIS:", "RAINFALL DISTRIBUTION:"})
        if (ResemblesSectionName(name, read))
          throw FailureAt(Current, MarkControlCharacters(Trim(line)) + " is no section name the import reads; it resembles " +
                                       read + ", which holds what the import takes: write it so");
      skippedUnitHydrograph |= name == UnitHydrographHeader;
      ReportNotProcessed();
      const int header = Current;
      SkipSection();
      SectionsSkipped.push_back(Trim(line) + " lines " + IntToStr(header + 1) + "-" + IntToStr(Current + 1));
    }
  }
  // A file cut inside a section the import passes over lost what came after the cut as surely as
  // one cut inside a storm row: the file has no end mark, so its last line's end is the proof.
  if (!IsBlank(Lines.back())) RefuseCutLine(static_cast<int>(Lines.size()) - 1);
  SettleStormDistributions();
  Current = -1;
  SpanTheStorms();
  // The file has no mark of its end, so it is never said to be read whole: the sections read
  // and the line it ended at are said instead.
  PostSummary(skippedUnitHydrograph ? "the file's dimensionless unit hydrograph was not read: "
                                      "runoff uses the project's own, so peaks differ"
                                    : "",
              false);
  PostSections();
  PostMessage("Only rainfall events are imported from WinTR-20 files: " + IntToStr(Events) + " events");
}

void TWinTR20Reader::PostSections() {
  // The file has no mark of its end: where it ended is said, so a file cut after a whole line
  // shows.
  PostMessage(ExtractFileName(FileName) + " read to its last line, line " +
              IntToStr(static_cast<int64_t>(Lines.size())));
  for (const TSectionRead& section : SectionsRead) {
    const char* item = SectionName(section.Name) == "STORM ANALYSIS:" ? " storm" : " distribution";
    std::string text = section.Name + " lines " + IntToStr(section.First + 1) + "-" +
                       IntToStr(section.Last + 1) + " read: " + IntToStr(section.Items) + item +
                       (section.Items == 1 ? "" : "s");
    if (section.Lost.empty()) {
      text += ", nothing lost";
    } else {
      text += "; lost line";
      if (section.Lost.size() > 1) text += "s";
      for (std::size_t i = 0; i < section.Lost.size(); ++i)
        text += (i == 0 ? " " : ", ") + IntToStr(section.Lost[i] + 1);
    }
    PostMessage(text);
  }
  if (SectionsSkipped.empty()) return;
  std::string skipped = "Sections not read (the import takes rainfall alone):";
  for (std::size_t i = 0; i < SectionsSkipped.size(); ++i)
    skipped += (i == 0 ? " " : ", ") + SectionsSkipped[i];
  PostPassedOver(skipped);
}

void TWinTR20Reader::NameUnreadField(const std::string& line) {
  const std::string unread = Field(line, 2);
  if (unread.empty()) return;
  const bool nameRunsOn = CardColumns(line, 20, 20) != " " && !Trim(CardColumns(line, 20, 20)).empty() &&
                          CardColumns(line, 21, 21) != " ";
  std::string text = "Line " + IntToStr(Current + 1) + ": ";
  if (nameRunsOn)
    text += "storm name '" + Field(line, 1) + "' is cut at its field's end (column 20); '" +
            MarkControlCharacters(unread) + "' in columns 21-30 is not read";
  else
    text += "'" + MarkControlCharacters(unread) + "' in columns 21-30 is not read";
  ReportChange(text);
}

void TWinTR20Reader::NoteStartTime(const std::string& event, double start) {
  if (start == 0) return;
  const std::string hours = FloatToStrG(std::fabs(start)) + " h";
  ReportChange("Line " + IntToStr(Current + 1) + ": storm " + event + " starts at " + FloatToStrG(start) +
               " h on the file's clock; here its rain starts at 0 h with the time span, so the storm and "
               "its hydrographs are computed whole: " +
               (start > 0 ? "add " : "take ") + hours + (start > 0 ? " to" : " from") +
               " a time here to read the file's");
}

void TWinTR20Reader::SettleStormDistributions() {
  for (const TStorm& storm : Storms) {
    TRainEvent* event = Project.RainEvents.FindByName(storm.Event);
    if (!event) throw InternalError("Imported event " + storm.Event + " not found");
    const auto own = std::find_if(Distributions.begin(), Distributions.end(),
                                  [&](const TNamedCurve& curve) { return SameText(curve.Name, storm.Distribution); });
    // A standard storm is named "Type II" in any case; its rainfall file is "Type II 24-hr".
    const bool standard = UpperCase(storm.Distribution).starts_with("TYPE ");
    const std::string standardFile =
        standard ? "Type " + UpperCase(Trim(storm.Distribution.substr(5))) + " 24-hr" : std::string();
    if (own != Distributions.end()) {
      event->StormType = ProjectName;
      event->StormCurve = own->Name;
      if (standard)
        ReportChange("Line " + IntToStr(storm.Line + 1) + ": storm " + storm.Event + " runs the file's own distribution " +
                     own->Name + " (line " + IntToStr(own->Line + 1) + "), not the standard storm " + standardFile +
                     " of the same name");
    } else if (standard) {
      if (FindDataFile(standardFile + ".pxr", ProjectFolder, GetRainfallFolder()).empty())
        throw FailureAt(storm.Line, "The storm names the rainfall distribution " + storm.Distribution +
                                        ": no rainfall file " + standardFile + " stands in the rainfall folder");
      event->StormType = standardFile;
      event->StormCurve.clear();
    } else {
      std::string where = " (read to its last line, line " + IntToStr(static_cast<int64_t>(Lines.size()));
      for (const std::string& skipped : SectionsSkipped) where += "; not read: " + skipped;
      throw FailureAt(storm.Line, "The storm names the rainfall distribution " + storm.Distribution +
                                      ", which the file does not define" + where + ")");
    }
    // The project's current event is the last one made, a copy of it.
    if (SameText(Project.CurrentEvent().Name, event->Name)) Project.CurrentEvent().Assign(event);
  }
}

void TWinTR20Reader::RefuseOtherTextOnNameLine(const std::string& line) const {
  if (const std::string across = TextAcrossFields(line, 2 * FieldWidth); !across.empty())
    throw Failure(across + ": a distribution's name ends in column 20 and a row's values start in column 21 "
                           "(is the row begun a column early?)");
  if (const std::string text = Field(line, 2); !text.empty())
    throw Failure("Text in columns 21-30 of a distribution's name line: '" + MarkControlCharacters(text) +
                  "'; the line holds the name in columns 11-20 and the time increment in columns 31-40 (is it a "
                  "row of values begun before column 21?)");
  for (int field = 4; field < FieldCount(line); ++field)
    if (const std::string text = Field(line, field); !text.empty())
      throw Failure("Text after the time increment of a distribution's name line: '" + MarkControlCharacters(text) +
                    "' in columns " + IntToStr(FieldWidth * field + 1) + "-" + IntToStr(FieldWidth * field + FieldWidth));
}

void TWinTR20Reader::SkipSection() {
  while (InSection()) ++Current;
}

bool TWinTR20Reader::NextRow() {
  while (InSection()) {
    ++Current;
    SectionsRead.back().Last = Current;
    if (IsBlank(CurrentLine())) continue;
    RefuseControlCharacters(Current);
    if (IsRow(CurrentLine())) {
      RefuseCutLine(Current);
      return true;
    }
    ReportLineSkipped();
    SectionsRead.back().Lost.push_back(Current);
  }
  return false;
}

double TWinTR20Reader::Number(int field, const char* what) const {
  try {
    return FieldNumber(Field(CurrentLine(), field));
  } catch (const ECardField& error) {
    throw Failure(std::string("Invalid ") + what + ": " + error.Message.substr(error.Message.find('\'')));
  }
}

TDynamicRealArray TWinTR20Reader::RowValues() const {
  const std::string& line = CurrentLine();
  const int count = FieldCount(line);
  TDynamicRealArray values;
  for (int field = 2; field < count; ++field) {
    if (Field(line, field).empty()) {
      for (int later = field + 1; later < count; ++later)
        if (!Field(line, later).empty()) throw Failure("Blank field between rainfall values");
      break;
    }
    try {
      values.push_back(FieldNumber(Field(line, field)));
    } catch (const ECardField&) {
      throw Failure("Invalid rainfall value '" + Field(line, field) + "'");
    }
  }
  return values;
}

void TWinTR20Reader::ReadStormAnalysis() {
  const int header = Current;
  const int before = Events;
  while (NextRow()) {
    const std::string& line = CurrentLine();
    for (int field = StormFields; field < FieldCount(line); ++field)
      if (!Field(line, field).empty()) throw Failure("Storm row holds more than its fields: '" + Field(line, field) + "'");
    const double start = InRange(TQuantity::Time, Number(3, "start time"), Field(line, 3));
    const double depth = Number(4, "rain depth");
    const double amc = Number(6, "antecedent moisture condition");
    const double p2 = InRange(TQuantity::RainDepth, Number(7, "2-year rainfall depth"), Field(line, 7));
    // Every value a storm needs is given: a blank one would run another storm than the file's.
    if (Field(line, 4).empty()) throw Failure("Missing rain depth in columns 41-50");
    if (!(depth > 0)) throw Failure("Invalid rain depth: '" + Field(line, 4) + "' (above 0)");
    InRange(TQuantity::RainDepth, depth, Field(line, 4));
    if (Field(line, 6).empty()) throw Failure("Missing antecedent moisture condition in columns 61-70");
    // Checked before it is made a whole number: 1e30 fits no int.
    InRange(TQuantity::Amc, amc, Field(line, 6));
    const std::string distribution = CardText(Field(line, 5));
    if (distribution.empty()) throw Failure("Missing rainfall distribution in columns 51-60");
    RefuseUnmappedName(11, 20, "Storm name");
    RefuseUnmappedName(51, 60, "Rainfall distribution name");
    NameUnreadField(line);
    if (Project.P2 == 0) {
      NoteHeaderOrigin("P2");
      Project.SetP2(p2 / 12);
      // Said, as a field cleared by a slip leaves sheet flow without its rainfall unseen.
      if (Field(line, 7).empty())
        ReportChange("Line " + IntToStr(Current + 1) +
                     ": no 2-year rainfall depth in columns 71-80: the project's P2 is left unset");
    }
    TRainEvent& event = Project.CurrentEvent();
    event.Name = UniqueEventName(CardText(Field(line, 1)), "Storm");
    // Settled once the file is read whole: its own distribution of the name, or a standard storm.
    event.StormType = ProjectName;
    event.StormCurve = distribution;
    event.StormDepth = depth / 12;
    event.StormDuration = 0;
    event.DurationMode = TDurationMode::Default;
    event.AMC = static_cast<int>(amc);
    AddCurrentEvent();
    Storms.push_back({distribution, Current, event.Name});
    NoteStartTime(event.Name, start);
    ++Events;
    ++SectionsRead.back().Items;
  }
  if (Events == before) {
    Current = header;
    throw Failure("STORM ANALYSIS: holds no storm");
  }
  Project.Changed(false, true, true);
}

void TWinTR20Reader::ReadRainfallDistribution() {
  StartRainfallText("Imported from WinTR-20 file");
  std::string name;
  int nameLine = -1;
  double increment = 0;
  std::vector<TDynamicRealArray> rows;
  // The distribution read so far becomes a curve, checked at its name line.
  std::vector<int> rowLines;
  // last: the distribution's last line, up to the next name line or the section's end.
  const auto finish = [&](int last) {
    if (nameLine < 0) return;
    const int at = Current;
    Current = nameLine;
    if (rows.empty()) throw Failure("Rainfall distribution " + name + " has no values");
    // A row pasted again is named as the copy it is, before the rows' lengths or the curve would
    // name its neighbour instead.
    RefuseRepeatedRow(rows, rowLines, "Rainfall distribution " + name);
    // Rows hold as many values as the first, but the last: a shorter one has lost a value, and
    // every value after it would fall a step early.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i)
      if (rows[i].size() < rows.front().size())
        throw FailureAt(rowLines[i], "Row holds " + IntToStr(static_cast<int64_t>(rows[i].size())) +
                                         " values, the rows before it " +
                                         IntToStr(static_cast<int64_t>(rows.front().size())) +
                                         ": a value is missing");
    if (rows.size() > 1 && rows.front().size() < rows[1].size())
      throw FailureAt(rowLines[0], "Row holds " + IntToStr(static_cast<int64_t>(rows[0].size())) +
                                       " values, the row after it " +
                                       IntToStr(static_cast<int64_t>(rows[1].size())) +
                                       ": a value is missing");
    AddRainfallCurve(name, rows, increment, rowLines);
    ++SectionsRead.back().Items;
    PostMessage("Lines " + IntToStr(nameLine + 1) + "-" + IntToStr(last + 1) + ": distribution " + name +
                ValuesEndText(rows, increment));
    Current = at;
    rows.clear();
    rowLines.clear();
  };
  const int header = Current;
  bool any = false;
  while (NextRow()) {
    const std::string& line = CurrentLine();
    if (!Field(line, 1).empty()) {
      RefuseOtherTextOnNameLine(line);
      finish(Current - 1);
      any = true;
      RefuseUnmappedName(11, 20, "Rainfall distribution name");
      name = CardText(Field(line, 1));
      nameLine = Current;
      for (const TNamedCurve& earlier : Distributions)
        if (SameText(earlier.Name, name))
          throw Failure("Rainfall distribution " + name + " is given twice (lines " +
                        IntToStr(earlier.Line + 1) + " and " + IntToStr(Current + 1) +
                        "): storms would run the first alone");
      Distributions.push_back({name, Current});
      if (Field(line, 3).empty()) throw Failure("Missing time increment in columns 31-40");
      increment = InRange(TQuantity::TimeStep, Number(3, "time increment"), Field(line, 3));
      continue;
    }
    if (Field(line, 2).empty()) throw Failure("Rainfall values start after column 21");
    if (nameLine < 0) throw Failure("Rainfall values without a distribution name");
    rows.push_back(RowValues());
    rowLines.push_back(Current);
  }
  finish(Current);
  if (!any) {
    Current = header;
    throw Failure("RAINFALL DISTRIBUTION: holds no distribution");
  }
  WriteRainfallFile(true);
}

}  // namespace

TImportReport ImportTR20Win(const std::string& fileName, TProject& project, TImportProgress* progress) {
  TWinTR20Reader reader(project, fileName, progress);
  reader.Read();
  return reader.Report();
}
