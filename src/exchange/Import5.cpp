// The conversion of an earlier project: the diagram file gives the header and the diagram, each
// node file its node's section. Everything is built in memory and written once at the end.
#include "exchange/Import5.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>

#include "exchange/BDAT.h"
#include "exchange/Import5Nodes.h"
#include "exchange/ImportReadBack.h"
#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// Versions 0 to 6 are read. ReadVersion5Diagram takes extra fields above versions 0, 2 and 4, and
// MapStorm treats versions 0 and 1 apart, so a higher limit needs those branches checked.
constexpr int MaxDiagramVersion = 6;

// The project text: the header, then the node sections in the order they were last opened.
class TVersion5Text {
public:
  TStringList Header;

  // The node's section, moved to the end so further lines join it; a new one when none.
  TStringList& OpenSection(int type, int number) {
    // Lookups use the upper-case number, so spellings that differ only in case share one section,
    // while the text keeps the spelling from Version5NodeNumber.
    const std::string key = Version5NodeNumber(type, number);
    const auto found = ByNumber.find(UpperCase(key));
    if (found != ByNumber.end()) {
      // Splicing relinks the list element without copying it, so the iterator held in ByNumber
      // stays valid after the move.
      Sections.splice(Sections.end(), Sections, found->second);
    } else {
      // The number must stay the first line of a section: ReadVersion5Diagram reads it back from
      // there for a further outflow.
      Sections.push_back({"Number=" + key, "Type=" + Version5TypeName(type)});
      ByNumber[UpperCase(key)] = std::prev(Sections.end());
    }
    return Sections.back();
  }
  // The section opened last; none before the first.
  TStringList* LastSection() { return Sections.empty() ? nullptr : &Sections.back(); }
  // Adds a place the node's section was taken from.
  void NoteOrigin(const std::string& number, const std::string& place) {
    // The first access creates an empty entry. A node found in both the diagram and its own file
    // ends up with both places joined by " and ".
    std::string& origin = Origins[UpperCase(number)];
    origin += (origin.empty() ? "" : " and ") + place;
  }
  // Where the node's section was taken from; empty when unknown.
  std::string Origin(const std::string& number) const {
    const auto found = Origins.find(UpperCase(number));
    return found == Origins.end() ? std::string() : found->second;
  }

  // Each section gets an empty line and its [NODE] heading here, so the stored sections hold only
  // their own entries.
  TStringList Lines() const {
    TStringList lines = Header;
    for (const TStringList& section : Sections) {
      lines.push_back({});
      lines.push_back("[NODE]");
      lines.insert(lines.end(), section.begin(), section.end());
    }
    return lines;
  }

private:
  // A list rather than a vector, because ByNumber holds iterators that must survive both additions
  // and moves.
  std::list<TStringList> Sections;
  std::map<std::string, std::list<TStringList>::iterator> ByNumber;
  std::map<std::string, std::string> Origins;
};

// The hours before "-HR" in the text from a position (1-based) on; 0 when none can be read.
double HoursBefore(const std::string& text, std::size_t from) {
  // With "SPILLWAY 6-HR" and position 10 the rest is "6-HR", and the text before "-HR" gives 6. A
  // position past the end gives 0 instead of an exception from substr.
  if (from > text.size()) return 0;
  const std::string rest = text.substr(from - 1);
  const std::size_t at = rest.find("-HR");
  if (at == std::string::npos || at < 1) return 0;
  return StrToFloatDef(Trim(rest.substr(0, at)), 0);
}

struct TStorm5 {
  std::string Name;
  int BackToBack = 1;
  // Zero means the storm text gave no duration; StormDurat is then left out of the header.
  double Duration = 0;  // hours
};

