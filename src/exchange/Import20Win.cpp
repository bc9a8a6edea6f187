// WinTR-20 files: fields ten columns wide; a section header is a line that does not begin with a
// blank and ends with ":", and its section runs to the next header. Blank lines are passed over
// wherever they stand; every other line is read, or reported with its number.
#include "exchange/Import20Win.h"

#include <vector>

#include "exchange/TR20.h"
#include "project/Project.h"
#include "project/Sutils.h"

namespace {

constexpr double SecondsPerHour = 3600;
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

bool IsSectionHeader(const std::string& line) {
  const std::string text = TrimRight(line);
  return text.size() >= 2 && text[0] != ' ' && text.back() == ':';
}

// The section's name as the reader compares it: headers are matched in any case.
std::string SectionName(const std::string& line) { return UpperCase(TrimRight(line)); }

// A row of a section: its first field blank. A line with text in its first ten columns (a note
// such as "* depth from NOAA Atlas 14") is no row.
bool IsRow(const std::string& line) { return Field(line, 0).empty(); }

class TWinTR20Reader : public TTR20Reader {
public:
  TWinTR20Reader(TProject& project, const std::string& fileName, TImportProgress* progress)
      : TTR20Reader(project, fileName,
                    "The following WinTR-20 sections were NOT PROCESSED and must be implemented by hand:",
                    progress) {}

  void Run();

private:
  // Each reads the lines after the current (header) line up to the next header, which it leaves
  // next.
  void ReadStormAnalysis();
  void ReadRainfallDistribution();
  void SkipSection();
  bool InSection() const {
    return Current + 1 < static_cast<int>(Lines.size()) && !IsSectionHeader(Lines[Current + 1]);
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
};

void TWinTR20Reader::Run() {
  RequireEnglishProject();
  LoadFile();
  int first = 0;
  while (first < static_cast<int>(Lines.size()) && IsBlank(Lines[first])) ++first;
  if (static_cast<int>(Lines.size()) - first < 3) throw Exception("File is empty: " + FileName);
  Current = first;
  if (Field(Lines[first], 0) != "WinTR-20:") throw Failure("Missing WinTR-20 header");
  NoteImportedFile("Imported WinTR-20 file");
  // As the project file keeps notes, so that the first save changes none.
  Project.Notes.push_back(CardText("Imported from " + Lines[first]));
  Project.Notes.push_back(CardText(Lines[first + 1]));
  Project.Notes.push_back(CardText(Lines[first + 2]));

  bool skippedUnitHydrograph = false;
  for (Current = first + 1; Current < static_cast<int>(Lines.size()); ++Current) {
    const std::string& line = CurrentLine();
    if (IsBlank(line)) continue;
    if (!IsSectionHeader(line)) {
      // The two title lines went to the notes; any other line stands outside every section.
      if (Current > first + 2) ReportLineSkipped();
      continue;
    }
    const std::string name = SectionName(line);
    Step(TrimRight(line));
    if (name == "STORM ANALYSIS:") {
      ReadStormAnalysis();
    } else if (name == "RAINFALL DISTRIBUTION:") {
      ReadRainfallDistribution();
    } else {
      skippedUnitHydrograph |= name == UnitHydrographHeader;
      ReportNotProcessed();
      SkipSection();
    }
  }
  Current = -1;
  PostSummary(skippedUnitHydrograph ? "the file's dimensionless unit hydrograph was not read: "
                                      "runoff uses the project's own, so peaks differ"
                                    : "");
  PostMessage("Only rainfall events are imported from WinTR-20 files: " + IntToStr(Events) + " events");
}

void TWinTR20Reader::SkipSection() {
  while (InSection()) ++Current;
}

bool TWinTR20Reader::NextRow() {
  while (InSection()) {
    ++Current;
    if (IsBlank(CurrentLine())) continue;
    if (IsRow(CurrentLine())) return true;
    ReportLineSkipped();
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
    const double start = Number(3, "start time");
    const double depth = Number(4, "rain depth");
    const double amc = Number(6, "antecedent moisture condition");
    const double p2 = Number(7, "2-year rainfall depth");
    if (!(depth >= 0)) throw Failure("Invalid rain depth: '" + Field(line, 4) + "'");
    if (amc != static_cast<int>(amc)) throw Failure("Invalid antecedent moisture condition: '" + Field(line, 6) + "'");
    if (Project.TimeSpanStart == 0) {
      Project.TimeSpanStart = start * SecondsPerHour;
      if (!(Project.TimeInc > 0)) Project.TimeInc = 360;
      Project.TimeSpanEnd = Project.TimeSpanStart + 400 * Project.TimeInc;
    }
    if (Project.P2 == 0) Project.SetP2(p2 / 12);
    TRainEvent& event = Project.CurrentEvent();
    event.Name = UniqueEventName(CardText(Field(line, 1)), "Storm");
    const std::string distribution = CardText(Field(line, 5));
    if (distribution.compare(0, 5, "Type ") == 0) {
      event.StormType = distribution + " 24-hr";
      event.StormCurve.clear();
    } else {
      event.StormType = ProjectName;
      event.StormCurve = distribution;
    }
    event.StormDepth = depth / 12;
    event.StormDuration = 0;
    event.DurationMode = TDurationMode::Default;
    event.AMC = static_cast<int>(amc);
    AddCurrentEvent();
    ++Events;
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
  const auto finish = [&] {
    if (nameLine < 0) return;
    const int at = Current;
    Current = nameLine;
    if (rows.empty()) throw Failure("Rainfall distribution " + name + " has no values");
    AddRainfallCurve(name, rows, increment);
    Current = at;
    rows.clear();
  };
  const int header = Current;
  bool any = false;
  while (NextRow()) {
    const std::string& line = CurrentLine();
    if (!Field(line, 1).empty()) {
      finish();
      any = true;
      name = CardText(Field(line, 1));
      nameLine = Current;
      increment = Number(3, "time increment");
      continue;
    }
    if (Field(line, 2).empty()) throw Failure("Rainfall values start after column 21");
    if (nameLine < 0) throw Failure("Rainfall values without a distribution name");
    rows.push_back(RowValues());
  }
  finish();
  if (!any) {
    Current = header;
    throw Failure("RAINFALL DISTRIBUTION: holds no distribution");
  }
  WriteRainfallFile(true);
}

}  // namespace

TImportReport ImportTR20Win(const std::string& fileName, TProject& project, TImportProgress* progress) {
  TWinTR20Reader reader(project, fileName, progress);
  reader.Run();
  return reader.Report();
}
