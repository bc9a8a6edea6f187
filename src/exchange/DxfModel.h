// A drawing exchange (DXF) file held as its group codes, so that a drawing can be edited without
// losing anything this program does not understand: every record that is not changed is written
// back byte for byte, and numbers keep their full double precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One group: its code and its value text (without the line end). A group read from a file is a
// view of the file's bytes, its two lines as read, which are written back as they stand; a group
// changed or made new holds its value alone. Records keep their groups in a smaller form
// (TDxfGroups) and hand them out as views of this kind.
class TDxfPair {
  const char* Text = "";        // the lines as read, or the value
  std::uint32_t Length = 0;     // of the lines as read, or of the value
  // As read: where the value starts in the lines (bits 0-11) and the line-end bytes after it
  // (bits 12-13). Otherwise NotRead, with Owned when Text is the group's own.
  std::uint16_t Layout = NotRead;
  static constexpr std::uint16_t NotRead = 0x8000, Owned = 0x4000;

public:
  std::int16_t Code = 0;

  TDxfPair() = default;
  // A new group, with a copy of the value.
  TDxfPair(int code, std::string_view value);
  // A group as read (TDxfGroups::CanRead): its lines, in bytes that outlive it, and where its
  // value stands in them.
  static TDxfPair Read(int code, std::string_view raw, std::size_t valueOffset, std::size_t valueLength);
  // A group whose value stands in bytes that outlive it.
  static TDxfPair View(int code, std::string_view value);
  TDxfPair(const TDxfPair& other);
  TDxfPair(TDxfPair&& other) noexcept;
  TDxfPair& operator=(const TDxfPair& other);
  TDxfPair& operator=(TDxfPair&& other) noexcept;
  ~TDxfPair();

  std::string_view Value() const {
    if (Layout & NotRead) return {Text, Length};
    const std::uint32_t start = Layout & 0xFFF, end = Length - ((Layout >> 12) & 3);
    return {Text + start, end - start};
  }
  // The group's two lines as read; empty once changed or when new.
  std::string_view Raw() const { return Layout & NotRead ? std::string_view() : std::string_view(Text, Length); }
  // Sets the value; the lines as read are dropped, so that the group is written anew.
  void SetValue(std::string_view value);

private:
  friend class TDxfGroups;
  bool Owns() const { return (Layout & Owned) != 0; }
  void Release();
};

// The name of the section a record stands in. A drawing holds hundreds of thousands of records in
// a handful of sections: the names every release writes are shared, one copy each, and only an
// unknown name is the record's own.
class TDxfSection {
public:
  TDxfSection() = default;
  TDxfSection(std::string_view name);
  TDxfSection(const std::string& name) : TDxfSection(std::string_view(name)) {}
  TDxfSection(const char* name) : TDxfSection(std::string_view(name)) {}
  TDxfSection(const TDxfSection& other) : TDxfSection(other.Name()) {}
  TDxfSection& operator=(const TDxfSection& other);
  ~TDxfSection();

  const std::string& Name() const { return *Text; }
  operator const std::string&() const { return *Text; }
  bool operator==(std::string_view name) const { return *Text == name; }

private:
  const std::string* Text = &Known()[0];  // one of Known(), or an unknown name of the record's own
  bool Own() const {
    const std::less<const std::string*> before;
    return before(Text, Known()) || !before(Text, Known() + KnownCount);
  }
  static constexpr std::size_t KnownCount = 9;
  static const std::string* Known();  // KnownCount names, "" first
};

// The file a drawing was read from, kept open while records stand in it unread: such a record is
// read again from it when first needed, and its bytes checked against those read at first.
class TDxfSourceFile {
public:
  using TNames = std::unordered_set<std::string>;
  // Takes the open descriptor, closed with the last record that stands in the file.
  TDxfSourceFile(int descriptor, std::string fileName, std::shared_ptr<TNames> names);
  ~TDxfSourceFile();
  TDxfSourceFile(const TDxfSourceFile&) = delete;
  TDxfSourceFile& operator=(const TDxfSourceFile&) = delete;
  const std::string& Name() const { return FileName; }
  // Up to length bytes from the offset into `into`; the count read (short at the file's end).
  // Raises Exception naming the file when it cannot be read.
  std::size_t ReadAt(std::uint64_t offset, std::size_t length, char* into) const;
  // One shared copy of a type or layer name: records standing in the file keep a pointer to it.
  const std::string* Intern(std::string_view name);
  const std::shared_ptr<TNames>& Names() const { return NameTable; }
  // Raises Exception naming the file: it no longer holds the bytes read.
  [[noreturn]] void RefuseChanged() const;

private:
  int Descriptor;
  std::string FileName;
  std::shared_ptr<TNames> NameTable;
};