// The left side must be upper case, as MapStorm compares it with the upper-case name. The spacing
// on the right matters, since the name is also used to look for the .pxr file.
const std::pair<const char*, const char*> StormNames[] = {
    {"SWFWMD 24-HR", "Type II FL 24-hr"}, {"FDOT 1-HR", "FDOT   1-hr"},
    {"FDOT 2-HR", "FDOT   2-hr"},         {"FDOT 4-HR", "FDOT   4-hr"},
    {"FDOT 8-HR", "FDOT   8-hr"},         {"FDOT 24-HR", "FDOT  24-hr"},
    {"FDOT 3-DAY", "FDOT  3-day"},        {"FDOT 7-DAY", "FDOT  7-day"},
    {"FDOT 10-DAY", "FDOT 10-day"},       {"1-DAY/10-DAY", "Spillway 1-day 10-day"},
    {"AUSTIN 3-HR 2YR", "Austin 3-hr   2-yr"},   {"AUSTIN 3-HR 5YR", "Austin 3-hr   5-yr"},
    {"AUSTIN 3-HR 10YR", "Austin 3-hr  10-yr"},  {"AUSTIN 3-HR 25YR", "Austin 3-hr  25-yr"},
    {"AUSTIN 3-HR 50YR", "Austin 3-hr  50-yr"},  {"AUSTIN 3-HR 100YR", "Austin 3-hr 100-yr"},
    {"BALANCED 6-HR 2YR", "Charlotte 6-hr  2-yr"}, {"BALANCED 6-HR 10YR", "Charlotte 6-hr 10-yr"},
};

// The steps build on each other: "FDOT 24-HOUR X2" becomes "FDOT 24-HR X2", then loses its suffix
// and sets BackToBack to 2, and "FDOT 24-HR" finds "FDOT  24-hr" in the table.
TStorm5 MapStorm(std::string name, int version) {
  TStorm5 storm;
  if (version < 2) name = "TYPE " + name;
  // This must come before the table lookup and HoursBefore, which both know only the "HR"
  // spelling.
  if (const std::size_t hour = name.find("HOUR"); hour != std::string::npos) name.replace(hour, 4, "HR");
  if (name.size() >= 2 && UpperCase(name.substr(name.size() - 2)) == "X2") {
    name = Trim(name.substr(0, name.size() - 2));
    storm.BackToBack = 2;
  }
  const std::string upper = UpperCase(name);
  // A name that is not in the table and has no special prefix is kept as it was read.
  storm.Name = name;
  for (const auto& [earlier, current] : StormNames)
    if (upper == earlier) storm.Name = current;
  if (upper.rfind("SPILLWAY ", 0) == 0) {
    storm.Name = "Spillway Emergency";
    storm.Duration = HoursBefore(upper, 10);
  } else if (upper.rfind("HUFF ", 0) == 0) {
    storm.Name = "Huff ";
    // The area class is chosen by the marker in the text; with neither marker the smallest class
    // is taken.
    if (upper.find(">50SM") != std::string::npos)
      storm.Name += "50-400sm ";
    else if (upper.find(">10SM") != std::string::npos)
      storm.Name += "10-50sm ";
    else
      storm.Name += "0-10sm ";
    // The character before the first Q and the Q itself are kept: "HUFF 6-HR 3Q" gives "Huff
    // 0-10sm 3Q" with a duration of 6 hours.
    if (const std::size_t q = upper.find('Q'); q != std::string::npos && q >= 1)
      storm.Name += name.substr(q - 1, 2);
    storm.Duration = HoursBefore(upper, 6);
  }
  return storm;
}

