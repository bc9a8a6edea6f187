// Reading, editing and writing DXF files as group codes; untouched groups keep their bytes.
#include "exchange/DxfModel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "exchange/DxfCodePages.h"
#include "platform/Exception.h"
#include "platform/TextCodec.h"
#include "project/Sutils.h"

namespace {

std::string_view TrimmedView(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }


std::string Refused(const std::string& sourceName, const std::string& what) {
  return "Unable to read " + sourceName + ":\r" + what +
         " cannot be read. Please save the drawing as DXF (ASCII) in your CAD program.";
}

// A number as from_chars reads it, with the leading "+" some writers put before codes and values.
template <typename T>
std::from_chars_result ParseNumber(std::string_view text, T& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  return std::from_chars(first, last, value);
}

constexpr const char* Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Codes whose values are real numbers: points, distances, scales, angles, extrusions.
bool IsRealCode(int code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
         (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// Codes whose values are whole numbers: flags, counts, colours, booleans.
bool IsIntegerCode(int code) {
  return (code >= 60 && code <= 99) || (code >= 170 && code <= 179) || (code >= 270 && code <= 299) ||
         (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
         (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071);
}

// Why the value of a number group is no number ("" when it is one). A real number reads whole
// ("200,5", "200.0.5", "0x1p7" and "" do not) and is finite ("nan", "1e999"); one below the
// range is a zero. A whole number reads whole as one, or as a real number without a fraction.
std::string NumberFault(int code, std::string_view text) {
  const char* end = text.data() + text.size();
  if (IsIntegerCode(code)) {
    long long whole = 0;
    if (!text.empty() && ParseNumber(text, whole).ptr == end) return {};
  }
  double value = 0;
  const auto result = ParseNumber(text, value);
  if (text.empty() || result.ptr != end) return IsIntegerCode(code) ? "is not a whole number" : "is not a number";
  if (result.ec == std::errc::result_out_of_range) {
    const auto exponent = text.find_first_of("eE");
    if (exponent == std::string::npos || exponent + 1 >= text.size() || text[exponent + 1] != '-')
      return "is not a finite number";
    return IsIntegerCode(code) ? "is not a whole number" : "";
  }
  if (!std::isfinite(value)) return "is not a finite number";
  if (IsIntegerCode(code) && value != std::trunc(value)) return "is not a whole number";
  return {};
}

// Bytes a message cannot show (a byte-order mark, control characters) written as <hex>.
std::string VisibleText(const std::string& text) {
  std::string visible;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      visible += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      visible += hex;
    }
  }
  return visible;
}

// "LWPOLYLINE 2F on layer SUBCATS", as far as the record was read.
std::string DescribeEntity(const TDxfRecord& record) {
  std::string text = record.Type();
  if (record.Has(5)) text += " " + record.Get(5);
  if (record.Has(8)) text += " on layer " + record.Get(8);
  return text;
}

// DWG files start with their release ("AC1015"), binary DXF with its own sentinel.
void RefuseOtherFormats(const std::string& bytes, const std::string& sourceName) {
  if (bytes.rfind("AutoCAD Binary DXF", 0) == 0)
    throw Exception(Refused(sourceName, "A binary DXF file"));
  if (bytes.size() >= 6 && bytes.rfind("AC", 0) == 0 &&
      std::all_of(bytes.begin() + 2, bytes.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }))
    throw Exception(Refused(sourceName, "A DWG drawing"));
  if (bytes.find('\0') != std::string::npos)
    throw Exception(Refused(sourceName, "A file that is not ASCII DXF"));
}

unsigned long long ParseHandle(std::string_view text) {
  unsigned long long value = 0;
  const std::string_view t = TrimmedView(text);
  std::from_chars(t.data(), t.data() + t.size(), value, 16);
  return value;
}

std::string FormatHandle(unsigned long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%llX", value);
  return buffer;
}

// Writes the group's lines: as read, or its code and value in the drawing's line ends.
void WritePair(const std::function<void(std::string_view)>& put, const TDxfPair& pair,
               const std::string& lineEnd) {
  if (!pair.Raw().empty()) {
    put(pair.Raw());
    return;
  }
  char code[16];
  const int length = std::snprintf(code, sizeof code, "%3d", pair.Code);
  put(std::string_view(code, static_cast<std::size_t>(length)));
  put(lineEnd);
  put(pair.Value());
  put(lineEnd);
}

// Room for a few more groups in a record, which reading made to hold its groups alone: grown as an
// addition alone grows it (by half), every record labelled or given a handle would keep unused room.
void MakeRoom(TDxfGroups& pairs, std::size_t more) { pairs.reserve(pairs.size() + more); }

// Bytes WritePair writes for the group.
std::size_t PairSize(const TDxfPair& pair, const std::string& lineEnd) {
  if (!pair.Raw().empty()) return pair.Raw().size();
  return std::max<std::size_t>(3, std::to_string(pair.Code).size()) + 2 * lineEnd.size() +
         pair.Value().size();
}

bool IsEntityRecord(const TDxfRecord& record) {
  if (record.Section != "ENTITIES") return false;
  const std::string type = record.Type();
  return type != "SECTION" && type != "ENDSEC" && type != "VERTEX" && type != "SEQEND";
}

// The extended data start at the first 1001 group; other groups must stand before them.
std::size_t ExtendedDataStart(const TDxfGroups& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs.Code(i) == 1001) return i;
  return pairs.size();
}

// The range [first, last) of an application's 1000 strings, or first == 0 when it has none.
std::pair<std::size_t, std::size_t> ApplicationRange(const TDxfGroups& pairs,
                                                      const std::string& application) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs.Code(i) != 1001 || TrimmedView(pairs.Value(i)) != application) continue;
    std::size_t end = i + 1;
    while (end < pairs.size() && pairs.Code(end) != 1001) ++end;
    return {i + 1, end};
  }
  return {0, 0};
}

// Reads records standing in a file for a write, which takes them in the file's order: a block at
// a time rather than a read each.
class TColdReader {
public:
  std::string_view Bytes(const TDxfColdRecord& cold) {
    if (cold.File.get() != File || cold.Offset < Start || cold.Offset + cold.Length > Start + Block.size()) {
      Block.resize(std::max<std::size_t>(cold.Length, BlockSize));
      Block.resize(cold.File->ReadAt(cold.Offset, Block.size(), Block.data()));
      File = cold.File.get();
      Start = cold.Offset;
      if (Block.size() < cold.Length) cold.File->RefuseChanged();
    }
    const std::string_view bytes = std::string_view(Block).substr(cold.Offset - Start, cold.Length);
    if (DxfBytesHash(bytes) != cold.Hash) cold.File->RefuseChanged();
    return bytes;
  }

private:
  // Small: the block is held beside the drawing for as long as it is written.
  static constexpr std::size_t BlockSize = std::size_t{1} << 16;
  const TDxfSourceFile* File = nullptr;
  std::uint64_t Start = 0;
  std::string Block;
};

}  // namespace

// ---- Records ----

std::string TDxfRecord::Id() const {
  if (OwnId == 0) return {};
  if (OwnId == HandleId) return Get(5);
  return "#" + std::to_string(OwnId);
}