// What a record read from a file keeps while it stands there unread: where it stands and a hash of
// its bytes, and the few values a drawing reads of every record (type, layer, handle, space).
struct TDxfColdRecord {
  std::shared_ptr<TDxfSourceFile> File;
  std::uint64_t Offset = 0;
  std::uint64_t Hash = 0;
  std::uint32_t Length = 0;
  const std::string* Type = nullptr;   // trimmed, interned in the file's names
  const std::string* Layer = nullptr;  // first code 8, trimmed; null when none
  const std::string* Space = nullptr;  // first code 67, trimmed; null when none
  char Handle[16] = {};                // first code 5, trimmed
  std::uint8_t HandleLength = NoHandle;
  bool OwnTags = false;  // extended data of DxfTagApplication
  static constexpr std::uint8_t NoHandle = 0xFE, LongHandle = 0xFF;  // none; too long to keep
};

// The hash kept of a record's bytes (64-bit FNV-1a).
std::uint64_t DxfBytesHash(std::string_view bytes);

// How many times this thread has read a record's type (TDxfRecord::Type): a walk over a drawing
// reads each record's once, so that the work of an operation can be held to a few walks (not one
// a record for each record) by a count rather than a time.
std::uint64_t DxfRecordTypeReads();

// The groups of one record, kept small: a drawing holds millions of them. A group read is an
// entry of where its lines start in the record's bytes and its code, its value being the line
// after its code line; an entry takes 4 bytes in a record under 64 KiB, 8 in a larger one. A
// group changed or made new keeps its value in the record's own store. Reading one gives a
// TDxfPair that views the bytes, valid while the record stands unchanged. A record read from a file
// stands there at first (cold): its groups are read from the file at their first use.
class TDxfRecord;
class TDxfGroups {
public:
  class const_iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TDxfPair;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TDxfPair;
    const_iterator(const TDxfGroups* groups, std::size_t index) : Groups(groups), Index(index) {}
    TDxfPair operator*() const { return (*Groups)[Index]; }
    const_iterator& operator++() { ++Index; return *this; }
    bool operator==(const const_iterator& other) const { return Index == other.Index; }
    bool operator!=(const const_iterator& other) const { return Index != other.Index; }