// The diagram file's record 1 as the header section; its entries as node positions and routings.
void ReadVersion5Diagram(TBdatFile& file, const std::string& projectName, TVersion5Text& text,
                         std::vector<std::string>& missingRainfall, const std::string& folder) {
  // The reads below follow the record's field order. A value that is not used must still be read,
  // or the fields after it would be taken from the wrong place.
  file.SeekRecord(1);
  const int version = file.ReadInt16();
  if (version < 0 || version > MaxDiagramVersion)
    throw Exception("Invalid diagram version: " + file.FileName());
  // Only the seventh value is used: it is doubled to give NodeDiam.
  double reals[9];
  for (double& value : reals) value = file.ReadReal();
  const int nodeCount = file.ReadInt16();
  const double depth = file.ReadReal();
  const std::string stormType = Version5Text(file.ReadString());
  std::string runoff = Version5Text(file.ReadString());
  const std::string reachMethod = Version5Text(file.ReadString());
  const std::string pondMethod = Version5Text(file.ReadString());
  const int start = file.ReadInt16();
  const int end = file.ReadInt16();
  const int amc = file.ReadInt16();
  double intensity = 0;
  int minutes = 0;
  if (version > 0) {
    intensity = file.ReadReal();
    minutes = file.ReadInt16();
  }
  const std::string uh = version > 2 ? Version5Text(file.ReadString()) : "SCS";
  // Without a stored increment the span is cut into 100 steps: 0 to 24 hours gives 0.24 hours,
  // written as 864 seconds.
  double increment = (end - start) / 100.0;
  if (version > 4) {
    increment = file.ReadReal();
    file.ReadInt16();
  }
  // M-RATIONAL is written as RATIONAL with RatFall=2. A fall of 1 writes no RatFall line.
  double fall = 1;
  if (UpperCase(runoff) == "M-RATIONAL") {
    runoff = "RATIONAL";
    fall = 2;
  }
  // Every value is checked here, where the file and record can still be named: the project
  // reader would refuse the converted file with neither.
  const auto invalid = [&](const std::string& what) {
    throw Exception("Invalid " + what + " in record 1 of " + file.FileName());
  };
  if (!(start >= 0 && end > start)) invalid("time span " + IntToStr(start) + " to " + IntToStr(end) + " hours");
  // The condition is stated positively and then negated so that a NaN, which fails every
  // comparison, is refused too.
  if (!(increment > 0 && std::isfinite(increment))) invalid("time increment " + FloatToStrG(increment) + " hours");
  if (!(depth >= 0)) invalid("storm depth " + FloatToStrG(depth));
  // Parsing and formatting again turns the stored text into the project's own spelling. A parse
  // error is swallowed so that invalid can report the text with its record and file; the empty
  // return is never reached, because invalid throws.
  const auto method = [&](const char* what, const std::string& text, auto parse, auto format) -> std::string {
    try {
      return format(parse(Trim(text)));
    } catch (const Exception&) {
    }
    invalid(std::string(what) + " \"" + text + "\"");
    return {};
  };
  const std::string runoffMethod = method("runoff method", runoff, StrToRunoffMethod, RunoffMethodToStr);
  const std::string reachRouting = method("reach routing method", reachMethod, StrToReachMethod, ReachMethodToStr);
  const std::string pondRouting = method("pond routing method", pondMethod, StrToPondMethod, PondMethodToStr);
  const TStorm5 storm = MapStorm(stormType, version);
  // A missing rainfall file does not stop the import. Its name becomes a Note in the header and
  // goes back to the caller.
  if (FindDataFile(storm.Name + ".pxr", folder, GetRainfallFolder()).empty())
    missingRainfall.push_back(storm.Name);

  TStringList& h = text.Header;
  // Hours are written as seconds and the depth is divided by 12: a span of 0 to 24 hours becomes
  // "0 86400", a depth of 6 becomes 0.5.
  h = {"[Pluvexis]", "FileUnits=English", "InputUnits=English", "ReportUnits=English",
       "Source=Imported DOS project format #" + IntToStr(version), "Source=" + ProjectSourceText(),
       "Name=" + projectName, "NodeDiam=" + Version5Position(2 * reals[6]),
       "TimeSpan=" + FloatToStrG(start * 3600.0) + " " + FloatToStrG(end * 3600.0),
       "TimeInc=" + Version5Real(increment * 3600), "RunoffMethod=" + runoffMethod, "OldRunoff=True",
       "ReachMethod=" + reachRouting, "PondMethod=" + pondRouting, "StormType=" + storm.Name,
       "StormDepth=" + Version5Real(depth / 12)};
  if (storm.Duration > 0) h.push_back("StormDurat=" + FloatToStrG(storm.Duration * 3600));
  h.push_back("AMC=" + IntToStr(amc));
  h.push_back("UH=" + uh);
  if (storm.BackToBack == 2) h.push_back("BBStorms=2");
  // The intensity goes from per hour to per second as well as being divided by 12: 4.32 becomes
  // 0.0001.
  if (intensity > 0) h.push_back("RatInten=" + Version5Real(intensity / 12 / 3600));
  if (minutes > 0) h.push_back("RatDurat=" + FloatToStrG(minutes * 60.0));
  if (fall != 1) h.push_back("RatFall=" + FloatToStrG(fall));
  for (const std::string& name : missingRainfall)
    h.push_back("Note=Rainfall file not found: " + name);

  if (nodeCount <= 0) return;
  file.SeekRecord(2);
  for (int i = 0; i < nodeCount; ++i) {
    const double x = file.ReadReal();
    const double y = file.ReadReal();
    // Noted before the remaining reads, which may move on to another record, so that the error
    // message can name this one.
    const int record = file.CurrentRecord();
    const int type = file.ReadInt16();
    const int number = file.ReadInt16();
    const int targetType = file.ReadInt16();
    const int targetNumber = file.ReadInt16();
    file.ReadInt16();
    file.ReadInt16();
    try {
      // A target type below 1 means no target, which leaves an empty Outflow entry and skips the
      // loop check.
      const std::string target = targetType < 1 ? std::string() : Version5NodeNumber(targetType, targetNumber);
      // A node routed into itself is a loop the project reader refuses.
      const auto refuseLoop = [&](const std::string& node) {
        if (!target.empty() && SameText(node, target)) throw Exception("Invalid outflow: " + node + " flows into itself");
      };
      // A positive type starts a node's entry. Any other type adds one more outflow to the section
      // opened last, so the entries must be handled in file order.
      if (type > 0) {
        refuseLoop(Version5NodeNumber(type, number));
        TStringList& section = text.OpenSection(type, number);
        section.push_back("XYPos=" + Version5Position(x) + " " + Version5Position(y));
        section.push_back("Outflow=" + target);
        text.NoteOrigin(Version5NodeNumber(type, number),
                        "node entry " + IntToStr(i + 1) + " of " + file.FileName());
      } else if (TStringList* last = text.LastSection()) {
        // The entry itself names no node here, so the number is cut from the section's first line:
        // "Number=" is taken off and the rest compared with the target.
        refuseLoop(last->front().substr(std::string("Number=").size()));
        last->push_back("Outflow=" + target);
      }
    } catch (const Exception& error) {
      throw Exception(error.Message + " in node entry " + IntToStr(i + 1) + ", record " + IntToStr(record) +
                      " of " + file.FileName());
    }
    // An outflow before any node has no node to leave; it is dropped so the project opens.
  }
}