bool TDxfRecord::HasId(std::string_view id) const {
  if (OwnId == 0) return false;
  if (OwnId != HandleId) return id == Id();
  std::string_view kept;
  bool present = false;
  if (Pairs.ColdValue(5, kept, present)) return present && SameText(std::string(kept), std::string(id));
  for (std::size_t i = 0; i < Pairs.size(); ++i)
    if (Pairs.Code(i) == 5) {
      const std::string_view handle = TrimmedView(Pairs.Value(i));
      return handle.size() == id.size() &&
             std::equal(handle.begin(), handle.end(), id.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
             });
    }
  return false;
}

namespace {

thread_local std::uint64_t TypeReads = 0;

}  // namespace

std::uint64_t DxfRecordTypeReads() { return TypeReads; }

std::string TDxfRecord::Type() const {
  ++TypeReads;
  std::string_view kept;
  bool present = false;
  if (Pairs.ColdValue(0, kept, present)) return std::string(kept);
  return Pairs.empty() ? std::string() : Trimmed(Pairs.Value(0));
}

std::string TDxfRecord::Get(int code) const {
  std::string_view kept;
  bool present = false;
  if (Pairs.ColdValue(code, kept, present)) return std::string(kept);
  const std::size_t at = Pairs.Find(code);
  return at < Pairs.size() ? Trimmed(Pairs.Value(at)) : std::string();
}

bool TDxfRecord::Has(int code) const {
  std::string_view kept;
  bool present = false;
  if (Pairs.ColdValue(code, kept, present)) return present;
  return Pairs.Find(code) < Pairs.size();
}

double DxfReal(std::string_view text, double fallback) {
  text = TrimmedView(text);
  double value = 0;
  const auto result = ParseNumber(text, value);
  return result.ec == std::errc() && !text.empty() ? value : fallback;
}

double TDxfRecord::GetDouble(int code, double fallback) const {
  const std::size_t at = Pairs.Find(code);
  return at < Pairs.size() ? DxfReal(Pairs.Value(at), fallback) : fallback;
}

int TDxfRecord::GetInt(int code, int fallback) const {
  const std::string text = Get(code);
  int value = 0;
  const auto result = ParseNumber(text, value);
  return result.ec == std::errc() && text.size() > 0 ? value : fallback;
}

void TDxfRecord::Set(int code, const std::string& value) {
  ValidArea = false;
  if (const std::size_t at = Pairs.Find(code); at < Pairs.size()) {
    if (Pairs.Value(at) != value) Pairs.SetValue(at, value);
    return;
  }
  MakeRoom(Pairs, 1);
  Pairs.insert(ExtendedDataStart(Pairs), code, value);
}

void TDxfRecord::SetDouble(int code, double value) { Set(code, DxfNumber(value)); }

void TDxfRecord::SetInt(int code, int value) { Set(code, std::to_string(value)); }

bool TDxfRecord::Changed() const {
  if (Pairs.Cold()) return false;
  for (std::size_t i = 0; i < Pairs.size(); ++i)
    if (Pairs[i].Raw().empty()) return true;
  return false;
}

std::vector<std::string> TDxfRecord::Tags(const std::string& application) const {
  std::vector<std::string> tags;
  // Every entity is looked at for the tags this program keeps: one read without them stays in
  // the file.
  if (const TDxfColdRecord* cold = Pairs.ColdRecord(); cold != nullptr && !cold->OwnTags &&
                                                      application == DxfTagApplication)
    return tags;
  const auto [first, last] = ApplicationRange(Pairs, application);
  for (std::size_t i = first; i < last; ++i)
    if (Pairs.Code(i) == 1000) tags.emplace_back(Pairs.Value(i));
  return tags;
}

std::string TDxfRecord::Tag(const std::string& application, const std::string& key) const {
  for (const std::string& tag : Tags(application)) {
    const auto equals = tag.find('=');
    if (equals != std::string::npos && SameText(Trimmed(tag.substr(0, equals)), key))
      return tag.substr(equals + 1);
  }
  return {};
}

void TDxfRecord::SetTag(const std::string& application, const std::string& key,
                        const std::string& value) {
  const std::string text = key + "=" + value;
  auto [first, last] = ApplicationRange(Pairs, application);
  if (first == 0) {
    // An application's data mostly hold more than one tag: room for the next spares a copy of
    // the groups then.
    MakeRoom(Pairs, 3);
    Pairs.emplace_back(1001, application);
    Pairs.emplace_back(1000, text);
    return;
  }
  for (std::size_t i = first; i < last; ++i) {
    const std::string_view value = Pairs.Value(i);
    const auto equals = value.find('=');
    if (Pairs.Code(i) == 1000 && equals != std::string_view::npos &&
        SameText(Trimmed(value.substr(0, equals)), key)) {
      Pairs.SetValue(i, text);
      return;
    }
  }
  MakeRoom(Pairs, 1);
  Pairs.insert(last, 1000, text);
}

const std::string* TDxfSection::Known() {
  // The sections of every release, and "" for records outside one.
  static const std::string names[KnownCount] = {"",       "HEADER",  "CLASSES",  "TABLES",        "BLOCKS",
                                      "ENTITIES", "OBJECTS", "ACDSDATA", "THUMBNAILIMAGE"};
  return names;
}

TDxfSection::TDxfSection(std::string_view name) {
  const std::string* known = Known();
  for (std::size_t i = 0; i < KnownCount; ++i)
    if (known[i] == name) {
      Text = &known[i];
      return;
    }
  Text = new std::string(name);
}

TDxfSection& TDxfSection::operator=(const TDxfSection& other) {
  if (this != &other) {
    TDxfSection copy(other);
    std::swap(Text, copy.Text);
  }
  return *this;
}

TDxfSection::~TDxfSection() {
  if (Own()) delete Text;
}

std::unique_ptr<TDxfRecord> NewDxfRecord(const std::string& section, std::vector<TDxfPair> pairs) {
  auto record = std::make_unique<TDxfRecord>();
  record->Section = section;
  if (pairs.empty()) return record;
  record->Pairs.Assign(pairs);
  return record;
}

void TDxfRecordGroups::Reserve(std::size_t groups, std::size_t valueBytes) {
  Groups.reserve(groups);
  Values.reserve(valueBytes);
}

void TDxfRecordGroups::Add(int code, std::string_view value) {
  Groups.emplace_back(static_cast<std::int16_t>(code), static_cast<std::uint32_t>(value.size()));
  Values += value;
}

std::unique_ptr<TDxfRecord> TDxfRecordGroups::Record(const std::string& section) const {
  std::vector<TDxfPair> pairs;
  pairs.reserve(Groups.size());
  std::size_t at = 0;
  for (const auto& [code, length] : Groups) {
    pairs.push_back(TDxfPair::View(code, std::string_view(Values).substr(at, length)));
    at += length;
  }
  return NewDxfRecord(section, std::move(pairs));
}

std::string DxfNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Readers of old releases expect a decimal point in a real group.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

TDxfRecord DxfExtrusion(const TDxfRecord& entity) {
  TDxfRecord axes;
  const TDxfGroups& pairs = entity.Pairs;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs.Code(i) == 210 || pairs.Code(i) == 220 || pairs.Code(i) == 230)
      axes.Pairs.emplace_back(pairs.Code(i), pairs.Value(i));
  return axes;
}

