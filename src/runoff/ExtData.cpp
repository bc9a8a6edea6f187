// External hydrograph files: reading the ".pxe", ".csv" and positional ".txt" layouts into
// hydrographs in calculation units, and finding a hydrograph by name and rain event.
#include "runoff/ExtData.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// Consecutive table times further than this from the mean step make the table uneven (s).
constexpr double UnevenStepTolerance = 0.1;

// The lines of a file left after its comments, each with its 1-based line number in the file, so
// an error can still name the line the user sees.
struct TNumberedLines {
  TStringList Lines;
  std::vector<int> Numbers;

  std::size_t Size() const { return Lines.size(); }
  void Erase(std::size_t index) {
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(index));
    Numbers.erase(Numbers.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // Keeps the lines for which keep(line) is true, in order.
  template <class Keep>
  void Filter(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      if (!keep(Lines[i])) continue;
      if (kept != i) {
        Lines[kept] = std::move(Lines[i]);
        Numbers[kept] = Numbers[i];
      }
      ++kept;
    }
    Lines.resize(kept);
    Numbers.resize(kept);
  }
};

// Runs the reading of one line (or of the section starting there); an error it raises names it.
template <class Step>
void OnLine(int number, Step step, const char* what = "line") {
  try {
    step();
  } catch (const Exception& error) {
    throw Exception(error.Message + " (" + what + " " + IntToStr(number) + ")", error.HelpContext);
  }
}

// A number converted to internal units must stay finite, or it would poison every result.
double Finite(double value) {
  if (!std::isfinite(value)) throw Exception("Value out of range");
  return value;
}

bool IsCommentOrBlank(const std::string& line) {
  const std::string text = Trim(line);
  return text.empty() || text[0] == '/' || text[0] == '!';
}

std::string WithoutTrailingCommas(std::string text) {
  while (!text.empty() && (text.back() == ',' || static_cast<unsigned char>(text.back()) <= ' '))
    text.pop_back();
  return text;
}

// Raises before a file's hydrograph beyond the count already read would be made.
void CheckRoomForAnother(std::size_t count) {
  if (count >= static_cast<std::size_t>(MaxExtHydrographs))
    throw Exception("Too many hydrographs (at most " + IntToStr(MaxExtHydrographs) + ")");
}

std::unique_ptr<THydro> NewHydro(const THydros& hydros, const std::string& name = {}) {
  return std::make_unique<THydro>(name.empty() ? "Hydrograph #" + IntToStr(hydros.Count() + 1)
                                               : name);
}

THydro& AddHydro(THydros& hydros, std::unique_ptr<THydro> hydro) {
  THydro* added = hydro.get();
  hydros.Add(std::move(hydro));
  return *added;
}