// Type and number from a node file's name: "T", type digits, "N", number digits once the first
// "." is gone. False for a name that holds no such pattern.
bool ParseNodeFileName(const std::string& fileName, int& type, int& number) {
  std::string name = UpperCase(fileName);
  // Removing the dot joins a number split by the extension: "JOBT2N1.5" becomes "JOBT2N15", which
  // is type 2, number 15.
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot, 1);
  const std::size_t t = name.find('T');
  if (t == std::string::npos) return false;
  const std::size_t n = name.find('N', t + 1);
  if (n == std::string::npos) return false;
  std::size_t digits = n + 1;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  // The default of -1 marks text that is no number, including an empty one, and the final test
  // then turns the name down. Type 0 passes here and is refused by ImportVersion5Project.
  type = StrToIntDef(name.substr(t + 1, n - t - 1), -1);
  number = StrToIntDef(name.substr(n + 1, digits - n - 1), -1);
  return type >= 0 && number >= 0;
}

// The node files beside the diagram file: its name without extension, "T", anything, ".",
// anything (any case), in name order.
std::vector<std::string> FindNodeFiles(const std::string& diagramFile) {
  const std::string folder = IncludeTrailingSlash(ExtractFilePath(diagramFile));
  const std::string prefix = UpperCase(ChangeFileExt(ExtractFileName(diagramFile), "")) + "T";
  std::vector<std::string> files;
  std::error_code error;
  // The error code keeps a folder that cannot be opened from throwing; the loop then has nothing
  // to visit and the list stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && UpperCase(name).rfind(prefix, 0) == 0 &&
        name.find('.') != std::string::npos)
      files.push_back(folder + name);
  }
  // Directory order is unspecified, and the order of the files decides the order of the sections,
  // so sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