  private:
    const TDxfGroups* Groups;
    std::size_t Index;
  };

  TDxfGroups() = default;
  TDxfGroups(const TDxfGroups& other);
  TDxfGroups(TDxfGroups&& other);  // copies entries in the other record's own memory
  TDxfGroups& operator=(const TDxfGroups& other);
  TDxfGroups& operator=(TDxfGroups&& other);
  ~TDxfGroups();

  std::size_t size() const { return Data == nullptr ? 0 : Data->Count; }
  // Whether the groups still stand in the file alone.
  bool Cold() const { return Data != nullptr && Data->Cold(); }
  // The groups standing in the file: the first value of code 0, 5, 8 or 67 as reading kept it,
  // and whether there is one; false when not kept, or not cold.
  bool ColdValue(int code, std::string_view& value, bool& present) const;
  // Of groups standing in the file, where they stand (null otherwise).
  const TDxfColdRecord* ColdRecord() const {
    return Cold() ? reinterpret_cast<const TDxfColdRecord*>(Data + 1) : nullptr;
  }
  // Reads groups standing in the file into memory; raises Exception naming the file when the file
  // no longer holds the bytes read.
  void Warm() const {
    if (Cold()) Load();
  }
  bool empty() const { return size() == 0; }
  // The group, as a view of the record's bytes (const: a group is changed by SetValue).
  const TDxfPair operator[](std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  int Code(std::size_t index) const {
    Warm();
    return Data->Wide() ? Wide()[index].Code : static_cast<std::int16_t>(Narrow()[index].CodeOwn) >> 1;
  }
  std::string_view Value(std::size_t index) const;
  // Index of the first group of the code from the index on; size() when there is none.
  std::size_t Find(int code, std::size_t from = 0) const;
  // The groups from the index on that stand as read, up to the first changed or made: their lines
  // at once, and the index after them (the index itself when that group is not as read).
  std::size_t ReadRun(std::size_t from, std::string_view& raw) const;

  // A group's value copied into the record's own store; the group is written anew.
  void push_back(const TDxfPair& pair) { insert(size(), pair.Code, pair.Value()); }
  void emplace_back(int code, std::string_view value) { insert(size(), code, value); }
  void insert(std::size_t at, const TDxfPair& pair) { insert(at, pair.Code, pair.Value()); }
  void insert(std::size_t at, int code, std::string_view value);
  void SetValue(std::size_t index, std::string_view value);
  void reserve(std::size_t groups);

  // Whether a group of these lines can be held as read: a code of 16 bits, a code line of at
  // most 4,095 bytes and up to three line-end bytes after the value.
  static bool CanRead(int code, std::size_t valueOffset, std::size_t lineEndLength);

private:
  friend class TDxfDrawing;
  friend std::unique_ptr<TDxfRecord> NewDxfRecord(const std::string&, std::vector<TDxfPair>);
  // A group: where its lines start in the record's bytes, or where its value stands in Own.
  struct TEntry {
    std::uint32_t Offset;
    std::int16_t Code;
    bool InOwn;
  };
  struct TNarrow {
    std::uint16_t Offset;
    std::uint16_t CodeOwn;  // the code (15 bits) and, in bit 0, whether the value is in Own
  };
  struct TWide {
    std::uint32_t Offset;
    std::int16_t Code;
    std::uint16_t InOwn;
  };
  // The entries and what they are read against, in one block: of the record's own memory for a
  // record read (Inline), else of their own.
  struct TBlock {
    // The record's bytes as read, in the drawing's text or after the entries (Carries), which end
    // with a NUL and hold none before it (null for a record made here or one still cold).
    const char* Bytes;
    std::uint32_t Count;
    std::uint32_t Room;  // the capacity, and the flags
    static constexpr std::uint32_t WideFlag = 1u << 31, CrLinesFlag = 1u << 30, InlineFlag = 1u << 29,
                                   ColdFlag = 1u << 28, CarriesFlag = 1u << 27,
                                   CapacityMask = CarriesFlag - 1;
    bool Wide() const { return (Room & WideFlag) != 0; }  // entries of 8 bytes
    bool CrLines() const { return (Room & CrLinesFlag) != 0; }  // lines end at CR alone
    bool Inline() const { return (Room & InlineFlag) != 0; }
    std::uint32_t Capacity() const { return Room & CapacityMask; }
    // A TDxfColdRecord follows in place of entries; Count is the groups' count.
    bool Cold() const { return (Room & ColdFlag) != 0; }
    // The record's bytes follow the entries, a copy of its own.
    bool Carries() const { return (Room & CarriesFlag) != 0; }
  };
  const TNarrow* Narrow() const { return reinterpret_cast<const TNarrow*>(Data + 1); }
  const TWide* Wide() const { return reinterpret_cast<const TWide*>(Data + 1); }
  static bool FitsNarrow(const TEntry& entry);
  TEntry Entry(std::size_t index) const;
  void SetEntry(std::size_t index, const TEntry& entry);
  // A block of its own, or in the memory given (a record's, of BlockSize); with a copy of the
  // bytes carried (NUL-ended) after the entries, which it then reads against, or without carried
  // bytes room for carriedLength of them (and the NUL) to be filled.
  static TBlock* NewBlock(std::size_t capacity, bool wide, void* memory = nullptr,
                          const char* carried = nullptr, std::size_t carriedLength = 0);
  static std::size_t BlockSize(std::size_t capacity, bool wide);
  // Memory of a record read from a file for its groups standing there.
  static constexpr std::size_t ColdSize() { return sizeof(TBlock) + sizeof(TDxfColdRecord); }
  void MakeCold(void* memory, std::size_t groups, bool crLines, TDxfColdRecord cold);
  void ReleaseData();
  void Load() const;
  void Grow(std::size_t groups, bool wide);
  // Puts the entry at the index, moving those after it on; widens the entries when it needs to.
  void Place(std::size_t at, const TEntry& entry);
  // Values changed or made: each its length (32 bits) and its bytes, after the store's used and
  // allocated sizes (32 bits each).
  static char* NewOwn(std::size_t capacity);
  // The groups of a record made here, in blocks of their size, with room for one more (a handle).
  void Assign(const std::vector<TDxfPair>& pairs);
  std::uint32_t StoreValue(std::string_view value);
  std::size_t OwnUsed() const;
  std::string_view ReadValue(std::size_t index, std::size_t& rawLength, std::size_t& valueOffset) const;
  mutable TBlock* Data = nullptr;  // loaded in place when first read (Warm)
  char* Own = nullptr;
};