void SetValues(THydro& hydro, const TDynamicRealArray& values) {
  hydro.SetLength(static_cast<int32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    hydro.SetValue(static_cast<int32_t>(i), values[i]);
}

// ---- ".pxe": [hydrograph] sections ----

void CheckFinite(const THydro& hydro) {
  bool finite = std::isfinite(hydro.T0()) && std::isfinite(hydro.Dt()) &&
                std::isfinite(hydro.Area().Total) && std::isfinite(hydro.Area().Impervious);
  for (double v : hydro.Values()) finite = finite && std::isfinite(v);
  if (!finite) throw Exception("Value out of range in " + hydro.Name);
}

void ReadSections(TNumberedLines& file, const TProject& project, THydros& hydros) {
  TStringList& lines = file.Lines;
  std::string value;
  TUnitsSystem units = TUnitsSystem::English;
  if (const int index = FindKeyValue(lines, "fileunits", value); index >= 0) {
    OnLine(file.Numbers[index], [&] { units = StrToUnitsSystem(value, true); });
    file.Erase(static_cast<std::size_t>(index));
  }
  const double areaFactor = project.ConversionFactor(units, TUnitType::Area, false);
  const double flowFactor = project.ConversionFactor(units, TUnitType::Flow, false);
  // Each section is read from its own short list: the key readers delete the lines they take,
  // which in one long list would cost time in proportion to the whole file for every key.
  const auto isSectionStart = [](const std::string& line) { return line.starts_with('['); };
  std::size_t start = 0;
  while (start < lines.size() && !isSectionStart(lines[start])) ++start;
  while (start < lines.size()) {
    std::size_t end = start + 1;
    while (end < lines.size() && !isSectionStart(lines[end])) ++end;
    if (SameText(Trim(lines[start]), "[hydrograph]")) {
      CheckRoomForAnother(static_cast<std::size_t>(hydros.Count()));
      THydro& hydro = AddHydro(hydros, NewHydro(hydros));
      TStringList section(lines.begin() + static_cast<std::ptrdiff_t>(start + 1),
                          lines.begin() + static_cast<std::ptrdiff_t>(end));
      OnLine(
          file.Numbers[start],
          [&] {
            hydro.ReadFromStrings(section, areaFactor, flowFactor);
            CheckFinite(hydro);
          },
          "section at line");
    }
    start = end;
  }
}

// ---- ".csv": a time column and one column a hydrograph ----

struct TTableHeadings {
  double TimeFactor = 3600;  // seconds per time unit
  TUnitsSystem FlowSystem = TUnitsSystem::English;
  std::vector<std::string> Names;
};

// Headings end at the first empty cell, so the commas a spreadsheet pads its lines with add no
// columns. The line is split in one pass, so many columns cost time linear in its length.
TTableHeadings ReadTableHeadings(const std::string& line) {
  TTableHeadings headings;
  const TDynamicStringArray fields = SplitCsvFields(line);
  std::string timeHeading = fields.empty() ? std::string() : fields[0];
  headings.TimeFactor = TExtData::TimeUnitsFactor(TakeParens(timeHeading));
  for (std::size_t i = 1; i < fields.size() && !fields[i].empty(); ++i) {
    std::string field = fields[i];
    CheckRoomForAnother(headings.Names.size());
    for (char& c : field)
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    const std::string units = TakeParens(field);
    const TUnitsSystem system = TExtData::FlowUnitsSystem(units);
    if (headings.Names.empty())
      headings.FlowSystem = system;
    else if (system != headings.FlowSystem)
      throw Exception("Inconsistent flow units (" + Trim(units) + ")");
    std::string name = CollapseSpaces(Trim(field));
    if (name.empty()) name = "Hydrograph #" + IntToStr(static_cast<int64_t>(headings.Names.size()) + 1);
    headings.Names.push_back(std::move(name));
  }
  return headings;
}

void ReadTable(TNumberedLines& file, const TProject& project, THydros& hydros, bool& uneven) {
  file.Filter([](const std::string& line) { return !IsBlankCsvLine(line); });
  if (file.Size() < 3) throw Exception("Not enough data");
  const TTableHeadings headings = ReadTableHeadings(file.Lines[0]);
  const std::size_t rows = file.Size() - 1;
  const double flowFactor = project.ConversionFactor(headings.FlowSystem, TUnitType::Flow, false);

  // Values are gathered line by line, so memory grows only with the numbers a file really holds.
  TDynamicRealArray times;
  std::vector<TDynamicRealArray> columns(headings.Names.size());
  for (std::size_t row = 1; row <= rows; ++row) {
    // Split in one pass: a row of many columns costs time linear in its length.
    const TDynamicStringArray fields = SplitCsvFields(file.Lines[row]);
    const auto number = [&fields](std::size_t i) {
      return StrToFloatLoose(i < fields.size() ? fields[i] : std::string());
    };
    OnLine(file.Numbers[row], [&] {
      times.push_back(Finite(number(0) * headings.TimeFactor));
      for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].push_back(Finite(number(c + 1) / flowFactor));
    });
  }

  const double meanStep = (times.back() - times.front()) / static_cast<double>(rows - 1);
  for (std::size_t i = 1; i < rows; ++i) {
    const double step = times[i] - times[i - 1];
    if (!(step > 0)) throw Exception("Decreasing time value # " + IntToStr(static_cast<int64_t>(i) + 1));
    if (std::fabs(step - meanStep) > UnevenStepTolerance) uneven = true;
  }

  const int32_t gridCount = uneven ? project.NumSteps() : 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    THydro& hydro = AddHydro(hydros, NewHydro(hydros, headings.Names[c]));
    SetValues(hydro, columns[c]);
    columns[c] = TDynamicRealArray();
    if (uneven) {
      hydro.Resample(times, gridCount, project.TimeInc, project.TimeSpanStart);
    } else {
      hydro.SetT0(times.front());
      hydro.SetDt(meanStep);
    }
  }
}