void ReadVersion5Node(const std::string& fileName, int type, int number, TVersion5Text& text) {
  TBdatFile file(fileName);
  file.SeekRecord(1);
  // The type is held both in the file and in its name, and the two must agree. The number is taken
  // from the name alone.
  if (file.ReadInt16() != type) throw Exception("Mismatched node type: " + fileName);
  const int version = file.ReadInt16();
  if (version != 0 && version != 1) throw Exception("Invalid node version: " + fileName);
  // Record 1 serves as an index: it gives the records where the name and the node's data begin.
  const int nameRecord = file.ReadInt16();
  file.ReadInt16();
  const int dataRecord = file.ReadInt16();
  for (int i = 0; i < (version == 1 ? 10 : 8); ++i) file.ReadInt16();
  file.SeekRecord(nameRecord);
  const std::string name = Version5Text(file.ReadString());
  file.SeekRecord(dataRecord);
  const int dataVersion = file.ReadInt16();
  // Leaving before OpenSection means a file without data adds no lines and does not move a section
  // the diagram has already made.
  if (dataVersion <= 0) return;
  TStringList& section = text.OpenSection(type, number);
  text.NoteOrigin(Version5NodeNumber(type, number), fileName);
  section.push_back("Name=" + name);
  section.push_back("Source=Import format #" + IntToStr(dataVersion));
  // The reader now stands just behind the data version, and the conversion appends to the section
  // opened above.
  ConvertVersion5Node(file, type, dataVersion, section);
}

}  // namespace

std::string MakeImportProjectName(const std::string& text) {
  std::string name = text;
  for (char& c : name) {
    // These characters are replaced before SafeFileName sees them, so "3/4" reaches it as "3-4".
    if (c == '"') c = '\'';
    if (c == '/' || c == ':') c = '-';
  }
  std::string safe;
  for (char c : SafeFileName(name))
    if (static_cast<unsigned char>(c) >= ' ') safe += c;
  return Trim(safe);
}

std::vector<std::string> ImportVersion5Project(const std::string& diagramFile,
                                               const std::string& newProjectFile) {
  const std::string refusal = "Cannot import " + diagramFile + " as " + newProjectFile;
  // Checked before any reading, and the same refusal text is used again when the file is replaced.
  RefuseReplacingUnsavedWork(newProjectFile, refusal);
  TVersion5Text text;
  std::vector<std::string> missingRainfall;
  {
    TBdatFile diagram(diagramFile);
    try {
      ReadVersion5Diagram(diagram, ChangeFileExt(ExtractFileName(newProjectFile), ""), text,
                          missingRainfall, ExtractFilePath(newProjectFile));
    } catch (const Exception& error) {
      // A message that already names the diagram file passes unchanged; any other gets the
      // reader's current place added.
      if (error.Message.find(diagramFile) != std::string::npos) throw;
      throw Exception(error.Message + " " + Version5Where(diagram));
    }
  }
  for (const std::string& file : FindNodeFiles(diagramFile)) {
    int type = 0, number = 0;
    // A file that merely shares the prefix is skipped, but one that fits the pattern with a type
    // out of range stops the import.
    if (!ParseNodeFileName(ExtractFileName(file), type, number)) continue;
    if (type < 1 || type > Version5NodeTypes) throw Exception("Invalid node type " + IntToStr(type) + ": " + file);
    ReadVersion5Node(file, type, number, text);
  }
  const std::string bytes = JoinLinesCRLF(text.Lines());
  // The finished text is read back before the target is replaced, so an exception here leaves an
  // existing project file as it was. The function passed in turns a section and its key into the
  // source file to blame.
  ReadBackProject(bytes, newProjectFile, ExtractFilePath(newProjectFile),
                  [&](const std::string& header, const std::string& key) {
                    if (header.empty()) return diagramFile;
                    // The header is the diagram file's record 1.
                    if (header == "[PLUVEXIS]") return "record 1 of " + diagramFile;
                    return header == "[NODE]" ? text.Origin(key) : std::string();
                  });
  // The bytes written are the very ones that were read back, not a second rendering of the text.
  ReplaceProjectFile(newProjectFile, refusal, [&] { WriteFileAtomic(newProjectFile, bytes); });
  return missingRainfall;
}
