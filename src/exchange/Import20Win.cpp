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

std::string Field(const std::string& line, int n) { return Trim(CardColumns(line, 10 * n + 1, 10 * n + 10)); }
double RealField(const std::string& line, int n) { return StrToFloatDef(Field(line, n), 0); }
int IntegerField(const std::string& line, int n) { return StrToIntDef(Field(line, n), 0); }

bool IsSectionHeader(const std::string& line) {
  const std::string text = TrimRight(line);
  return text.size() >= 2 && text[0] != ' ' && text.back() == ':';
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
  // Values from fields 2 to 6 of the lines after the name line, up to the first 0 after the
  // first value; the line of the ending value becomes current. Stops at the end of the file.
  TDynamicRealArray ReadDistributionValues();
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
  Project.Notes.push_back("Imported from " + Lines[first]);
  Project.Notes.push_back(Lines[first + 1]);
  Project.Notes.push_back(Lines[first + 2]);

  for (Current = first; Current < static_cast<int>(Lines.size()); ++Current) {
    const std::string header = TrimRight(CurrentLine());
    if (!IsSectionHeader(header)) continue;
    Step(header);
    if (header == "STORM ANALYSIS:")
      ReadStormAnalysis();
    else if (header == "RAINFALL DISTRIBUTION:")
      ReadRainfallDistribution();
    else
      ReportNotProcessed();
  }
  Current = -1;
  PostSkipWarning();
}

void TWinTR20Reader::ReadStormAnalysis() {
  while (Current + 1 < static_cast<int>(Lines.size()) && !Lines[Current + 1].empty()) {
    ++Current;
    const std::string& line = CurrentLine();
    if (Project.TimeSpanStart == 0) {
      Project.TimeSpanStart = RealField(line, 3) * SecondsPerHour;
      if (!(Project.TimeInc > 0)) Project.TimeInc = 360;
      Project.TimeSpanEnd = Project.TimeSpanStart + 400 * Project.TimeInc;
    }
    if (Project.P2 == 0) Project.SetP2(RealField(line, 7) / 12);
    TRainEvent& event = Project.CurrentEvent();
    event.Name = Field(line, 1);
    const std::string distribution = Field(line, 5);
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

TDynamicRealArray TWinTR20Reader::ReadDistributionValues() {
  TDynamicRealArray values;
  for (int line = Current + 1; line < static_cast<int>(Lines.size()); ++line) {
    for (int field = 2; field < FieldsPerLine; ++field) {
      const double value = RealField(Lines[line], field);
      if (!values.empty() && value == 0) {
        Current = line;
        return values;
      }
      values.push_back(value);
    }
  }
  // A distribution that runs to the end of the file ends there.
  Current = static_cast<int>(Lines.size()) - 1;
  return values;
}

void TWinTR20Reader::ReadRainfallDistribution() {
  StartRainfallText("Imported from WinTR-20 file");
  while (Current + 1 < static_cast<int>(Lines.size())) {
    ++Current;
    const std::string name = Field(CurrentLine(), 1);
    if (name.empty()) break;
    const double increment = RealField(CurrentLine(), 3);
    const TDynamicRealArray values = ReadDistributionValues();
    std::vector<TDynamicRealArray> rows;
    for (std::size_t i = 0; i < values.size(); i += 5)
      rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(i),
                        values.begin() + static_cast<std::ptrdiff_t>(std::min(i + 5, values.size())));
    AddRainfallCurve(name, rows, increment);
  }
  WriteRainfallFile(true);
}

}  // namespace

TImportReport ImportTR20Win(const std::string& fileName, TProject& project, TImportProgress* progress) {
  TWinTR20Reader reader(project, fileName, progress);
  reader.Run();
  return reader.Report();
}