TDxfAxes DxfOwnAxes(const TDxfRecord& entity) {
  TDxfAxes axes;
  const double nx = entity.GetDouble(210, 0), ny = entity.GetDouble(220, 0), nz = entity.GetDouble(230, 1);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0 || (nx == 0 && ny == 0 && nz > 0)) return axes;
  const double n[3] = {nx / length, ny / length, nz / length};
  // The arbitrary-axis rule: the entity's x axis is world Y (near the poles) or world Z crossed
  // with its extrusion, its y axis the extrusion crossed with its x axis.
  double ax[3];
  if (std::abs(n[0]) < 1.0 / 64 && std::abs(n[1]) < 1.0 / 64)
    ax[0] = n[2], ax[1] = 0, ax[2] = -n[0];  // (0,1,0) x n
  else
    ax[0] = -n[1], ax[1] = n[0], ax[2] = 0;  // (0,0,1) x n
  const double axLength = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  for (int k = 0; k < 3; ++k) axes.X[k] = ax[k] / axLength, axes.Z[k] = n[k];
  axes.Y[0] = n[1] * axes.X[2] - n[2] * axes.X[1];
  axes.Y[1] = n[2] * axes.X[0] - n[0] * axes.X[2];
  axes.Y[2] = n[0] * axes.X[1] - n[1] * axes.X[0];
  return axes;
}

void TDxfAxes::ToGround(double& x, double& y, double z) const {
  const double ox = x, oy = y;
  x = ox * X[0] + oy * Y[0] + z * Z[0];
  y = ox * X[1] + oy * Y[1] + z * Z[1];
}

bool DxfInOwnPlane(const TDxfRecord& entity) {
  const std::string type = entity.Type();
  // A 3D polyline and the meshes write world points.
  if (type == "POLYLINE") return (entity.GetInt(70) & (8 | 16 | 64)) == 0;
  static const char* const own[] = {"LWPOLYLINE", "CIRCLE", "ARC",    "SOLID",  "TRACE",
                                    "TEXT",       "ATTRIB", "ATTDEF", "INSERT", "HATCH"};
  return std::any_of(std::begin(own), std::end(own), [&](const char* kind) { return type == kind; });
}

double DxfElevation(const TDxfRecord& entity) { return entity.GetDouble(entity.Type() == "LWPOLYLINE" ? 38 : 30); }

// ---- Reading ----

std::uint64_t TDxfDrawing::NextRevision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

TDxfDrawing TDxfDrawing::Parse(std::string read, const std::string& sourceName) {
  return Parse(std::move(read), sourceName, nullptr);
}

