// Reading the rainfall and unit-hydrograph files: finding them, key lines and numbers.
#include "runoff/CurveText.h"

#include <cmath>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Sutils.h"

TKeyLines SplitKeyLines(const TStringList& lines) {
  TKeyLines result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string lowerKey, value, key;
    SplitKeyValue(lines[i], lowerKey, value, key);
    if (lines[i].find('=') == std::string::npos) continue;
    result.push_back({Trim(lowerKey), value, static_cast<int>(i) + 1});
  }
  return result;
}

const TKeyLine* FirstKeyLine(const TKeyLines& lines, const std::string& key) {
  for (const TKeyLine& line : lines)
    if (line.Key == key) return &line;
  return nullptr;
}

void AppendNumbers(TDynamicRealArray& values, const std::string& text, std::size_t maxCount) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (values.size() >= maxCount)
      throw Exception("Too many values (more than " + IntToStr(static_cast<int64_t>(maxCount)) +
                      ")");
    values.push_back(StrToFloatLoose(text.substr(start, end - start)));
    pos = end;
  }
}

double StrToFiniteFraction(const std::string& text) {
  const double value = StrToFraction(text);
  if (!std::isfinite(value)) throw Exception("'" + text + "' is not a valid floating point value");
  return value;
}

std::string LineSuffix(int line) { return " (line " + IntToStr(line) + ")"; }

double ScaledOnLine(const TKeyLine& line, double factor) {
  const double value = FractionOnLine(line) / factor;
  if (!std::isfinite(value)) throw Exception("Value out of range" + LineSuffix(line.Line));
  return value;
}

namespace {

bool TryReadLines(const std::string& fileName, TStringList& lines, std::string& error) {
  try {
    lines = ReadTextLines(fileName);
    return true;
  } catch (const Exception& failure) {
    error = failure.Message;
    return false;
  }
}

}  // namespace

bool ReadDataFileLines(const std::string& fileName, const std::string& projectFolder,
                       const std::string& libraryFolder, TStringList& lines, std::string& path,
                       std::string& error) {
  path = FindDataFile(fileName, projectFolder, libraryFolder);
  // Not found anywhere: reading the library's name gives the reason to report.
  if (path.empty()) path = IncludeTrailingSlash(libraryFolder) + NativeFileName(fileName);
  return TryReadLines(path, lines, error);
}