// One object of the file: a group with code 0 (its type) and every group up to the next code 0.
class TDxfRecord {
public:
  TDxfGroups Pairs;
  TDxfSection Section;  // the section it stands in: "HEADER", "TABLES", "ENTITIES", ... ("" outside)
  // Where its drawing last found it among the records: a hint that spares a walk of the records.
  mutable std::uint32_t Position = 0;
  // Its outline was found a valid area (or made as one): the check, costly on a long outline, is
  // not done again until a group is set. (Nothing edits the vertices of an R12 polyline.)
  mutable bool ValidArea = false;

  // An entity's handle as written (code 5), or for an entity without one a number of our own
  // ("#12"); "" for other records.
  std::string Id() const;
  // Whether Id() is the id, without regard to case.
  bool HasId(std::string_view id) const;

  // The type ("LWPOLYLINE", "LAYER", "SECTION", ...).
  std::string Type() const;
  // The first value of the code, trimmed; "" when the record has none.
  std::string Get(int code) const;
  // The first value of the code read as a number; fallback when missing or not a number.
  double GetDouble(int code, double fallback = 0) const;
  int GetInt(int code, int fallback = 0) const;
  bool Has(int code) const;
  // Sets the first value of the code, adding the group at the end when missing (before the
  // extended data, which must stay last). Marks the record changed.
  void Set(int code, const std::string& value);
  void SetDouble(int code, double value);
  void SetInt(int code, int value);
  // The layer (code 8).
  std::string Layer() const { return Get(8); }
  // Whether any group was changed or added since reading.
  bool Changed() const;

  // Extended data of one application (code 1001 name, then its 1000 strings): the "Key=Value"
  // tags this program keeps on the areas it makes or labels.
  std::string Tag(const std::string& application, const std::string& key) const;
  void SetTag(const std::string& application, const std::string& key, const std::string& value);
  std::vector<std::string> Tags(const std::string& application) const;

  // A record made alone (the form below is the reader's).
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* memory) { ::operator delete(memory); }

private:
  friend class TDxfDrawing;
  // A record read is made with room for its groups' entries after it, in one block of memory.
  struct TRoom {
    std::size_t Bytes;
  };
  static void* operator new(std::size_t size, TRoom room) { return ::operator new(size + room.Bytes); }
  static void operator delete(void* memory, TRoom) { ::operator delete(memory); }
  // 0: no id; HandleId: the handle group; else the number of our own.
  static constexpr std::uint32_t HandleId = UINT32_MAX;
  std::uint32_t OwnId = 0;
};

// A whole DXF file. Reading accepts ASCII DXF of every release (R12 and R2000 and later) as
// writers write it: comments (code 999) anywhere, a UTF-8 byte-order mark, line ends of CR LF,
// LF, CR alone or CR CR LF, codes written "+10". It refuses binary DXF and DWG files with a
// message that names the file.
class TDxfDrawing {
public:
  // Raises Exception naming the file for a file that cannot be read, is not ASCII DXF, or is
  // cut short (it ends inside a section: before its ENDSEC; a missing EOF alone is read), or is
  // malformed (an odd group, a code that is not a number or is out of range, an entity's number
  // that is no number, such as "abc", "", "200,5" or "0x1p7", or not finite, such as "nan" or
  // "1e999", or a flag or count that is no whole number, which names the entity), with the line.
  // A drawing read from a file keeps only the records it reads in memory: the others stay in the
  // file, kept open, and are read again from it when needed (raising Exception naming the file
  // when it no longer holds them as read). `seen` is handed the file's bytes as read.
  static TDxfDrawing Read(const std::string& fileName,
                          const std::function<void(std::string_view)>& seen = {});
  // A drawing of the bytes given, all kept in memory.
  static TDxfDrawing Parse(std::string bytes, const std::string& sourceName);

