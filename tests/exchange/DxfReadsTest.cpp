// The list of what the drawing import reads (DxfReadCodes) is the readers' own: every group code a
// reading function of the import's sources asks a record for, and every flag it tests, stands in
// the list for a kind that function reads. A code read and not listed could be read wrongly with
// no fixture to tell, as the list's fixture test sees only what is listed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/DxfReads.h"

namespace {

// The functions of the readers' sources that ask records for groups, and the kinds of record each
// reads (comma-separated; "*" any); one that reads what is no entity's ground says why instead.
struct TReader {
  const char* File;
  const char* Function;
  const char* Kinds;  // null where Why says what it reads
  const char* Why = nullptr;
};

constexpr const char* HatchEdges = "HATCH,HATCH line edge,HATCH arc edge,HATCH elliptic edge,HATCH spline edge";
constexpr const char* Texts = "TEXT,MTEXT,ATTRIB,ATTDEF";

const TReader Readers[] = {
    {"DxfGeometry.cpp", "ReadVertices", "LWPOLYLINE,POLYLINE,VERTEX"},
    {"DxfGeometry.cpp", "EllipsePoints", "ELLIPSE"},
    {"DxfGeometry.cpp", "SplinePoints", "SPLINE"},
    {"DxfGeometry.cpp", "FaceCorners", "SOLID,TRACE,3DFACE"},
    {"DxfGeometry.cpp", "DxfOutline", "CIRCLE"},
    {"DxfGeometry.cpp", "DxfPlaneFault", "*"},
    {"DxfGeometry.cpp", "DxfExactArea", "CIRCLE,ARC"},
    {"DxfPaths.cpp", "ReadEdge", HatchEdges},
    {"DxfPaths.cpp", "ReadPath", "HATCH,HATCH polyline path"},
    {"DxfPaths.cpp", "DxfHatchAreas", "HATCH"},
    {"DxfPaths.cpp", "DxfPiecePoints", "LINE,ARC"},
    {"DxfBlocks.cpp", "OwnId", "*"},
    {"DxfBlocks.cpp", "CellInPlane", "INSERT,BLOCK"},
    {"DxfBlocks.cpp", "TDxfPlacements::TDxfPlacements", "BLOCK,ATTDEF"},
    {"DxfBlocks.cpp", "TDxfPlacements::Place", "INSERT,BLOCK"},
    {"DxfBlocks.cpp", "TDxfPlacements::Constants", "INSERT"},
    {"DxfLabels.cpp", "TDxfAreaWork::LabelPoint", Texts},
    {"DxfLabels.cpp", "TDxfAreaWork::ScanLabels", "INSERT,ATTRIB,ATTDEF"},
    {"DxfAreas.cpp", "ReferencePoint", "*"},
    {"DxfAreas.cpp", "TDxfAreaWork::FindInvalidPolylines", "LWPOLYLINE,POLYLINE"},
    {"DxfAreas.cpp", "TDxfAreaWork::KeepCircle", "CIRCLE"},
    {"DxfAreaNotes.cpp", "AppendBoundingWarnings", "INSERT"},
    {"DxfModel.cpp", "DescribeEntity", "*"},
    {"DxfModel.cpp", "DxfOwnAxes", "*"},
    {"DxfModel.cpp", "DxfInOwnPlane", "POLYLINE"},
    {"DxfModel.cpp", "DxfElevation", "*"},
    {"DxfModel.cpp", "TDxfDrawing::Entities", "*"},
    {"DxfModel.cpp", "TDxfDrawing::FindLayerOfKey", "LAYER"},
    {"DxfModel.cpp", "TDxfDrawing::LayersByKey", "LAYER"},
    {"DxfModel.cpp", "TDxfDrawing::WrittenLayer", "LAYER"},
    {"DxfModel.cpp", "TDxfDrawing::UnreadLayerNames", "LAYER"},
    {"DxfModel.cpp", "DxfExtrusion", "*"},
    {"DxfModel.cpp", "TDxfDrawing::LayerExtents", "*"},
    {"DxfModel.cpp", "TDxfDrawing::UnicodeText", Texts},
    {"DxfModel.cpp", "TDxfDrawing::LackedCharacters", Texts},
    {"DxfBridge.cpp", "TDxfBridge::LayerNames", "LAYER"},
    {"DxfModel.cpp", "TDxfDrawing::Parse", nullptr, "reading the file, which keeps every group as it stands"},
    {"DxfModel.cpp", "TDxfDrawing::HeaderValue", nullptr, "the header's variables"},
    {"DxfModel.cpp", "TDxfDrawing::HeaderVariable", nullptr, "the header's variables"},
    {"DxfModel.cpp", "TDxfDrawing::NewHandle", nullptr, "the header's next handle"},
    {"DxfModel.cpp", "TDxfDrawing::AssignIds", nullptr, "handles, to number entities without one"},
    {"DxfModel.cpp", "ExtendedDataStart", nullptr, "extended data, which stands after the groups read"},
    {"DxfModel.cpp", "TDxfRecord::Tags", nullptr, "the program's own tags on what it writes"},
    {"DxfModel.cpp", "TDxfRecord::SetTag", nullptr, "the program's own tags on what it writes"},
    {"DxfPaths.cpp", "TGroupCursor", nullptr, "the groups its callers name, in turn"},
    {"DxfModel.cpp", "TDxfRecord::Type", nullptr, "a record's own type"},
    {"DxfModel.cpp", "TDxfRecord::Id", nullptr, "a record's own handle"},
    {"DxfModel.cpp", "TDxfRecord::HasId", nullptr, "a record's own handle"},
    {"DxfModel.cpp", "CopyTableEntry", nullptr, "a table entry copied to make one of the program's own"},
    {"DxfModel.cpp", "TDxfDrawing::AddLayer", nullptr, "the layer table the program adds to"},
    {"DxfModel.cpp", "TDxfDrawing::AddTable", nullptr, "the tables the program adds to"},
    {"DxfModel.cpp", "TDxfDrawing::RegisterApplication", nullptr, "the application table the program adds to"},
    {"DxfModel.cpp", "TDxfDrawing::ModelSpaceOwner", nullptr, "the block record the program's entities name"},
    {"DxfModel.cpp", "TDxfDrawing::ReplaceEntity", nullptr, "the handle of an entity the program writes again"},
    {"DxfBridge.cpp", "TDxfBridge::SetLayerState", nullptr, "a layer's state, which the link sets"},
};

// One read found in a source: the code (a point's y and z read as its x, an extrusion's as 210)
// and, for a flag tested, the bit.
struct TRead {
  int Code;
  int Bit;  // 0: the group's value
  std::string Text;
};

int PointCode(int code) {
  if ((code >= 20 && code <= 28) || (code >= 30 && code <= 37)) return 10 + code % 10;  // 38 is an elevation
  if (code == 220 || code == 230) return 210;
  return code;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  static const std::regex number(R"(\b\d+\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stoi(it->str()));
  return numbers;
}

// The first argument of the call whose "(" stands at open.
std::string FirstArgument(const std::string& line, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if ((line[i] == ')' && depth-- == 0) || (line[i] == ',' && depth == 0)) return line.substr(open + 1, i - open - 1);
  }
  return line.substr(open + 1);
}

// The reads of each function of the source: a group asked for by its code (Get, GetDouble,
// GetInt, Has, Find; a cursor's Take, Next, Point; ColdValue), a code compared with a group's,
// a switch over codes, and a flag tested on a group's whole number. A function starts at a line
// that starts in the first column.
std::map<std::string, std::vector<TRead>> ReadsOf(const std::string& fileName) {
  std::ifstream in(fileName);
  EXPECT_TRUE(in.is_open()) << fileName;
  static const std::regex start(R"(^(?:(?:class|struct)\s+(\w+)|.*?([A-Za-z_~][\w:~]*)\s*\())");
  static const std::regex call(R"(\b(?:Get|GetDouble|GetInt|Has|Find|Take|Next|Point|ColdValue)\()");
  static const std::regex compare(R"(\b[Cc]ode(?:\([^()]*\))?\s*==\s*(\d+))");
  static const std::regex flag(R"(\bGetInt\((\d+)[^)]*\)\s*&\s*(\([\d\s|]+\)|\d+))");
  static const std::regex switchOnCode(R"(\bswitch\s*\(\s*[\w.]*[Cc]ode\b)");
  static const std::regex label(R"(\bcase\s+(\d+)\s*:)");
  std::map<std::string, std::vector<TRead>> reads;
  std::string function, line;
  bool codeSwitch = false;
  while (std::getline(in, line)) {
    if (const auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    const bool outside = line.empty() || line[0] == ' ' || line[0] == '}' || line[0] == '#' ||
                         line.rfind("namespace", 0) == 0 || line.rfind("using", 0) == 0;
    std::smatch match;
    if (!outside && std::regex_search(line, match, start)) {
      function = match[1].matched ? match[1].str() : match[2].str();
      codeSwitch = false;
    }
    codeSwitch = codeSwitch || std::regex_search(line, switchOnCode);
    std::vector<TRead>& found = reads[function];
    for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it)
      for (const int code : Numbers(FirstArgument(line, static_cast<std::size_t>(it->position() + it->length() - 1))))
        found.push_back({PointCode(code), 0, it->str() + "..."});
    for (auto it = std::sregex_iterator(line.begin(), line.end(), compare); it != std::sregex_iterator(); ++it)
      found.push_back({PointCode(std::stoi((*it)[1])), 0, it->str()});
    for (auto it = std::sregex_iterator(line.begin(), line.end(), flag); it != std::sregex_iterator(); ++it)
      for (const int bit : Numbers((*it)[2]))
        found.push_back({std::stoi((*it)[1]), bit, it->str()});
    if (codeSwitch)
      for (auto it = std::sregex_iterator(line.begin(), line.end(), label); it != std::sregex_iterator(); ++it)
        found.push_back({PointCode(std::stoi((*it)[1])), 0, it->str()});
    if (found.empty()) reads.erase(function);
  }
  return reads;
}

std::set<std::string> KindsOf(const char* kinds) {
  std::set<std::string> set;
  std::stringstream list(kinds);
  for (std::string kind; std::getline(list, kind, ',');) set.insert(kind);
  return set;
}

bool Listed(const TRead& read, const std::set<std::string>& kinds) {
  for (const TDxfReadCode& code : DxfReadCodes()) {
    if (code.Code != read.Code) continue;
    if (kinds.count("*") == 0 && kinds.count(code.Kind) == 0 && std::string(code.Kind) != "*") continue;
    if (read.Bit == 0 || ((code.Match == TDxfReadMatch::Set || code.Match == TDxfReadMatch::Clear) && code.Bit == read.Bit))
      return true;
  }
  return false;
}

TEST(DxfReads, EveryCodeTheReadersTakeAndEveryFlagTheyTestIsListedForAKindTheyRead) {
  const std::string folder = std::string(PLUVEXIS_FIXTURES) + "/../../src/exchange/";
  std::set<std::string> files;
  for (const TReader& reader : Readers) files.insert(reader.File);
  for (const char* file : {"DxfGeometry.cpp", "DxfPaths.cpp", "DxfBlocks.cpp", "DxfLabels.cpp", "DxfAreas.cpp",
                           "DxfAreaNotes.cpp", "DxfModel.cpp", "DxfBridge.cpp"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(files.count(file), 1u) << "no function of the file is said to read groups";
    const auto reads = ReadsOf(folder + file);
    for (const auto& [function, found] : reads) {
      const TReader* reader = nullptr;
      for (const TReader& known : Readers)
        if (known.File == std::string(file) && known.Function == function) reader = &known;
      if (reader == nullptr) {
        ADD_FAILURE() << function << " reads groups (" << found.front().Text
                      << "): name the kinds it reads, or why it reads no entity's ground";
        continue;
      }
      if (reader->Kinds == nullptr) continue;
      for (const TRead& read : found)
        EXPECT_TRUE(Listed(read, KindsOf(reader->Kinds)))
            << function << " reads " << read.Code << (read.Bit != 0 ? " for its flag " + std::to_string(read.Bit) : "")
            << " (" << read.Text << ") of " << reader->Kinds << ", which DxfReadCodes does not list";
    }
    // Every function named still reads groups, so that the table follows the readers.
    for (const TReader& known : Readers) {
      if (known.File == std::string(file)) {
        EXPECT_EQ(reads.count(known.Function), 1u) << known.Function << " reads no group any more";
      }
    }
  }
}

}  // namespace