TDxfDrawing TDxfDrawing::Parse(std::string read, const std::string& sourceName,
                               const std::shared_ptr<TDxfSourceFile>& file) {
  RefuseOtherFormats(read, sourceName);
  TDxfDrawing drawing;
  // The groups as read stand in these bytes, which the drawing keeps.
  drawing.Bytes = std::make_shared<const std::string>(std::move(read));
  const std::string& bytes = *drawing.Bytes;
  // Lines end where the file's first line ends: at LF with the CRs before it (CR LF, and CR CR LF
  // from a CR LF file converted once more), or at each CR in a file of CRs alone.
  const auto firstEnd = bytes.find('\n');
  const char lineEndChar = firstEnd != std::string::npos || bytes.find('\r') == std::string::npos ? '\n' : '\r';
  if (firstEnd != std::string::npos) {
    std::size_t begin = firstEnd;
    while (begin > 0 && bytes[begin - 1] == '\r') --begin;
    drawing.LineEnd = bytes.substr(begin, firstEnd + 1 - begin);
  } else {
    drawing.LineEnd = std::string(1, lineEndChar);
  }
  std::size_t position = 0;
  if (bytes.rfind(Utf8ByteOrderMark, 0) == 0) {
    drawing.Leader = Utf8ByteOrderMark;
    position = drawing.Leader.size();
  }
  int lineNumber = 0;
  // One line without its end; false at the end of the bytes.
  auto nextLine = [&](std::string_view& line) {
    if (position >= bytes.size()) return false;
    auto end = bytes.find(lineEndChar, position);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    line = std::string_view(bytes).substr(position, end - position);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position = next;
    ++lineNumber;
    return true;
  };
  auto fail = [&](const std::string& what) {
    throw Exception("Unable to read " + sourceName + ":\rLine " + std::to_string(lineNumber) +
                    ": " + what);
  };
  std::string section;
  // From a SECTION record to its ENDSEC: a file that ends while one is open was cut short.
  bool sectionOpen = false;
  int recordLine = 0;
  // The line of the last group read, and whether the end-of-file record was met.
  int lastGroupLine = 0;
  bool ended = false;
  std::string_view codeLine, valueLine;
  // The record being read: its groups are gathered here, then it is made with them after it.
  bool inRecord = false;
  std::string_view recordType;
  std::string recordSection;
  std::vector<TDxfGroups::TEntry> entries;
  std::size_t recordStart = 0, recordEnd = 0;
  // Of a record left standing in the file: the first value of the codes it keeps.
  std::string_view firstHandle, firstLayer, firstSpace;
  bool hasHandle = false, hasLayer = false, hasSpace = false, ownTags = false;
  auto coldRecord = [&] {
    const std::string_view recordBytes = std::string_view(bytes).substr(recordStart, recordEnd - recordStart);
    TDxfColdRecord cold;
    cold.File = file;
    cold.Offset = recordStart;
    cold.Length = static_cast<std::uint32_t>(recordBytes.size());
    cold.Hash = DxfBytesHash(recordBytes);
    cold.Type = file->Intern(recordType);
    cold.OwnTags = ownTags;
    if (hasLayer) cold.Layer = file->Intern(firstLayer);
    if (hasSpace) cold.Space = file->Intern(firstSpace);
    if (!hasHandle) {
      cold.HandleLength = TDxfColdRecord::NoHandle;
    } else if (firstHandle.size() > sizeof cold.Handle) {
      cold.HandleLength = TDxfColdRecord::LongHandle;
    } else {
      std::copy(firstHandle.begin(), firstHandle.end(), cold.Handle);
      cold.HandleLength = static_cast<std::uint8_t>(firstHandle.size());
    }
    std::unique_ptr<TDxfRecord> record(new (TDxfRecord::TRoom{TDxfGroups::ColdSize()}) TDxfRecord());
    record->Pairs.MakeCold(record.get() + 1, entries.size(), lineEndChar == '\r', std::move(cold));
    record->Section = recordSection;
    drawing.Records.push_back(std::move(record));
    entries.clear();
  };
  auto closeRecord = [&] {
    if (!inRecord) return;
    inRecord = false;
    // What the import reads is a few records of many: the others stay in the file.
    if (file != nullptr) return coldRecord();
    const bool wide = std::any_of(entries.begin(), entries.end(),
                                  [](const TDxfGroups::TEntry& e) { return !TDxfGroups::FitsNarrow(e); });
    // A long record's entries have a block of their own, let go if groups are added to it (the
    // record's own memory would keep them); a small record's are in its own memory, which spares
    // the heap's due for a block of their own.
    const std::size_t room = TDxfGroups::BlockSize(entries.size(), wide);
    const bool inside = room <= 4096;
    static_assert(sizeof(TDxfRecord) % alignof(TDxfGroups::TBlock) == 0);
    std::unique_ptr<TDxfRecord> record(inside ? new (TDxfRecord::TRoom{room}) TDxfRecord() : new TDxfRecord());
    TDxfGroups& groups = record->Pairs;
    groups.Data = TDxfGroups::NewBlock(entries.size(), wide, inside ? record.get() + 1 : nullptr);
    groups.Data->Bytes = bytes.data() + recordStart;
    if (lineEndChar == '\r') groups.Data->Room |= TDxfGroups::TBlock::CrLinesFlag;
    for (std::size_t i = 0; i < entries.size(); ++i) groups.SetEntry(i, entries[i]);
    groups.Data->Count = static_cast<std::uint32_t>(entries.size());
    record->Section = recordSection;
    drawing.Records.push_back(std::move(record));
    entries.clear();
  };
  while (true) {
    const std::size_t start = position;
    if (!nextLine(codeLine)) break;
    const std::string_view codeText = TrimmedView(codeLine);
    if (codeText.empty() && bytes.find_first_not_of(" \t\r\n", start) == std::string::npos) {
      drawing.Trailer = bytes.substr(start);
      break;
    }
    int code = 0;
    const auto parsed = ParseNumber(codeText, code);
    if (parsed.ec != std::errc() || parsed.ptr != codeText.data() + codeText.size())
      fail("a group code was expected, not \"" + VisibleText(std::string(codeLine.substr(0, 40))) + "\"");
    if (!nextLine(valueLine)) fail("the file ends inside a group");
    lastGroupLine = lineNumber;
    const auto valueOffset = static_cast<std::size_t>(valueLine.data() - (bytes.data() + start));
    if (!TDxfGroups::CanRead(code, valueOffset, position - start - valueOffset - valueLine.size()))
      fail("the group of code \"" + VisibleText(std::string(codeText.substr(0, 40))) +
           "\" cannot be read: its code is out of range or its lines end in more than three "
           "line-end characters");
    if (code == 0) {
      const std::string_view type = TrimmedView(valueLine);
      closeRecord();
      inRecord = true;
      hasHandle = hasLayer = hasSpace = ownTags = false;
      recordSection = section;
      if (type == "ENDSEC") section.clear();
      if (type == "SECTION" || type == "ENDSEC") sectionOpen = type == "SECTION";
      recordType = type;
      recordStart = start;
      recordLine = lineNumber - 1;
    }
    // A group's lines are found by their offset in the record's bytes, of 32 bits.
    if (inRecord &&
        (position - recordStart > UINT32_MAX || entries.size() == TDxfGroups::TBlock::CapacityMask))
      fail("the " + VisibleText(std::string(recordType.substr(0, 40))) + " record is too large to be read");
    const TDxfGroups::TEntry entry{static_cast<std::uint32_t>(start - recordStart),
                                   static_cast<std::int16_t>(code), false};
    if (code == 0) {
      entries.push_back(entry);
      recordEnd = position;
      if (recordType == "EOF") {
        ended = true;
        drawing.Trailer = bytes.substr(position);
        break;
      }
      continue;
    }
    if (!inRecord) {
      // Comments may stand before the first record; they are kept as they stand.
      if (code != DxfCommentCode) fail("the file does not start with a group of code 0");
      drawing.Leader = bytes.substr(0, position);
      continue;
    }
    const auto comment = [](const TDxfGroups::TEntry& e) { return e.Code == DxfCommentCode; };
    if (code == 2 && recordType == "SECTION" && std::all_of(entries.begin() + 1, entries.end(), comment)) {
      section = Trimmed(valueLine);
      recordSection = section;
    }
    if (section == "ENTITIES" && (IsRealCode(code) || IsIntegerCode(code)))
      if (const std::string fault = NumberFault(code, TrimmedView(valueLine)); !fault.empty()) {
        closeRecord();
        fail("the number \"" + VisibleText(Trimmed(valueLine).substr(0, 40)) + "\" of group " +
             std::to_string(code) + " of " + DescribeEntity(*drawing.Records.back()) + " " + fault);
      }
    std::string_view* first = code == 5 ? &firstHandle : code == 8 ? &firstLayer : code == 67 ? &firstSpace : nullptr;
    bool* has = code == 5 ? &hasHandle : code == 8 ? &hasLayer : code == 67 ? &hasSpace : nullptr;
    ownTags = ownTags || (code == 1001 && TrimmedView(valueLine) == DxfTagApplication);
    if (has != nullptr && !*has) {
      *has = true;
      *first = TrimmedView(valueLine);
    }
    entries.push_back(entry);
    recordEnd = position;
  }
  closeRecord();
  if (drawing.Records.empty()) fail("the file holds no drawing");
  // Its last entity would otherwise be read as whole with what groups it kept, and the drawing
  // saved back without what was lost. A missing EOF alone, every section ended, loses nothing.
  if (sectionOpen) {
    const TDxfRecord& last = *drawing.Records.back();
    const bool inHead = last.Type() == "SECTION";
    fail("the file ends at line " + std::to_string(lineNumber) + " inside " +
         (section.empty() ? std::string("a section") : "its " + VisibleText(section.substr(0, 40)) + " section") +
         (inHead ? "" : ", inside " + VisibleText(DescribeEntity(last).substr(0, 120)) + " (from line " +
                            std::to_string(recordLine) + ")") +
         ", before " + (inHead ? "" : "that record and ") +
         "the section end (ENDSEC): the drawing was cut short. Save it in full again, then import it.");
  }
  // Read all the same, but said: a copy cut short just after a section's end looks whole, and
  // what followed (the entities, when the cut fell after the tables) is missing without a trace.
  if (!ended) drawing.MissingEofAtLine = lastGroupLine;
  drawing.AssignIds();
  drawing.Utf8Text = drawing.HeaderValue("$ACADVER", 1) >= "AC1021";
  drawing.CodePage = Trim(drawing.HeaderValue("$DWGCODEPAGE", 3));
  return drawing;
}

void TDxfDrawing::AssignIds() {
  unsigned long long highest = ParseHandle(HeaderValue("$HANDSEED", 5));
  if (highest > 0) --highest;
  for (const auto& record : Records) {
    const std::string handle = record->Get(record->Type() == "DIMSTYLE" ? 105 : 5);
    highest = std::max(highest, ParseHandle(handle));
    if (!IsEntityRecord(*record)) continue;
    if (!handle.empty()) {
      UsesHandles = true;
      record->OwnId = TDxfRecord::HandleId;
    } else {
      record->OwnId = TakeOwnId();
    }
  }
  NextHandle = highest + 1;
}

// ---- Writing ----