// ---- ".txt": one item a line ----

class TPositionalReader {
public:
  explicit TPositionalReader(const TNumberedLines& file) : FFile(file) {}

  // Reads the next line through read(text), naming the line in any error it raises.
  template <class Read>
  void Next(Read read) {
    if (FNext >= FFile.Size()) throw Exception("Not enough data");
    const std::size_t index = FNext++;
    OnLine(FFile.Numbers[index], [&] { read(FFile.Lines[index]); });
  }
  std::size_t Remaining() const { return FFile.Size() - FNext; }
  int LastLineNumber() const { return FFile.Numbers[FNext - 1]; }

private:
  const TNumberedLines& FFile;
  std::size_t FNext = 0;
};

void ReadPositional(const TNumberedLines& file, const TProject& project, THydros& hydros) {
  TPositionalReader reader(file);
  double timeFactor = 3600;
  double start = 0;
  double step = 0;
  int count = 0;
  double flowFactor = 1;
  reader.Next([&](const std::string& text) { timeFactor = TExtData::TimeUnitsFactor(text); });
  reader.Next([&](const std::string& text) { start = Finite(StrToFloatLoose(text) * timeFactor); });
  reader.Next([&](const std::string& text) { step = Finite(StrToFloatLoose(text) * timeFactor); });
  const int stepLine = reader.LastLineNumber();
  reader.Next([&](const std::string& text) {
    count = StrToInt(text);
    if (count < 0) throw Exception("Invalid number of ordinates: " + Trim(text));
  });
  // Without a step the ordinates after the first have no time, and the hydrograph adds nothing.
  if (count >= 2 && !(step > 0))
    throw Exception("Time step must be above 0 for two or more ordinates (line " +
                    IntToStr(stepLine) + ")");
  reader.Next([&](const std::string& text) {
    flowFactor = project.ConversionFactor(TExtData::FlowUnitsSystem(text), TUnitType::Flow, false);
  });
  // The count is checked against the lines present before anything is sized by it.
  if (static_cast<std::size_t>(count) > reader.Remaining()) throw Exception("Not enough data");
  TDynamicRealArray values;
  values.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    reader.Next([&](const std::string& text) {
      values.push_back(Finite(StrToFloatLoose(text) / flowFactor));
    });
  THydro& hydro = AddHydro(hydros, NewHydro(hydros));
  hydro.SetT0(start);
  hydro.SetDt(step);
  SetValues(hydro, values);
}

}  // namespace

