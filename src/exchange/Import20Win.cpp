// WinTR-20 files: fields ten columns wide; a section header is a line that does not begin with a
// blank and ends with ":".
#include "exchange/Import20Win.h"

#include <algorithm>
#include <vector>

#include "exchange/TR20.h"
#include "project/Project.h"
#include "project/Sutils.h"

namespace {

constexpr double SecondsPerHour = 3600;
constexpr int FieldsPerLine = 7;  // fields 0 to 6 of a line
const char* const UnitHydrographHeader = "DIMENSIONLESS UNIT HYDROGRAPH:";

std::string Field(const std::string& line, int n) { return Trim(CardColumns(line, 10 * n + 1, 10 * n + 10)); }
double RealField(const std::string& line, int n) { return StrToFloatDef(Field(line, n), 0); }
int IntegerField(const std::string& line, int n) { return StrToIntDef(Field(line, n), 0); }

bool IsSectionHeader(const std::string& line) {
  const std::string text = TrimRight(line);
  return text.size() >= 2 && text[0] != ' ' && text.back() == ':';
}

// A blank line, or one of blanks only, ends a section, as does the next section's header.
bool EndsSection(const std::string& line) { return Trim(line).empty() || IsSectionHeader(line); }

// A row of a distribution table: its first two fields blank and a value in field 2. Any other
// line ends the table, whatever values the rows hold (a storm delayed by an hour starts with
// several zeros).
bool IsValueRow(const std::string& line) {
  return Field(line, 0).empty() && Field(line, 1).empty() && !Field(line, 2).empty();
}

class TWinTR20Reader : public TTR20Reader {
public:
  TWinTR20Reader(TProject& project, const std::string& fileName, TImportProgress* progress)
      : TTR20Reader(project, fileName,
                    "The following WinTR-20 sections were NOT PROCESSED and must be implemented by hand:",
                    progress) {}

  void Run();

private:
  void ReadStormAnalysis();
  void ReadRainfallDistribution();
  // The rows of values after the current (name) line, each from field 2 up to its first blank
  // field; the last row becomes current. A field that is not a number raises, naming the line.
  std::vector<TDynamicRealArray> ReadDistributionRows();
};

void TWinTR20Reader::Run() {
  RequireEnglishProject();
  LoadFile();
  int first = 0;
  while (first < static_cast<int>(Lines.size()) && Trim(Lines[first]).empty()) ++first;
  if (static_cast<int>(Lines.size()) - first < 3) throw Exception("File is empty: " + FileName);
  Current = first;
  if (Field(Lines[first], 0) != "WinTR-20:") throw Failure("Missing WinTR-20 header");
  NoteImportedFile("Imported WinTR-20 file");
  // As the project file keeps notes, so that the first save changes none.
  Project.Notes.push_back(CardText("Imported from " + Lines[first]));
  Project.Notes.push_back(CardText(Lines[first + 1]));
  Project.Notes.push_back(CardText(Lines[first + 2]));

  bool skippedUnitHydrograph = false;
  for (Current = first; Current < static_cast<int>(Lines.size()); ++Current) {
    const std::string header = TrimRight(CurrentLine());
    if (!IsSectionHeader(header)) continue;
    Step(header);
    if (header == "STORM ANALYSIS:") {
      ReadStormAnalysis();
    } else if (header == "RAINFALL DISTRIBUTION:") {
      ReadRainfallDistribution();
    } else {
      skippedUnitHydrograph |= header == UnitHydrographHeader;
      ReportNotProcessed();
    }
  }
  Current = -1;
  PostSkipWarning(skippedUnitHydrograph ? "the file's dimensionless unit hydrograph was not read: "
                                          "runoff uses the project's own, so peaks differ"
                                        : "");
}

void TWinTR20Reader::ReadStormAnalysis() {
  while (Current + 1 < static_cast<int>(Lines.size()) && !EndsSection(Lines[Current + 1])) {
    ++Current;
    const std::string& line = CurrentLine();
    if (Project.TimeSpanStart == 0) {
      Project.TimeSpanStart = RealField(line, 3) * SecondsPerHour;
      if (!(Project.TimeInc > 0)) Project.TimeInc = 360;
      Project.TimeSpanEnd = Project.TimeSpanStart + 400 * Project.TimeInc;
    }
    if (Project.P2 == 0) Project.SetP2(RealField(line, 7) / 12);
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
    event.StormDepth = RealField(line, 4) / 12;
    event.StormDuration = 0;
    event.DurationMode = TDurationMode::Default;
    event.AMC = IntegerField(line, 6);
    Project.AddRainEvent()->Assign(&event);
  }
  Project.Changed(false, true, true);
}

std::vector<TDynamicRealArray> TWinTR20Reader::ReadDistributionRows() {
  std::vector<TDynamicRealArray> rows;
  while (Current + 1 < static_cast<int>(Lines.size()) && IsValueRow(Lines[Current + 1])) {
    ++Current;
    TDynamicRealArray& row = rows.emplace_back();
    for (int field = 2; field < FieldsPerLine; ++field) {
      const std::string text = Field(CurrentLine(), field);
      if (text.empty()) break;
      try {
        row.push_back(StrToFloatLoose(text));
      } catch (const Exception&) {
        throw Failure("Invalid rainfall value '" + text + "'");
      }
    }
  }
  return rows;
}

void TWinTR20Reader::ReadRainfallDistribution() {
  StartRainfallText("Imported from WinTR-20 file");
  while (Current + 1 < static_cast<int>(Lines.size()) && !EndsSection(Lines[Current + 1])) {
    ++Current;
    const std::string name = CardText(Field(CurrentLine(), 1));
    if (name.empty()) throw Failure("Missing rainfall distribution name");
    const double increment = RealField(CurrentLine(), 3);
    const std::vector<TDynamicRealArray> rows = ReadDistributionRows();
    if (rows.empty()) throw Failure("Rainfall distribution " + name + " has no values");
    AddRainfallCurve(name, rows, increment);
    CheckRainfallText();
  }
  WriteRainfallFile(true);
}

}  // namespace

TImportReport ImportTR20Win(const std::string& fileName, TProject& project, TImportProgress* progress) {
  TWinTR20Reader reader(project, fileName, progress);
  reader.Run();
  return reader.Report();
}