  // The file's bytes: unchanged records as read, changed and new ones written out in the file's
  // own line ends.
  std::string Text() const;
  // The same bytes handed to put a piece at a time, in order, so that a drawing can be written or
  // compared without its whole text in memory.
  // With coldOffsets, notes where each record standing in the file lands in what is written.
  void Write(const std::function<void(std::string_view)>& put,
             std::vector<std::uint64_t>* coldOffsets = nullptr) const;
  // Once the bytes written with coldOffsets stand in the file, its records standing in a file
  // stand in that one. When the file cannot be opened they stay where they stood.
  void Relocate(const std::string& fileName, const std::vector<std::uint64_t>& coldOffsets);

  std::vector<std::unique_ptr<TDxfRecord>> Records;
  std::string Leader;   // what stood before the first record: a byte-order mark, comments
  std::string Trailer;  // whatever followed the end-of-file record, kept as it stands
  // Of a file read to its end without meeting its end-of-file record: the number of its last line
  // read (0 for a file that has the record, and a drawing made in memory).
  int MissingEofAtLine = 0;
  std::string LineEnd = "\r\n";
  // Tags of entities placed by block references, by the placing's id in lower case (TDxfPlaced):
  // the record of such an entity serves every placing of its block, so it cannot carry them. Kept
  // while the drawing is held, never written.
  std::unordered_map<std::string, std::vector<std::string>> PlacedTags;

  // The value of a header variable ("$ACADVER"), first group after its name of the code (0: any).
  std::string HeaderValue(const std::string& name, int code = 0) const;
  // R12 and older ($ACADVER up to "AC1009"): polylines are POLYLINE/VERTEX/SEQEND and records
  // carry no subclass markers.
  bool IsR12() const;
  bool HasHandles() const { return UsesHandles; }
  // A number that changes whenever the drawing's own members add, remove or replace entities (no
  // two drawings of the process share one): the entities found under one revision, and as many
  // records, still stand.
  std::uint64_t Revision() const { return FRevision; }

  // The record of that id (Id()) in the entities section; null when there is none.
  TDxfRecord* FindEntity(const std::string& id) const;
  // Index in Records of the record, or -1. The record must be alive (one of the drawing's, or
  // a record of its own): it keeps where it was last found.
  int IndexOf(const TDxfRecord* record) const;
  // The entities of the model, in drawing order (entities of paper space and blocks left out).
  std::vector<TDxfRecord*> Entities() const;
  // The model's entities on the layer the program names (Windows-1252), layers compared as
  // LayerKey compares them.
  std::vector<TDxfRecord*> EntitiesOn(const std::string& layer) const;
  // A block reference's ATTRIB records, up to its SEQEND.
  std::vector<TDxfRecord*> Attributes(const TDxfRecord& insert) const;
  // A polyline's VERTEX records (R12 form), up to its SEQEND.
  std::vector<TDxfRecord*> Vertices(const TDxfRecord& polyline) const;
  // Removes the entity and, for a POLYLINE, its vertices and SEQEND.
  void DeleteEntity(const TDxfRecord* entity);
  // Removes the entities as DeleteEntity does each, in one pass over the records.
  void DeleteEntities(const std::vector<const TDxfRecord*>& entities);
  // Appends records at the end of the entities section (one entity with its sub-records);
  // each gets a fresh handle when the drawing uses handles.
  TDxfRecord* AppendEntity(std::vector<std::unique_ptr<TDxfRecord>> records);
  // Puts the record (an entity without a handle) in the entity's place, with its id (its handle),
  // the entity and a POLYLINE's vertices and SEQEND removed; the record put there, or null when
  // the entity is not the drawing's.
  TDxfRecord* ReplaceEntity(const TDxfRecord* entity, std::unique_ptr<TDxfRecord> record);