std::string TDxfDrawing::Text() const {
  // Sized first: a text grown by doubling would hold up to three times the drawing at once.
  std::size_t size = Leader.size() + Trailer.size() + LineEnd.size();
  for (const auto& record : Records) {
    const TDxfGroups& pairs = record->Pairs;
    if (const TDxfColdRecord* cold = pairs.ColdRecord()) {
      size += cold->Length;
      continue;
    }
    for (std::size_t i = 0; i < pairs.size();) {
      std::string_view raw;
      const std::size_t next = pairs.ReadRun(i, raw);
      size += next > i ? raw.size() : PairSize(pairs[i], LineEnd);
      i = std::max(next, i + 1);
    }
  }
  std::string text;
  text.reserve(size);
  Write([&text](std::string_view piece) { text += piece; });
  return text;
}

void TDxfDrawing::Write(const std::function<void(std::string_view)>& put,
                        std::vector<std::uint64_t>* coldOffsets) const {
  put(Leader);
  std::uint64_t written = Leader.size();
  bool lineOpen = false;
  const auto putTracked = [&](std::string_view piece) {
    if (piece.empty()) return;
    put(piece);
    written += piece.size();
    lineOpen = piece.back() != '\n' && piece.back() != '\r';
  };
  TColdReader file;
  for (const auto& record : Records) {
    // Groups as read go out a run at a time, as they stood; the others one by one.
    const TDxfGroups& pairs = record->Pairs;
    if (const TDxfColdRecord* cold = pairs.ColdRecord()) {
      if (lineOpen) putTracked(LineEnd);
      if (coldOffsets != nullptr) coldOffsets->push_back(written);
      putTracked(file.Bytes(*cold));
      continue;
    }
    for (std::size_t i = 0; i < pairs.size();) {
      // The last line of a file cut short has no end: it gets one before anything follows it.
      if (lineOpen) putTracked(LineEnd);
      std::string_view raw;
      const std::size_t next = pairs.ReadRun(i, raw);
      if (next > i) {
        putTracked(raw);
        i = next;
      } else {
        WritePair(putTracked, pairs[i], LineEnd);
        ++i;
      }
    }
  }
  put(Trailer);
}

// ---- Header ----

TDxfRecord* TDxfDrawing::HeaderVariable(const std::string& name) const {
  for (const auto& record : Records)
    if (record->Section == "HEADER" && record->Type() == "SECTION") {
      const TDxfGroups& pairs = record->Pairs;
      for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs.Code(i) == 9 && TrimmedView(pairs.Value(i)) == name) return record.get();
    }
  return nullptr;
}

std::string TDxfDrawing::HeaderValue(const std::string& name, int code) const {
  const TDxfRecord* header = HeaderVariable(name);
  if (header == nullptr) return {};
  const TDxfGroups& pairs = header->Pairs;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs.Code(i) != 9 || TrimmedView(pairs.Value(i)) != name) continue;
    for (std::size_t j = i + 1; j < pairs.size() && pairs.Code(j) != 9; ++j)
      if (code == 0 || pairs.Code(j) == code) return Trimmed(pairs.Value(j));
  }
  return {};
}

bool TDxfDrawing::IsR12() const {
  const std::string version = HeaderValue("$ACADVER", 1);
  return version.empty() || version <= "AC1009";
}

std::string TDxfDrawing::NewHandle() {
  const std::string handle = FormatHandle(NextHandle++);
  if (TDxfRecord* header = HeaderVariable("$HANDSEED")) {
    TDxfGroups& pairs = header->Pairs;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
      if (pairs.Code(i) == 9 && TrimmedView(pairs.Value(i)) == "$HANDSEED" && pairs.Code(i + 1) == 5)
        pairs.SetValue(i + 1, FormatHandle(NextHandle));
  }
  return handle;
}

// ---- Entities ----

int TDxfDrawing::IndexOf(const TDxfRecord* record) const {
  // Records are found again and again while none is added or removed before them (the vertices
  // of every polyline of a layer): the walk renumbers them all, once.
  if (record != nullptr && record->Position < Records.size() &&
      Records[record->Position].get() == record)
    return static_cast<int>(record->Position);
  int found = -1;
  for (std::size_t i = 0; i < Records.size(); ++i) {
    Records[i]->Position = static_cast<std::uint32_t>(i);
    if (Records[i].get() == record) found = static_cast<int>(i);
  }
  return found;
}

int TDxfDrawing::SectionEnd(const std::string& section) const {
  for (std::size_t i = 0; i < Records.size(); ++i)
    if (Records[i]->Section == section && Records[i]->Type() == "ENDSEC") return static_cast<int>(i);
  return -1;
}

int TDxfDrawing::EntitiesEnd() const {
  if (EntitiesEndHint < Records.size() && Records[EntitiesEndHint]->Section == "ENTITIES" &&
      Records[EntitiesEndHint]->Type() == "ENDSEC")
    return static_cast<int>(EntitiesEndHint);
  const int end = SectionEnd("ENTITIES");
  if (end >= 0) EntitiesEndHint = static_cast<std::size_t>(end);
  return end;
}

std::uint32_t TDxfDrawing::TakeOwnId() {
  if (NextOwnId >= TDxfRecord::HandleId) throw Exception("The drawing holds too many entities.");
  return static_cast<std::uint32_t>(NextOwnId++);
}

TDxfRecord* TDxfDrawing::FindEntity(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const auto& record : Records)
    if (IsEntityRecord(*record) && record->HasId(id)) return record.get();
  return nullptr;
}

std::vector<TDxfRecord*> TDxfDrawing::Entities() const {
  std::vector<TDxfRecord*> entities;
  for (const auto& record : Records)
    if (IsEntityRecord(*record) && record->GetInt(67, 0) == 0) entities.push_back(record.get());
  return entities;
}

std::vector<TDxfRecord*> TDxfDrawing::EntitiesOn(const std::string& layer) const {
  std::vector<TDxfRecord*> entities;
  const std::string key = DxfNameKey(layer);
  for (TDxfRecord* entity : Entities())
    if (LayerKey(entity->Layer()) == key) entities.push_back(entity);
  return entities;
}

std::vector<TDxfRecord*> TDxfDrawing::Attributes(const TDxfRecord& insert) const {
  std::vector<TDxfRecord*> attributes;
  const int index = IndexOf(&insert);
  if (index < 0 || insert.Type() != "INSERT") return attributes;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < Records.size() && Records[i]->Type() == "ATTRIB"; ++i)
    attributes.push_back(Records[i].get());
  return attributes;
}

std::vector<TDxfRecord*> TDxfDrawing::Vertices(const TDxfRecord& polyline) const {
  std::vector<TDxfRecord*> vertices;
  const int index = IndexOf(&polyline);
  if (index < 0 || polyline.Type() != "POLYLINE") return vertices;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < Records.size(); ++i) {
    const std::string type = Records[i]->Type();
    if (type != "VERTEX") break;
    vertices.push_back(Records[i].get());
  }
  return vertices;
}

void TDxfDrawing::DeleteEntity(const TDxfRecord* entity) {
  Revise();
  const int index = IndexOf(entity);
  if (index < 0) return;
  auto last = Records.begin() + index + 1;
  if (entity->Type() == "POLYLINE") {
    while (last != Records.end() && (*last)->Type() == "VERTEX") ++last;
    if (last != Records.end() && (*last)->Type() == "SEQEND") ++last;
  }
  Records.erase(Records.begin() + index, last);
}

