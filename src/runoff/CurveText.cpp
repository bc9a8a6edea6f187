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

// Longest stretch of a refused line quoted in its message.
constexpr std::size_t QuotedLineChars = 120;

// A UTF-8 table's first line holding a character Windows-1252 has no form for, refused: read as
// "?", a layer name, a cover or a storm's name would change unseen, and two that differ in it
// alone would become one. The message names the file, the line and its text, each such character
// shown by its code point.
std::string UnmappedLineError(const std::string& fileName, std::string_view bytes) {
  std::size_t index = 0;
  std::string codePoint;
  if (!FindUnmappedCharacter(bytes, index, codePoint)) return {};
  std::string_view line;
  TTextLineWalker walker(bytes);
  for (std::size_t k = 0; k <= index && walker.Next(line);) ++k;
  std::string text(line.substr(0, std::min(line.size(), QuotedLineChars * 4)));
  MarkUnmappedCharacters(text);
  text = Utf8ToCp1252(text);
  if (text.size() > QuotedLineChars) text = text.substr(0, QuotedLineChars) + "...";
  return fileName + LineSuffix(static_cast<int>(index) + 1) + ": \"" + Trim(text) + "\" holds " + codePoint +
         ", a character Windows-1252 has no form for, in which the program keeps its names and texts: "
         "replace it, then load the table again";
}

bool TryReadLines(const std::string& fileName, TStringList& lines, std::string& error) {
  try {
    const std::string bytes = ReadFileToString(fileName);
    error = UnmappedLineError(fileName, bytes);
    if (!error.empty()) return false;
    lines = SplitTextLines(bytes);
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
  if (path.empty()) {
    path = IncludeTrailingSlash(libraryFolder) + NativeFileName(fileName);
    // The library's folder alone would send the user to the one place of two: the message names
    // the file sought and every folder it was looked for in.
    if (!FileExists(path)) {
      error = "Cannot find file \"" + fileName + "\": it is not in " +
              (projectFolder.empty() ? std::string() : "the project's folder " + projectFolder + " nor in ") +
              "the data folder " + libraryFolder;
      return false;
    }
    // There but not found (a folder that cannot be listed): reading it gives the reason.
  }
  return TryReadLines(path, lines, error);
}