  // The text of a TEXT or MTEXT entity as a reader sees it: an MTEXT's chunks (code 3) joined to
  // its code 1, its formatting codes ("\A1;", "{\fArial|b0;...}", "\P") taken out, its stacked
  // fractions and escaped characters written out; the "%%" codes of both read. Characters come
  // in the drawing's text: UTF-8 from R2007 on; before, Windows-1252, read from the drawing's code
  // page ($DWGCODEPAGE), a character Windows-1252 lacks as "?" (LackedCharacters names them).
  std::string PlainText(const TDxfRecord& text) const;
  // The characters of the entity's text (read as PlainText reads it) that Windows-1252, the text
  // the program keeps, has no form for, each once as its code point ("<U+0141>"), in the order
  // met; the whole text's bytes above 0x7F named as unread where the drawing's code page is one
  // the import does not read ("" when every character has its form).
  std::string LackedCharacters(const TDxfRecord& text) const;
  // The same text a paragraph at a time: an MTEXT's paragraph, line and column breaks part it
  // (a TEXT, an ATTRIB is one paragraph).
  std::vector<std::string> PlainParagraphs(const TDxfRecord& text) const;

  // The LAYER table's records (none in a drawing written with its entities alone).
  std::vector<TDxfRecord*> Layers() const;
  // How many times Layers has passed over the records: a caller that draws or reads thousands
  // of entities looks their layers up in a few passes, never one an entity.
  std::size_t LayerPasses() const { return LayerPassCount; }
  // A layer name as written in the drawing, as names are compared (DxfNameKey): read as the
  // drawing's texts are (UTF-8 from R2007 on, before in its code page; "\U+XXXX" as the
  // character), trimmed, its letters in lower case. A layer the program names is the drawing's
  // when DxfNameKey of the program's name is its key.
  std::string LayerKey(std::string_view written) const;
  // The name as the program holds names (Windows-1252; "?" where that has no form for a letter).
  std::string LayerName(std::string_view written) const;
  // The names of layers written in a code page the import does not read (as LayerName gives them,
  // their bytes taken as Windows-1252's): no name the program gives can be sure to find them.
  std::vector<std::string> UnreadLayerNames() const;
  const std::string& DeclaredCodePage() const { return CodePage; }
  // The layer record of the name the program holds, or of the key; null when there is none.
  TDxfRecord* FindLayer(const std::string& name) const;
  TDxfRecord* FindLayerOfKey(const std::string& key) const;
  // Every layer record by its key, in one pass over the records: for a caller that looks up the
  // layer of each of many entities, where FindLayerOfKey would pass over them all each time.
  std::unordered_map<std::string, const TDxfRecord*> LayersByKey() const;
  // The name to write on an entity of the layer the program names: the spelling of the drawing's
  // layer of that name, or the name in the drawing's text (a character its code page may lack
  // written as "\U+XXXX", as drawing programs write it).
  std::string WrittenLayer(const std::string& name) const;
  // Adds a layer, modelled on layer "0" so that the groups a release needs are there. A drawing
  // without a layer table gets the tables first.
  TDxfRecord* AddLayer(const std::string& name, int colour);
  void DeleteLayer(const TDxfRecord* layer);

  // A new handle, moving the header's $HANDSEED on.
  std::string NewHandle();
  // Registers an application name for extended data (the APPID table), once.
  void RegisterApplication(const std::string& name);
  std::string ModelSpaceOwner() const;  // handle of the model space block record, or ""