void TDxfDrawing::DeleteEntities(const std::vector<const TDxfRecord*>& entities) {
  Revise();
  if (entities.empty()) return;
  const std::unordered_set<const TDxfRecord*> doomed(entities.begin(), entities.end());
  std::vector<std::unique_ptr<TDxfRecord>> kept;
  kept.reserve(Records.size());
  bool inPolyline = false;  // among the vertices of a POLYLINE removed
  for (auto& record : Records) {
    if (doomed.count(record.get()) != 0) {
      inPolyline = record->Type() == "POLYLINE";
      continue;
    }
    if (inPolyline) {
      const std::string type = record->Type();
      if (type == "VERTEX") continue;
      inPolyline = false;
      if (type == "SEQEND") continue;
    }
    kept.push_back(std::move(record));
  }
  Records = std::move(kept);
}

TDxfRecord* TDxfDrawing::AppendEntity(std::vector<std::unique_ptr<TDxfRecord>> records) {
  Revise();
  int end = EntitiesEnd();
  const bool open = end < 0 && !Records.empty() && Records.back()->Section == "ENTITIES";
  if (open) {
    // A file cut short inside its entities: they go after its last record.
    end = static_cast<int>(Records.size());
  } else if (end < 0) {
    // A drawing without an entities section gets one before its end.
    end = static_cast<int>(Records.size());
    if (!Records.empty() && Records.back()->Type() == "EOF") --end;
    Records.insert(Records.begin() + end,
                   NewDxfRecord("ENTITIES", {{0, "SECTION"}, {2, "ENTITIES"}}));
    Records.insert(Records.begin() + end + 1, NewDxfRecord("ENTITIES", {{0, "ENDSEC"}}));
    ++end;
  }
  TDxfRecord* first = records.front().get();
  for (auto& record : records) {
    record->Section = "ENTITIES";
    if (UsesHandles || !IsR12()) {
      // The handle follows the type at once, as readers expect.
      MakeRoom(record->Pairs, 1);
      record->Pairs.insert(1, 5, NewHandle());
      record->OwnId = TDxfRecord::HandleId;
    } else {
      record->OwnId = TakeOwnId();
    }
    Records.insert(Records.begin() + end++, std::move(record));
  }
  EntitiesEndHint = static_cast<std::size_t>(end);
  if (!UsesHandles && !IsR12()) UsesHandles = true;
  return first;
}

TDxfRecord* TDxfDrawing::ReplaceEntity(const TDxfRecord* entity, std::unique_ptr<TDxfRecord> record) {
  Revise();
  const int index = IndexOf(entity);
  if (index < 0) return nullptr;
  record->Section = "ENTITIES";
  if (entity->OwnId == TDxfRecord::HandleId) {
    // The handle follows the type at once, as readers expect.
    MakeRoom(record->Pairs, 1);
    record->Pairs.insert(1, 5, entity->Get(5));
  }
  record->OwnId = entity->OwnId;
  auto last = Records.begin() + index + 1;
  if (entity->Type() == "POLYLINE") {
    while (last != Records.end() && (*last)->Type() == "VERTEX") ++last;
    if (last != Records.end() && (*last)->Type() == "SEQEND") ++last;
  }
  TDxfRecord* made = record.get();
  Records.erase(Records.begin() + index + 1, last);
  Records[static_cast<std::size_t>(index)] = std::move(record);
  made->Position = static_cast<std::uint32_t>(index);
  return made;
}

std::string TDxfDrawing::ModelSpaceOwner() const {
  for (const auto& record : Records)
    if (record->Type() == "BLOCK_RECORD" && SameText(record->Get(2), "*Model_Space"))
      return record->Get(5);
  return {};
}

bool TDxfDrawing::LayerExtents(const std::string& layer, double extents[4]) const {
  bool any = false;
  // Points of an entity's own plane at its elevation; world points are seen from above as they stand.
  auto take = [&](const TDxfAxes& axes, double x, double y, double z) {
    axes.ToGround(x, y, z);
    if (!any) {
      extents[0] = extents[2] = x;
      extents[1] = extents[3] = y;
      any = true;
    }
    extents[0] = std::min(extents[0], x), extents[1] = std::min(extents[1], y);
    extents[2] = std::max(extents[2], x), extents[3] = std::max(extents[3], y);
  };
  for (const TDxfRecord* entity : EntitiesOn(layer)) {
    const std::string type = entity->Type();
    const bool own = DxfInOwnPlane(*entity);
    const TDxfAxes axes = own ? DxfOwnAxes(DxfExtrusion(*entity)) : TDxfAxes{};
    const double z = own ? DxfElevation(*entity) : 0;
    if (type == "POLYLINE") {
      for (const TDxfRecord* vertex : Vertices(*entity))
        take(axes, vertex->GetDouble(10), vertex->GetDouble(20), z);
    } else if (type == "CIRCLE" || type == "ARC") {
      // The box about the circle in its own plane holds it seen from above too.
      const double x = entity->GetDouble(10), y = entity->GetDouble(20), r = entity->GetDouble(40);
      for (const double dx : {-r, r})
        for (const double dy : {-r, r}) take(axes, x + dx, y + dy, z);
    } else {
      // Every point group of the entity: an LWPOLYLINE's vertices, a LINE's ends, a TEXT's point.
      const TDxfGroups& pairs = entity->Pairs;
      for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        if ((pairs.Code(i) == 10 || pairs.Code(i) == 11) && pairs.Code(i + 1) == pairs.Code(i) + 10) {
          double x = 0, y = 0;
          const std::string_view xs = TrimmedView(pairs.Value(i)), ys = TrimmedView(pairs.Value(i + 1));
          std::from_chars(xs.data(), xs.data() + xs.size(), x);
          std::from_chars(ys.data(), ys.data() + ys.size(), y);
          if (type == "LINE" || pairs.Code(i) == 10) take(axes, x, y, z);
        }
    }
  }
  return any;
}

// ---- Layers and applications ----

std::vector<TDxfRecord*> TDxfDrawing::Layers() const {
  ++LayerPassCount;
  std::vector<TDxfRecord*> layers;
  for (const auto& record : Records)
    if (record->Section == "TABLES" && record->Type() == "LAYER") layers.push_back(record.get());
  return layers;
}

TDxfRecord* TDxfDrawing::FindLayer(const std::string& name) const { return FindLayerOfKey(DxfNameKey(name)); }

TDxfRecord* TDxfDrawing::FindLayerOfKey(const std::string& key) const {
  for (TDxfRecord* layer : Layers())
    if (LayerKey(layer->Get(2)) == key) return layer;
  return nullptr;
}

std::unordered_map<std::string, const TDxfRecord*> TDxfDrawing::LayersByKey() const {
  std::unordered_map<std::string, const TDxfRecord*> layers;
  // The first of a key, as FindLayerOfKey finds it.
  for (const TDxfRecord* layer : Layers()) layers.emplace(LayerKey(layer->Get(2)), layer);
  return layers;
}

