// Reading an import's project text back with the project reader.
#include "exchange/ImportReadBack.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/TextLines.h"

namespace {

bool IsProjectSection(const std::string& line) {
  const std::string header = UpperCase(Trim(line));
  return header == "[EVENT]" || header == "[NODE]" || header == "[UNITS]" || header == "[PRICES]" ||
         header == "[LANDUSE]";
}

// The header and key of the section holding the line (0-based): a node's number, an event's name,
// or, in the [Pluvexis] header, the line's own key; empty when it lies in none that has a key.
std::pair<std::string, std::string> SectionAt(const TStringList& lines, int line) {
  int header = std::min(line, static_cast<int>(lines.size()) - 1);
  if (header < 0) return {};
  const std::string& atFault = lines[static_cast<std::size_t>(header)];
  while (header >= 0 && !IsProjectSection(lines[header])) --header;
  if (header < 0) {
    const std::size_t equals = atFault.find('=');
    if (equals == std::string::npos) return {};
    return {"[PLUVEXIS]", Trim(atFault.substr(0, equals))};
  }
  const std::string name = UpperCase(Trim(lines[header]));
  const std::string key = name == "[NODE]" ? "NUMBER=" : name == "[EVENT]" ? "RAINEVENT=" : "";
  if (key.empty()) return {};
  for (int i = header + 1; i < static_cast<int>(lines.size()) && !IsProjectSection(lines[i]); ++i)
    if (UpperCase(lines[i]).rfind(key, 0) == 0) return {name, lines[i].substr(key.size())};
  return {};
}

}  // namespace

void ReadBackProject(const std::string& bytes, const std::string& projectFile, const std::string& folder,
                     const TSectionOrigin& origin) {
  TProject check;
  check.Path = IncludeTrailingSlash(folder);
  try {
    LoadProjectFromFileBytes(check, projectFile, bytes, lmSkipDuplicates, lsAllSections | lsNoRecordNotes);
    return;
  } catch (const Exception& error) {
    // The reader's message: "Cannot load file", the reason, then the file and the line at fault.
    std::string reason = error.Message;
    const std::string heading = "Cannot load file\r\r";
    if (reason.rfind(heading, 0) == 0) reason.erase(0, heading.size());
    std::string lineText;  // the number of the project's line at fault, as the reader gave it
    int line = -1;
    if (const std::size_t at = reason.rfind("\r\r" + projectFile); at != std::string::npos) {
      const std::string where = reason.substr(at + 2);
      reason.erase(at);
      if (const std::size_t number = where.rfind(", line "); number != std::string::npos) {
        lineText = where.substr(number + 7);
        line = StrToIntDef(lineText, 0) - 1;
      }
    }
    // Named by the import's own file and line: the user mends that file, not a project that was
    // never written.
    std::string from;
    if (line >= 0) {
      const auto [header, key] = SectionAt(SplitTextLines(bytes), line);
      if (!header.empty()) from = origin(header, key);
    }
    if (from.empty()) from = origin({}, {});
    std::string text = reason;
    if (!from.empty()) text += "\rin " + from;
    text += "\r(the imported project would not open";
    if (!lineText.empty()) text += ": its line " + lineText;
    text += ")";
    throw Exception(text, error.HelpContext);
  }
}