  // Extents of every vertex, point and insertion point of the entities on the layer (world
  // coordinates); false when the layer has none.
  bool LayerExtents(const std::string& layer, double extents[4]) const;

private:
  static std::uint64_t NextRevision();
  void Revise() { FRevision = NextRevision(); }
  std::uint64_t FRevision = NextRevision();
  std::shared_ptr<const std::string> Bytes = std::make_shared<const std::string>();
  mutable std::size_t LayerPassCount = 0;
  // The bytes parsed; with a file, its records stand in it rather than in the bytes.
  static TDxfDrawing Parse(std::string bytes, const std::string& sourceName,
                           const std::shared_ptr<TDxfSourceFile>& file);
  void AssignIds();
  // Adds the line-type, layer and application tables that are missing, each with the entry
  // every drawing has, in a tables section before the blocks and entities.
  void AddMissingTables();
  void AddTable(const std::string& name, std::vector<TDxfPair> entry);
  std::string PlainParagraphsText(const TDxfRecord& text) const;  // paragraphs parted by "\n"
  // The entity's text as UTF-8, its codes read; read: false where the drawing's code page is one
  // the import does not read (its bytes then taken as Windows-1252's).
  std::string UnicodeText(const TDxfRecord& text, bool* read = nullptr) const;
  // A name written in the drawing read into UTF-8, trimmed.
  std::string UnicodeName(std::string_view written) const;
  // Bytes written in the drawing as UTF-8, as UnicodeText reads them before their codes.
  std::string BytesToUnicode(std::string_view written, bool* read) const;
  int SectionEnd(const std::string& section) const;  // index of the section's ENDSEC, or -1
  int EntitiesEnd() const;  // SectionEnd("ENTITIES"), where it was last found when still there
  mutable std::size_t EntitiesEndHint = 0;
  TDxfRecord* HeaderVariable(const std::string& name) const;
  bool UsesHandles = false;
  bool Utf8Text = false;  // texts are UTF-8 (R2007 and later), else in the code page
  std::string CodePage;   // $DWGCODEPAGE as written ("" when the header names none)
  unsigned long long NextOwnId = 1;
  std::uint32_t TakeOwnId();  // the next number of our own for an entity without a handle
  unsigned long long NextHandle = 1;
};

// The axes of an entity's own coordinate system in the world's, by the arbitrary-axis rule on its
// extrusion (codes 210, 220, 230): its x axis, its y axis and the extrusion, each of length 1. A
// record without an extrusion, or with one of 0, 0, 0, has the world's.
struct TDxfAxes {
  double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  // Where the point (x, y) of its plane at the height z along the extrusion stands in the world,
  // seen from above: its world x and y.
  void ToGround(double& x, double& y, double z) const;
};
TDxfAxes DxfOwnAxes(const TDxfRecord& entity);

// Whether the entity writes its points in its own coordinate system (its extrusion's plane): a
// circle, arc, 2D polyline, solid, trace, text, attribute, block reference or hatch does; a line,
// point, ellipse, spline, 3D face, 3D polyline, mesh or MTEXT writes world coordinates.
bool DxfInOwnPlane(const TDxfRecord& entity);
// The height of such an entity's plane along its extrusion: an LWPOLYLINE's elevation (38), a
// 2D polyline's (its own 30, whatever its vertices write), a hatch's elevation point, a circle's,
// arc's, text's or block reference's first point.
double DxfElevation(const TDxfRecord& entity);

// The entity's extrusion groups (210, 220, 230) alone: reading an extrusion from it reads three
// groups, not every group of a long polyline.
TDxfRecord DxfExtrusion(const TDxfRecord& entity);

// A group's value read as a real number, blanks and a leading "+" allowed; fallback when it is none.
double DxfReal(std::string_view text, double fallback = 0);

// A number as the file writes it: shortest text that reads back to the same double.
std::string DxfNumber(double value);
// A new record of the type with the groups given.
std::unique_ptr<TDxfRecord> NewDxfRecord(const std::string& section,
                                         std::vector<TDxfPair> pairs);

// The groups of a record the program makes, gathered for NewDxfRecord: their values stand in one
// text rather than a string each, so that a polyline of many vertices costs no allocation a group
// on its way into the drawing.
class TDxfRecordGroups {
public:
  void Reserve(std::size_t groups, std::size_t valueBytes);
  void Add(int code, std::string_view value);
  // A new record of the section with these groups.
  std::unique_ptr<TDxfRecord> Record(const std::string& section) const;

private:
  std::string Values;
  std::vector<std::pair<std::int16_t, std::uint32_t>> Groups;  // each group's code and value length
};

// The code of a comment group, allowed anywhere in a file.
inline constexpr int DxfCommentCode = 999;

// The application name under which this program keeps its tags in extended data.
inline constexpr const char* DxfTagApplication = "PLUVEXIS";