std::string TDxfDrawing::WrittenLayer(const std::string& name) const {
  if (const TDxfRecord* layer = FindLayer(name)) return layer->Get(2);
  const std::string page = UpperCase(CodePage);
  if (Utf8Text) return Cp1252ToUtf8(name);
  if (page.empty() || page == "ANSI_1252") return name;
  std::string written;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x80) {
      written += c;
      continue;
    }
    const std::string utf8 = Cp1252ToUtf8(std::string_view(&c, 1));
    char32_t code = static_cast<unsigned char>(utf8[0]) & (0x7F >> utf8.size());
    for (std::size_t k = 1; k < utf8.size(); ++k) code = (code << 6) | (utf8[k] & 0x3F);
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(code));
    written += escape;
  }
  return written;
}

namespace {

// A table entry copied from another of its table, without the other's dictionary, reactors and
// extended data, which belong to that entry alone.
std::unique_ptr<TDxfRecord> CopyTableEntry(const TDxfRecord& model) {
  auto copy = NewDxfRecord(model.Section, {});
  bool inGroup = false;
  for (const TDxfPair pair : model.Pairs) {
    if (pair.Code >= 1000) break;
    if (pair.Code == DxfCommentCode) continue;  // the model's comments stay with it
    if (pair.Code == 102) {
      inGroup = TrimmedView(pair.Value()) != "}";
      continue;
    }
    if (inGroup || pair.Code == 360) continue;
    copy->Pairs.emplace_back(pair.Code, pair.Value());
  }
  return copy;
}

}  // namespace

void TDxfDrawing::AddTable(const std::string& name, std::vector<TDxfPair> entry) {
  const bool r12 = IsR12();
  auto record = [&](std::vector<TDxfPair> pairs, const char* subclass) {
    if (UsesHandles) pairs.insert(pairs.begin() + 1, TDxfPair{5, NewHandle()});
    if (!r12 && subclass != nullptr) {
      // Table entries of R2000 and later name their classes after the handle.
      const auto at = pairs.begin() + (UsesHandles ? 2 : 1);
      if (std::string(subclass) == "AcDbSymbolTable")
        pairs.insert(at, TDxfPair{100, subclass});
      else
        pairs.insert(at, {TDxfPair{100, "AcDbSymbolTableRecord"}, TDxfPair{100, subclass}});
    }
    return NewDxfRecord("TABLES", std::move(pairs));
  };
  const char* subclass = name == "LAYER"   ? "AcDbLayerTableRecord"
                         : name == "LTYPE" ? "AcDbLinetypeTableRecord"
                                           : "AcDbRegAppTableRecord";
  // A table that stands empty takes the entry before its end.
  for (std::size_t i = 0; i < Records.size(); ++i) {
    if (Records[i]->Section != "TABLES" || Records[i]->Type() != "TABLE" || Records[i]->Get(2) != name)
      continue;
    std::size_t end = i + 1;
    while (end < Records.size() && Records[end]->Type() != "ENDTAB" && Records[end]->Type() != "ENDSEC")
      ++end;
    Records.insert(Records.begin() + static_cast<std::ptrdiff_t>(end), record(std::move(entry), subclass));
    return;
  }
  int end = SectionEnd("TABLES");
  if (end < 0) {
    // The tables section goes before the blocks and entities, as readers expect it there.
    end = static_cast<int>(Records.size());
    for (std::size_t i = 0; i < Records.size(); ++i) {
      const std::string& section = Records[i]->Section;
      const bool later = Records[i]->Type() == "SECTION" &&
                         (section == "BLOCKS" || section == "ENTITIES" || section == "OBJECTS");
      if (later || Records[i]->Type() == "EOF") {
        end = static_cast<int>(i);
        break;
      }
    }
    Records.insert(Records.begin() + end, NewDxfRecord("TABLES", {{0, "SECTION"}, {2, "TABLES"}}));
    Records.insert(Records.begin() + end + 1, NewDxfRecord("TABLES", {{0, "ENDSEC"}}));
    ++end;
  }
  std::vector<std::unique_ptr<TDxfRecord>> table;
  table.push_back(record({{0, "TABLE"}, {2, name}, {70, "1"}}, "AcDbSymbolTable"));
  table.push_back(record(std::move(entry), subclass));
  table.push_back(NewDxfRecord("TABLES", {{0, "ENDTAB"}}));
  for (auto& made : table) Records.insert(Records.begin() + end++, std::move(made));
}