TExtData::TExtData(const std::string& fileName, const TProject& project)
    : FileName(fileName), FProject(project) {
  Path = project.LocateFile(fileName, "");
  if (const std::string found = FindFileIgnoringCase(Path); !found.empty()) Path = found;
  TNumberedLines file;
  try {
    LoadLinesFromFile(Path, file.Lines);
  } catch (const std::exception&) {
    throw Exception("Unable to open external hydrograph file: " + Path, ExtDataOpenHelp);
  }
  const std::string extension = LowerCase(ExtractFileExt(Path));
  if (extension == ".csv") {
    // A quoted heading cell spread over lines (as tables are exported) is one line of the table,
    // whatever line ends the file was saved with.
    TNumberedLines records;
    for (TCsvRecord& record : JoinCsvRecords(file.Lines)) {
      records.Lines.push_back(std::move(record.Text));
      records.Numbers.push_back(record.LineNumber);
    }
    file = std::move(records);
  } else {
    file.Numbers.resize(file.Lines.size());
    for (std::size_t i = 0; i < file.Numbers.size(); ++i) file.Numbers[i] = static_cast<int>(i) + 1;
  }
  file.Filter([](const std::string& line) { return !IsCommentOrBlank(line); });

  std::string value;
  const int commentIndex = FindKeyValue(file.Lines, "comment", value);
  if (commentIndex >= 0) {
    Comment = WithoutTrailingCommas(value);
    file.Erase(static_cast<std::size_t>(commentIndex));
  }

  try {
    if (extension == ".pxe")
      ReadSections(file, project, FHydros);
    else if (extension == ".csv")
      ReadTable(file, project, FHydros, Uneven);
    else if (extension == ".txt")
      ReadPositional(file, project, FHydros);
  } catch (const Exception& error) {
    throw Exception(error.Message + " in external file: " + FileName, ExtDataContentHelp);
  }
  if (FHydros.Count() == 0)
    throw Exception("No hydrograph(s) in external file: " + FileName, ExtDataContentHelp);
}

const THydro& TExtData::GetHydro(int32_t index) const {
  if (index < 0 || index >= HydroCount())
    throw InternalError("Invalid external file hydrograph index");
  return FHydros.GetItem(index);
}

const THydro& TExtData::FindHydro(const std::string& name, const std::string& eventName) const {
  if (name.empty()) return GetHydro(0);
  const bool byEvent = name == MultiEventName;
  for (int32_t i = 0; i < HydroCount(); ++i) {
    const THydro& hydro = FHydros.GetItem(i);
    const bool accepted = (SameText(hydro.Name, name) && (hydro.EventName().empty() ||
                                                          SameText(hydro.EventName(), eventName))) ||
                          (byEvent && SameText(hydro.Name, eventName));
    if (!accepted) continue;
    // The same name and event again (an earlier export's sections left in the file): which one
    // is meant cannot be told, and taking the first could route another run's storm.
    for (int32_t j = i + 1; j < HydroCount(); ++j) {
      const THydro& twin = FHydros.GetItem(j);
      if (SameText(twin.Name, hydro.Name) && SameText(twin.EventName(), hydro.EventName()))
        throw Exception("External hydrograph found twice\r\rName:  " + hydro.Name + "\rEvent: " +
                            (hydro.EventName().empty() ? std::string("(none)") : hydro.EventName()) +
                            "\rin external file: " + FileName,
                        ExtDataContentHelp);
    }
    return hydro;
  }
  throw Exception("External hydrograph not found\r\rName:  " + name + "\rEvent: " +
                      (eventName.empty() ? std::string("(none)") : eventName),
                  ExtDataNotFoundHelp);
}

double TExtData::TimeUnitsFactor(const std::string& text) {
  const std::string units = LowerCase(Trim(text));
  if (units.empty()) return 3600;
  if (std::string_view("secs,seconds").find(units) != std::string_view::npos) return 1;
  if (std::string_view("mins,minutes").find(units) != std::string_view::npos) return 60;
  if (std::string_view("hrs,hours").find(units) != std::string_view::npos) return 3600;
  throw Exception("Unknown time units (" + text + ")");
}

TUnitsSystem TExtData::FlowUnitsSystem(const std::string& text) {
  const std::string units = LowerCase(Trim(text));
  if (units.empty() || units == "cfs") return TUnitsSystem::English;
  if (units == "cms") return TUnitsSystem::Metric;
  throw Exception("Unknown flow units (" + text + ")");
}
