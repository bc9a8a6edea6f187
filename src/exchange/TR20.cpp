// The parts every TR-20 reader shares: fields by column, the not-processed list in the project
// notes, and the rainfall file written beside the imported project.
#include "exchange/TR20.h"

#include <cmath>
#include <numeric>

#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/Storm.h"

std::string CardColumns(const std::string& line, int first, int last) {
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size() || last < first) return {};
  return line.substr(begin, static_cast<std::size_t>(last - first + 1));
}

int CardInteger(const std::string& line, int first, int last) {
  return StrToIntDef(Trim(CardColumns(line, first, last)), 0);
}

double CardReal(const std::string& line, int first, int last) {
  return StrToFloatDef(Trim(CardColumns(line, first, last)), 0);
}

std::string DepthValuesText(const TDynamicRealArray& values) {
  std::string text;
  for (double value : values) text += " " + FloatToStrG(value);
  return text;
}

std::string CardText(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  return Trim(clean);
}

void DropTrailingRepeats(TDynamicRealArray& values) {
  while (values.size() > 1 && values.back() == values[values.size() - 2]) values.pop_back();
}

TTR20Reader::TTR20Reader(TProject& project, std::string fileName, std::string notProcessedHeader,
                         TImportProgress* progress)
    : Project(project),
      FileName(std::move(fileName)),
      ProjectName(project.Name),
      ProjectFolder(project.Path),
      FNotProcessedHeader(std::move(notProcessedHeader)),
      FProgress(progress) {}

void TTR20Reader::LoadFile() { Lines = ReadTextLines(FileName); }

void TTR20Reader::RequireEnglishProject() {
  if (Project.CalcSystem != TUnitsSystem::English) throw Exception("Must import into English file");
  Project.SetLargeAreas(true);
}

void TTR20Reader::NoteImportedFile(const std::string& what) {
  TStringList notes = Project.Notes;
  const auto at = notes.empty() ? notes.begin() : notes.end() - 1;
  notes.insert(at, CardText(what + " " + FileName));
  Project.SetNotes(notes);
  Project.Changed(true, true, true);
}

void TTR20Reader::ReportNotProcessed(const std::string& message) {
  const std::string text = CardText(message.empty() ? "Skipped " + CurrentLine() : message);
  if (FReport.Skipped == 0) {
    Project.Notes.push_back({});
    Project.Notes.push_back(FNotProcessedHeader);
    Project.Notes.push_back({});
  }
  ++FReport.Skipped;
  FReport.Messages.push_back(text);
  Project.Notes.push_back(text);
}

void TTR20Reader::PostSkipWarning(const std::string& remark) {
  if (FReport.Skipped == 0) return;
  std::string warning = "[68] Warning: Input data skipped";
  if (!remark.empty()) warning += ": " + remark;
  FReport.Messages.push_back(warning);
}

void TTR20Reader::ReportChange(const std::string& message) {
  FReport.Messages.push_back(CardText(message));
  Project.Notes.push_back(FReport.Messages.back());
}

std::string TTR20Reader::UniqueEventName(const std::string& name, const std::string& fallback) {
  const std::string base = name.empty() ? fallback : name;
  std::string unique = base;
  for (int n = 2; Project.RainEvents.IndexOf(unique) >= 0; ++n) unique = base + " (" + IntToStr(n) + ")";
  if (unique != name) {
    ReportChange((name.empty() ? "Unnamed event" : "Event " + name) + " imported as " + unique +
                 (Current >= 0 ? " (line " + IntToStr(Current + 1) + ")" : std::string()));
  }
  return unique;
}

void TTR20Reader::Step(const std::string& message) {
  if (FProgress && FProgress->Step(message)) throw EImportCancelled();
}

Exception TTR20Reader::Failure(const std::string& text) const {
  std::string where = " in " + FileName;
  if (Current >= 0 && Current < static_cast<int>(Lines.size()))
    where += ", line " + IntToStr(Current + 1);
  return Exception(text + where);
}

const std::string& TTR20Reader::CurrentLine() const {
  static const std::string none;
  return Current >= 0 && Current < static_cast<int>(Lines.size()) ? Lines[Current] : none;
}

void TTR20Reader::StartRainfallText(const std::string& comment) {
  if (!RainfallText.empty()) return;
  RainfallText = {"Name=" + ProjectName, "Comment=" + comment + " " + ProjectName,
                  "Smoothing=False"};
}

void TTR20Reader::AddRainfallCurve(const std::string& name,
                                   const std::vector<TDynamicRealArray>& rows, double increment) {
  RainfallText.push_back({});
  RainfallText.push_back("Curve=" + name);
  const auto curveLine = static_cast<std::ptrdiff_t>(RainfallText.size());
  std::size_t count = 0;
  const double* last = nullptr;
  for (const TDynamicRealArray& row : rows) {
    if (row.empty()) continue;
    RainfallText.push_back("Depth=" + DepthValuesText(row));
    count += row.size();
    last = &row.back();
  }
  if (count <= 2) return;
  TStringList header;
  if (*last != 1) header.push_back("StormDepth=" + FloatToStrG(*last));
  const double duration = RoundToDigits(5, static_cast<double>(count - 1) * increment);
  if (duration > 0 && duration != 1) header.push_back("Duration=" + FloatToStrG(duration));
  RainfallText.insert(RainfallText.begin() + curveLine, header.begin(), header.end());
}

void TTR20Reader::CheckRainfallText() const {
  try {
    TStorm storm(ProjectName, RainfallText, Project);
  } catch (const Exception& error) {
    throw Failure(error.Message);
  }
}

void TTR20Reader::WriteRainfallFile(bool always) {
  if (RainfallText.empty() && !always) return;
  WriteFileAtomic(ProjectFolder + ProjectName + ".pxr", JoinLinesCRLF(RainfallText));
}