void TDxfDrawing::AddMissingTables() {
  auto hasEntry = [&](const char* type) {
    return std::any_of(Records.begin(), Records.end(), [&](const auto& record) {
      return record->Section == "TABLES" && record->Type() == type;
    });
  };
  if (!hasEntry("LTYPE"))
    AddTable("LTYPE", {{0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid line"},
                       {72, "65"}, {73, "0"}, {40, "0.0"}});
  if (!hasEntry("LAYER"))
    AddTable("LAYER", {{0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
  if (!hasEntry("APPID")) AddTable("APPID", {{0, "APPID"}, {2, "ACAD"}, {70, "0"}});
}

TDxfRecord* TDxfDrawing::AddLayer(const std::string& name, int colour) {
  // Simple exporters write the entities alone; the layers made here need a table to stand in.
  if (Layers().empty()) AddMissingTables();
  const std::vector<TDxfRecord*> layers = Layers();
  TDxfRecord* model = FindLayer("0");
  if (model == nullptr) model = layers.front();
  auto layer = CopyTableEntry(*model);
  layer->Set(2, WrittenLayer(name));
  layer->SetInt(70, 0);
  layer->SetInt(62, colour);
  if (layer->Has(5)) layer->Set(5, NewHandle());
  TDxfRecord* made = layer.get();
  Records.insert(Records.begin() + IndexOf(layers.back()) + 1, std::move(layer));
  return made;
}

void TDxfDrawing::DeleteLayer(const TDxfRecord* layer) {
  const int index = IndexOf(layer);
  if (index >= 0) Records.erase(Records.begin() + index);
}

void TDxfDrawing::RegisterApplication(const std::string& name) {
  std::vector<TDxfRecord*> applications;
  for (const auto& record : Records)
    if (record->Section == "TABLES" && record->Type() == "APPID") {
      if (SameText(record->Get(2), name)) return;
      applications.push_back(record.get());
    }
  if (applications.empty()) {
    // A drawing of entities alone has no tables for its extended data to name, and readers of such
    // files take it as it stands; one with tables names every application in its application
    // table, which readers that hold to it refuse the file without.
    if (SectionEnd("TABLES") < 0) return;
    AddTable("APPID", {{0, "APPID"}, {2, "ACAD"}, {70, "0"}});
    if (SameText(name, "ACAD")) return;
    return RegisterApplication(name);
  }
  auto application = CopyTableEntry(*applications.front());
  application->Set(2, name);
  application->SetInt(70, 0);
  if (application->Has(5)) application->Set(5, NewHandle());
  Records.insert(Records.begin() + IndexOf(applications.back()) + 1, std::move(application));
}

// ---- Texts ----

namespace {

// A character in the drawing's text: UTF-8 from R2007 on, Windows-1252 (the program's own text)
// before; "?" where that has no form for it.
void AppendCharacter(std::string& text, char32_t code, bool utf8) {
  if (utf8 || code < 0x80) return AppendUtf8(text, code);
  std::string encoded;
  AppendUtf8(encoded, code);
  text += Utf8ToCp1252(encoded);
}

// The "%%" codes of texts, read without regard to case: degree, plus-minus and diameter signs,
// a percent sign; the toggles of underline, overline and strike-through (0) read as nothing.
// Others stand as written.
struct TPercentCode {
  char Code;
  char32_t Character;
};
const TPercentCode PercentCodes[] = {{'d', 0xB0}, {'p', 0xB1}, {'c', 0xD8}, {'%', '%'},
                                     {'u', 0},    {'o', 0},    {'k', 0}};

std::string ReadPercentCodes(const std::string& text, bool utf8) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TPercentCode* found = nullptr;
    if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size())
      for (const TPercentCode& code : PercentCodes)
        if (code.Code == std::tolower(static_cast<unsigned char>(text[i + 2]))) found = &code;
    if (found == nullptr) {
      plain += text[i];
      continue;
    }
    if (found->Character != 0) AppendCharacter(plain, found->Character, utf8);
    i += 2;
  }
  return plain;
}

// Whether text holds "\U+XXXX" (four hexadecimal digits) at the backslash at, with its code point.
bool UnicodeEscapeAt(const std::string& text, std::size_t at, unsigned& codePoint) {
  if (at + 7 > text.size() || text[at] != '\\' || text[at + 1] != 'U' || text[at + 2] != '+')
    return false;
  const char* digits = text.data() + at + 3;
  return std::from_chars(digits, digits + 4, codePoint, 16).ptr == digits + 4;
}

// A one-line text's (TEXT, ATTRIB) "\U+XXXX" escapes as their characters: drawing programs write
// a character the drawing's code page lacks so in every text, not in MTEXT alone.
std::string ReadUnicodeEscapes(const std::string& text, bool utf8) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned codePoint = 0;
    if (UnicodeEscapeAt(text, i, codePoint)) {
      AppendCharacter(plain, codePoint, utf8);
      i += 6;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// An MTEXT's text without its formatting: groups in braces are opened, codes with a value up to
// ";" (alignment, colour, font, height, tracking, width, obliquing, paragraph) dropped, toggles
// dropped, line and paragraph breaks read as blanks, a stack "\S1^2;" as "1/2", "\U+00B2" as its
// character, and escaped "\\", "\{", "\}" as themselves.
std::string StripMTextFormatting(const std::string& text, bool utf8) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 == text.size()) {
      plain += c;
      continue;
    }
    const char code = text[++i];
    auto valueEnd = [&] {
      const auto end = text.find(';', i + 1);
      return end == std::string::npos ? text.size() : end;
    };
    switch (code) {
      case '\\': case '{': case '}': plain += code; break;
      case 'P': case 'X': case 'N': plain += '\n'; break;  // a paragraph, line or column break
      case '~': plain += ' '; break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T': case 'W':
      case 'p':
        i = valueEnd();
        break;
      case 'S': {
        const std::size_t end = valueEnd();
        for (char s : text.substr(i + 1, end - i - 1)) plain += s == '^' || s == '#' ? '/' : s;
        i = end;
        break;
      }
      case 'U': {
        unsigned codePoint = 0;
        if (UnicodeEscapeAt(text, i - 1, codePoint)) {
          AppendCharacter(plain, codePoint, utf8);
          i += 5;
        } else {
          plain += "\\U";
        }
        break;
      }
      default:
        plain += '\\';
        plain += code;
        break;
    }
  }
  return plain;
}

}  // namespace

std::string TDxfDrawing::PlainText(const TDxfRecord& text) const {
  std::string plain = PlainParagraphsText(text);
  std::replace(plain.begin(), plain.end(), '\n', ' ');
  return plain;
}

std::vector<std::string> TDxfDrawing::PlainParagraphs(const TDxfRecord& text) const {
  std::vector<std::string> paragraphs{""};
  for (const char c : PlainParagraphsText(text))
    if (c == '\n')
      paragraphs.emplace_back();
    else
      paragraphs.back() += c;
  return paragraphs;
}

std::string TDxfDrawing::PlainParagraphsText(const TDxfRecord& text) const {
  const std::string unicode = UnicodeText(text);
  return Utf8Text ? unicode : Utf8ToCp1252(unicode);
}

std::string TDxfDrawing::UnicodeText(const TDxfRecord& text, bool* read) const {
  std::string written;
  if (text.Type() != "MTEXT") {
    written = text.Get(1);
  } else {
    // Long texts come in chunks of code 3 before the last one of code 1.
    for (const TDxfPair& pair : text.Pairs)
      if (pair.Code == 3) written += pair.Value();
    for (const TDxfPair& pair : text.Pairs)
      if (pair.Code == 1) {
        written += pair.Value();
        break;
      }
  }
  // Read into Unicode before the codes are, so that a character written as "\U+0141" and one
  // written as its byte read alike.
  const std::string unicode = BytesToUnicode(written, read);
  if (text.Type() != "MTEXT") return ReadPercentCodes(ReadUnicodeEscapes(unicode, true), true);
  return ReadPercentCodes(StripMTextFormatting(unicode, true), true);
}

std::string TDxfDrawing::UnicodeName(std::string_view written) const {
  return Trim(ReadUnicodeEscapes(BytesToUnicode(Trim(std::string(written)), nullptr), true));
}

// Before R2007 the bytes are the code page's; from R2007 on UTF-8, but a program that still
// writes the code page's bytes there leaves sequences no UTF-8 has, which can only mean its
// letters. A code page the import does not read leaves Windows-1252's, said by read.
std::string TDxfDrawing::BytesToUnicode(std::string_view written, bool* read) const {
  if (read != nullptr) *read = true;
  if (Utf8Text && DxfWellFormedUtf8(written)) return std::string(written);
  std::string unicode;
  if (DxfCodePageToUtf8(CodePage, written, unicode)) return unicode;
  if (read != nullptr) *read = false;
  return Cp1252ToUtf8(written);
}

std::string TDxfDrawing::LayerKey(std::string_view written) const {
  // Most names are plain ASCII: their key is their lower case, with nothing to read.
  if (std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; }))
    return LowerCase(Trim(std::string(written)));
  return DxfLowerCaseUtf8(UnicodeName(written));
}

std::string TDxfDrawing::LayerName(std::string_view written) const { return Utf8ToCp1252(UnicodeName(written)); }

std::vector<std::string> TDxfDrawing::UnreadLayerNames() const {
  std::vector<std::string> names;
  for (const TDxfRecord* layer : Layers()) {
    const std::string& written = layer->Get(2);
    bool read = true;
    BytesToUnicode(written, &read);
    if (!read && std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      names.push_back(LayerName(written));
  }
  return names;
}

std::string TDxfDrawing::LackedCharacters(const TDxfRecord& text) const {
  bool read = true;
  const std::string unicode = UnicodeText(text, &read);
  if (!read) {
    const std::string& written = text.Get(1);
    const bool high = std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) ||
                      std::any_of(text.Pairs.begin(), text.Pairs.end(), [](const TDxfPair& pair) {
                        const std::string value(pair.Value());
                        return pair.Code == 3 && std::any_of(value.begin(), value.end(),
                                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
                      });
    return high ? "characters of code page " + CodePage + " ($DWGCODEPAGE), which the import does not read" : "";
  }
  return DxfLackedCharacters(unicode);
}
