// A record's groups: each kept as a small entry into the bytes read, or its value in a store of
// the record's own once changed; handed out as views.
#include "exchange/DxfModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Exception.h"

// ---- A group ----

namespace {

// The copy has no terminating NUL, so its length must be kept beside it. At least one byte is
// allocated, so an empty value also gets a real block for Release to delete.
char* CopyText(std::string_view value) {
  char* text = new char[std::max<std::size_t>(value.size(), 1)];
  std::copy(value.begin(), value.end(), text);
  return text;
}

std::uint32_t Length32(std::size_t length) {
  if (length > UINT32_MAX) throw Exception("A group of more than 4 GB cannot be read.");
  return static_cast<std::uint32_t>(length);
}

// Refuses a code that 16 bits cannot hold instead of letting the cast turn it into another code.
std::int16_t Code16(int code) {
  if (code < INT16_MIN || code > INT16_MAX)
    throw Exception("The group code " + std::to_string(code) + " is out of range.");
  return static_cast<std::int16_t>(code);
}

}  // namespace

// Owned marks Text as this pair's own allocation, to be deleted by Release; the pair then holds
// the bare value, without a code line or line end.
TDxfPair::TDxfPair(int code, std::string_view value)
    : Text(CopyText(value)), Length(Length32(value.size())), Layout(NotRead | Owned), Code(Code16(code)) {}

// Makes a pair that borrows the raw lines, code line and line end included, so raw must outlive
// it. Layout packs where the value stands: its offset in the low 12 bits, the length of its line
// end from bit 12 on. With raw "10\r\n5.0\r\n", offset 4 and length 3, the line end is 9 - 4 - 3 =
// 2 and Layout is 0x2004.
TDxfPair TDxfPair::Read(int code, std::string_view raw, std::size_t valueOffset, std::size_t valueLength) {
  // For a value reaching past the end of raw, this unsigned subtraction wraps to a huge number,
  // which CanRead then refuses.
  const std::size_t lineEnd = raw.size() - valueOffset - valueLength;
  if (!TDxfGroups::CanRead(code, valueOffset, lineEnd)) throw Exception("A group cannot be read as it stands.");
  TDxfPair pair;
  pair.Code = static_cast<std::int16_t>(code);
  pair.Text = raw.data();
  pair.Length = Length32(raw.size());
  pair.Layout = static_cast<std::uint16_t>(valueOffset | (lineEnd << 12));
  return pair;
}

// Borrows a bare value without copying it. An empty view may carry a null pointer, so Text keeps
// its default in that case.
TDxfPair TDxfPair::View(int code, std::string_view value) {
  TDxfPair pair;
  pair.Code = Code16(code);
  if (!value.empty()) pair.Text = value.data();
  pair.Length = Length32(value.size());
  return pair;
}

// Only an owned value is copied; a borrowing pair's copy points at the same bytes and depends on
// their lifetime just as the first does.
TDxfPair::TDxfPair(const TDxfPair& other)
    : Text(other.Owns() ? CopyText(other.Value()) : other.Text), Length(other.Length),
      Layout(other.Layout), Code(other.Code) {}

// The source is left as an empty pair that owns nothing, so that the text is deleted once, by its
// new holder. Its code stays.
TDxfPair::TDxfPair(TDxfPair&& other) noexcept
    : Text(other.Text), Length(other.Length), Layout(other.Layout), Code(other.Code) {
  other.Text = "";
  other.Length = 0;
  other.Layout = NotRead;
}

TDxfPair& TDxfPair::operator=(const TDxfPair& other) {
  if (this != &other) *this = TDxfPair(other);
  return *this;
}

// The check for self-assignment comes before Release, which would otherwise delete the very text
// about to be taken over.
TDxfPair& TDxfPair::operator=(TDxfPair&& other) noexcept {
  if (this == &other) return *this;
  Release();
  Text = other.Text, Length = other.Length, Layout = other.Layout, Code = other.Code;
  other.Text = "";
  other.Length = 0;
  other.Layout = NotRead;
  return *this;
}

TDxfPair::~TDxfPair() { Release(); }

void TDxfPair::Release() {
  if (Owns()) delete[] Text;
  Text = "";
  Length = 0;
  Layout = NotRead;
}

// The new text is copied before the old is released, since value may be a view of this pair's own
// text. The code is kept.
void TDxfPair::SetValue(std::string_view value) {
  char* text = CopyText(value);
  Release();
  Text = text;
  Length = Length32(value.size());
  Layout = NotRead | Owned;
}

// ---- A record's groups ----

namespace {

// Goes through memcpy because lengths in the store stand at any address: after a first value of 3
// characters the next length starts at offset 4 + 3 = 7, which is not aligned for a 32-bit read.
std::uint32_t Load32(const char* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void Store32(char* at, std::size_t value) {
  const auto value32 = static_cast<std::uint32_t>(value);
  std::memcpy(at, &value32, sizeof value32);
}

// The own store's used and allocated sizes come before its values.
constexpr std::size_t OwnHeader = 8;

}  // namespace

// Allocates a store for capacity bytes, header not counted. Used size is at byte 0 and capacity at
// byte 4; then come the values, each a 4-byte length followed by its characters. Entry offsets
// count from the end of the header.
char* TDxfGroups::NewOwn(std::size_t capacity) {
  if (capacity > UINT32_MAX) throw Exception("A record of more than 4 GB of values cannot be held.");
  char* own = new char[OwnHeader + capacity];
  Store32(own, 0);
  Store32(own + 4, capacity);
  return own;
}

// These limits are the field widths of a pair's Layout and Code: 12 bits of value offset, 2 bits
// of line end, a 16-bit code. A group beyond them would spill into neighbouring bits.
bool TDxfGroups::CanRead(int code, std::size_t valueOffset, std::size_t lineEndLength) {
  return code >= INT16_MIN && code <= INT16_MAX && valueOffset <= 0xFFF && lineEndLength <= 3;
}

// A narrow entry has 16 bits of offset, and 15 bits of code because the lowest bit of the code
// word tells whether the value is in the own store. Hence codes from -16384 to 16383.
bool TDxfGroups::FitsNarrow(const TEntry& entry) {
  return entry.Offset <= 0xFFFF && entry.Code >= -0x4000 && entry.Code < 0x4000;
}

// The index must be that of an existing group; it is not checked. Warm comes first because a cold
// block has a TDxfColdRecord where the entries would stand.
TDxfGroups::TEntry TDxfGroups::Entry(std::size_t index) const {
  Warm();
  if (Data->Wide()) {
    const TWide& wide = Wide()[index];
    return {wide.Offset, wide.Code, wide.InOwn != 0};
  }
  // The cast to a signed type before the shift brings back negative codes: code -1 in the own
  // store is kept as 0xFFFF, which reads as -1, shifts to -1 and has its low bit set. Code 10 of a
  // read group is kept as 20.
  const TNarrow& narrow = Narrow()[index];
  return {narrow.Offset, static_cast<std::int16_t>(static_cast<std::int16_t>(narrow.CodeOwn) >> 1),
          (narrow.CodeOwn & 1) != 0};
}

// Writes in the block's present width without checking. The caller must widen the block first for
// an entry that FitsNarrow refuses, or its offset and code would be cut to 16 bits.
void TDxfGroups::SetEntry(std::size_t index, const TEntry& entry) {
  if (Data->Wide()) {
    reinterpret_cast<TWide*>(Data + 1)[index] = {entry.Offset, entry.Code, entry.InOwn};
    return;
  }
  reinterpret_cast<TNarrow*>(Data + 1)[index] = {
      static_cast<std::uint16_t>(entry.Offset),
      static_cast<std::uint16_t>((static_cast<std::uint16_t>(entry.Code) << 1) | (entry.InOwn ? 1 : 0))};
}

// The capacity shares one 32-bit word, Room, with the block's flags, so a count beyond
// CapacityMask would set flags.
std::size_t TDxfGroups::BlockSize(std::size_t capacity, bool wide) {
  if (capacity > TBlock::CapacityMask) throw Exception("A record of so many groups cannot be held.");
  return sizeof(TBlock) + capacity * (wide ? sizeof(TWide) : sizeof(TNarrow));
}

// Lays out one piece of memory: the block, room for its entries and, if it carries its text, that
// text with a closing NUL. A non-null carried is copied up to its NUL, whatever carriedLength
// says; a null one with a length leaves the bytes for the caller to fill. Memory passed in must be
// large enough for all of this and is marked inline, so that it is not freed here. Count starts at
// 0.
TDxfGroups::TBlock* TDxfGroups::NewBlock(std::size_t capacity, bool wide, void* memory,
                                         const char* carried, std::size_t carriedLength) {
  const std::size_t size = BlockSize(capacity, wide);
  const bool carries = carried != nullptr || carriedLength > 0;
  if (carried != nullptr) carriedLength = std::strlen(carried);
  const std::uint32_t flags = (wide ? TBlock::WideFlag : 0) | (memory != nullptr ? TBlock::InlineFlag : 0) |
                              (carries ? TBlock::CarriesFlag : 0);
  if (memory == nullptr) memory = ::operator new(size + (carries ? carriedLength + 1 : 0));
  auto* block = new (memory) TBlock{nullptr, 0, static_cast<std::uint32_t>(capacity) | flags};
  if (carries) {
    char* bytes = static_cast<char*>(memory) + size;
    if (carried != nullptr) std::memcpy(bytes, carried, carriedLength);
    bytes[carriedLength] = '\0';
    block->Bytes = bytes;
  }
  return block;
}

// Puts a TDxfColdRecord in place of entries, so memory must have room for both. Count already
// tells the number of groups, while Bytes stays null.
void TDxfGroups::MakeCold(void* memory, std::size_t groups, bool crLines, TDxfColdRecord cold) {
  Data = new (memory) TBlock{nullptr, static_cast<std::uint32_t>(groups),
                             TBlock::ColdFlag | TBlock::InlineFlag | (crLines ? TBlock::CrLinesFlag : 0)};
  new (Data + 1) TDxfColdRecord(std::move(cold));
}

// The cold record was built by placement new, so its destructor is called by hand. Inline memory
// belongs to whoever passed it in and is not freed.
void TDxfGroups::ReleaseData() {
  if (Data == nullptr) return;
  if (Data->Cold()) reinterpret_cast<TDxfColdRecord*>(Data + 1)->~TDxfColdRecord();
  if (!Data->Inline()) ::operator delete(Data);
  Data = nullptr;
}

// Answers for a few codes without warming the record. False means that the groups themselves must
// be asked; true with present false means that the record has no such group. The value is a view
// of what the cold record holds or points to.
bool TDxfGroups::ColdValue(int code, std::string_view& value, bool& present) const {
  const TDxfColdRecord* cold = ColdRecord();
  if (cold == nullptr) return false;
  const std::string* text = nullptr;
  switch (code) {
    case 0: text = cold->Type; break;
    case 8: text = cold->Layer; break;
    case 67: text = cold->Space; break;
    case 5:
      if (cold->HandleLength == TDxfColdRecord::LongHandle) return false;
      present = cold->HandleLength != TDxfColdRecord::NoHandle;
      value = present ? std::string_view(cold->Handle, cold->HandleLength) : std::string_view();
      return true;
    default: return false;
  }
  present = text != nullptr;
  value = present ? std::string_view(*text) : std::string_view();
  return true;
}

// The copy gets exactly as many entries as are in use. Text carried in the other's block is
// copied, since it goes with that block; other text is shared by pointer and must outlive both.
// The own store is copied up to its used size, replaced values included, so that the entries'
// offsets hold unchanged.
TDxfGroups::TDxfGroups(const TDxfGroups& other) {
  other.Warm();
  if (other.Data != nullptr) {
    const bool carries = other.Data->Carries();
    Data = NewBlock(other.Data->Count, other.Data->Wide(), nullptr, carries ? other.Data->Bytes : nullptr);
    if (!carries) Data->Bytes = other.Data->Bytes;
    Data->Count = other.Data->Count;
    Data->Room |= other.Data->Room & TBlock::CrLinesFlag;
    const auto* from = reinterpret_cast<const char*>(other.Data + 1);
    std::copy(from, from + Data->Count * (Data->Wide() ? sizeof(TWide) : sizeof(TNarrow)),
              reinterpret_cast<char*>(Data + 1));
  }
  if (other.Own != nullptr) {
    const std::size_t used = other.OwnUsed();
    Own = NewOwn(used);
    std::copy(other.Own + OwnHeader, other.Own + OwnHeader + used, Own + OwnHeader);
    Store32(Own, used);
  }
}

TDxfGroups::TDxfGroups(TDxfGroups&& other) : Own(other.Own) {
  other.Warm();
  other.Own = nullptr;
  // Entries in the other record's own memory stay there: they are copied.
  if (other.Data != nullptr && other.Data->Inline()) {
    // Grow makes a heap block from the inline one and lets go of the latter without freeing it, as
    // its flag demands.
    Data = other.Data;
    Grow(Data->Count, Data->Wide());
  } else {
    Data = other.Data;
  }
  other.Data = nullptr;
}

TDxfGroups& TDxfGroups::operator=(const TDxfGroups& other) {
  if (this != &other) *this = TDxfGroups(other);
  return *this;
}

// The former contents end up in moved and are freed when it goes out of scope.
TDxfGroups& TDxfGroups::operator=(TDxfGroups&& other) {
  if (this != &other) {
    TDxfGroups moved(std::move(other));
    std::swap(Data, moved.Data);
    std::swap(Own, moved.Own);
  }
  return *this;
}

TDxfGroups::~TDxfGroups() {
  ReleaseData();
  delete[] Own;
}

std::size_t TDxfGroups::OwnUsed() const { return Own == nullptr ? 0 : Load32(Own); }

// Gives the value as a view, with the length of the group's raw lines and the value's offset in
// them; both are 0 for a value in the own store. For "10\r\n5.0\r\n" with the next group read at
// 9, valueEnd starts at 8 and steps back over the CR to 7: the value is "5.0", valueOffset 4,
// rawLength 9.
std::string_view TDxfGroups::ReadValue(std::size_t index, std::size_t& rawLength,
                                       std::size_t& valueOffset) const {
  const TEntry entry = Entry(index);
  if (entry.InOwn) {
    rawLength = valueOffset = 0;
    const char* at = Own + OwnHeader + entry.Offset;
    return {at + 4, Load32(at)};
  }
  // The group's lines are found again as reading found them: its value is the line after its code
  // line, without the CRs before its end. Groups read one after another stand one after another
  // in the bytes (groups are only added or set, as values of the record's own), so a group's
  // lines end where the next group read starts; the last one's are searched (the last line of a
  // file cut short ends at the NUL that ends the drawing's text).
  const char lineChar = Data->CrLines() ? '\r' : '\n';
  const char* lines = Data->Bytes + entry.Offset;
  // Lines are short: a plain walk is quicker here than a call of the library's search.
  const auto lineEnd = [lineChar](const char* from) {
    while (*from != lineChar && *from != '\0') ++from;
    return from;
  };
  const char* value = lineEnd(lines) + 1;
  const char* rawEnd = nullptr;
  const char* valueEnd = nullptr;
  if (const bool nextRead = index + 1 < size() && !Entry(index + 1).InOwn; nextRead) {
    rawEnd = Data->Bytes + Entry(index + 1).Offset;
    valueEnd = rawEnd - 1;
  } else {
    valueEnd = lineEnd(value);
    rawEnd = *valueEnd == '\0' ? valueEnd : valueEnd + 1;
  }
  while (valueEnd > value && valueEnd[-1] == '\r') --valueEnd;
  rawLength = static_cast<std::size_t>(rawEnd - lines);
  valueOffset = static_cast<std::size_t>(value - lines);
  return {value, static_cast<std::size_t>(valueEnd - value)};
}

// Finds the longest run of unchanged groups starting at from and gives their bytes as one piece.
// As they stand end to end, only the last has to be measured. If from is at a changed group or
// past the end, it returns from and leaves raw as it was.
std::size_t TDxfGroups::ReadRun(std::size_t from, std::string_view& raw) const {
  std::size_t end = from;
  while (end < size() && !Entry(end).InOwn) ++end;
  if (end == from) return from;
  std::size_t rawLength = 0, valueOffset = 0;
  ReadValue(end - 1, rawLength, valueOffset);
  const char* first = Data->Bytes + Entry(from).Offset;
  const char* last = Data->Bytes + Entry(end - 1).Offset + rawLength;
  raw = std::string_view(first, static_cast<std::size_t>(last - first));
  return end;
}

// The pair borrows from the record: an insert or SetValue may move the own store or the block,
// after which it must not be used.
const TDxfPair TDxfGroups::operator[](std::size_t index) const {
  const TEntry entry = Entry(index);
  std::size_t rawLength = 0, valueOffset = 0;
  const std::string_view value = ReadValue(index, rawLength, valueOffset);
  // Made here at once: reading checked what TDxfPair::Read checks.
  TDxfPair pair;
  pair.Code = entry.Code;
  if (entry.InOwn) {
    if (!value.empty()) pair.Text = value.data();
    pair.Length = static_cast<std::uint32_t>(value.size());
    return pair;
  }
  pair.Text = Data->Bytes + entry.Offset;
  pair.Length = static_cast<std::uint32_t>(rawLength);
  // The same packing as in TDxfPair::Read: offset 4, raw length 9 and a value of 3 characters give
  // 4 | (2 << 12).
  pair.Layout = static_cast<std::uint16_t>(valueOffset | ((rawLength - valueOffset - value.size()) << 12));
  return pair;
}

// Compares codes in the entries alone, without reading a value. Returns size() when no group from
// there on has the code.
std::size_t TDxfGroups::Find(int code, std::size_t from) const {
  Warm();
  const std::size_t count = size();
  if (Data == nullptr) return count;
  if (Data->Wide()) {
    for (std::size_t i = from; i < count; ++i)
      if (Wide()[i].Code == code) return i;
    return count;
  }
  const TNarrow* entries = Narrow();
  for (std::size_t i = from; i < count; ++i)
    if ((static_cast<std::int16_t>(entries[i].CodeOwn) >> 1) == code) return i;
  return count;
}

// Expects groups that hold nothing yet, as Own and Data are set without releasing what they held.
// Every value is copied into the own store, so the pairs may go afterwards.
void TDxfGroups::Assign(const std::vector<TDxfPair>& pairs) {
  // The values go into one store, a piece of thousands written at once taking a fraction of one
  // allocation a group; with room for the handle that AppendEntity puts after the type, so that
  // neither block is made again for it.
  constexpr std::size_t handleRoom = 4 + 16;
  std::size_t size = handleRoom;
  bool wide = false;
  for (const TDxfPair& pair : pairs) {
    size += 4 + pair.Value().size();
    wide = wide || !FitsNarrow({0, pair.Code, true});
  }
  // Offsets stay below size, so a store of up to 65536 bytes can be reached by narrow entries.
  wide = wide || size > 0x10000;
  Own = NewOwn(size);
  Data = NewBlock(pairs.size() + 1, wide);
  std::size_t used = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string_view value = pairs[i].Value();
    char* at = Own + OwnHeader + used;
    Store32(at, value.size());
    std::copy(value.begin(), value.end(), at + 4);
    SetEntry(i, {static_cast<std::uint32_t>(used), pairs[i].Code, true});
    used += 4 + value.size();
  }
  Data->Count = static_cast<std::uint32_t>(pairs.size());
  // The used size leaves out handleRoom, which thus stays free: 4 bytes of length and 16
  // characters.
  Store32(Own, used);
}

std::string_view TDxfGroups::Value(std::size_t index) const {
  std::size_t rawLength = 0, valueOffset = 0;
  return ReadValue(index, rawLength, valueOffset);
}

// Remakes the block with room for the given number of groups, which must not be less than those
// present; wide may be false only if every entry fits narrow. Entries are rewritten one by one,
// since the width may change. Own is left alone, as old never holds it.
void TDxfGroups::Grow(std::size_t groups, bool wide) {
  Warm();
  TDxfGroups old;  // frees the old block when done
  old.Data = Data;
  const bool carries = old.Data != nullptr && old.Data->Carries();
  Data = NewBlock(groups, wide, nullptr, carries ? old.Data->Bytes : nullptr);
  if (old.Data == nullptr) return;
  if (!carries) Data->Bytes = old.Data->Bytes;
  Data->Room |= old.Data->Room & TBlock::CrLinesFlag;
  for (std::size_t i = 0; i < old.size(); ++i) SetEntry(i, old.Entry(i));
  Data->Count = old.Data->Count;
}

void TDxfGroups::reserve(std::size_t groups) {
  Warm();
  if (groups > (Data == nullptr ? 0 : Data->Capacity())) Grow(groups, Data != nullptr && Data->Wide());
}

// Appends a value to the own store and returns its offset; the caller makes an entry for it. When
// there is no room, only values that entries still point to move to a new store with half their
// size to spare: 100 live bytes and a need of 14 give 164.
std::uint32_t TDxfGroups::StoreValue(std::string_view value) {
  if (value.size() > UINT32_MAX) throw Exception("A group of more than 4 GB cannot be held.");
  const std::size_t need = 4 + value.size();
  std::size_t used = OwnUsed();
  if (Own == nullptr || used + need > Load32(Own + 4)) {
    // The values still in use move to a larger store; those replaced are left behind. The value
    // may stand in the old store: it is copied before that goes. (Offsets only fall.)
    std::size_t live = 0;
    for (std::size_t i = 0; i < size(); ++i)
      if (const TEntry entry = Entry(i); entry.InOwn) live += 4 + Load32(Own + OwnHeader + entry.Offset);
    char* moved = NewOwn(live + need + live / 2);
    std::size_t at = 0;
    for (std::size_t i = 0; i < size(); ++i) {
      TEntry entry = Entry(i);
      if (!entry.InOwn) continue;
      const char* from = Own + OwnHeader + entry.Offset;
      const std::size_t length = 4 + Load32(from);
      std::copy(from, from + length, moved + OwnHeader + at);
      entry.Offset = static_cast<std::uint32_t>(at);
      SetEntry(i, entry);
      at += length;
    }
    // The new value must be copied while the old store still exists, for it may be a view into it.
    std::copy(value.begin(), value.end(), moved + OwnHeader + at + 4);
    delete[] Own;
    Own = moved;
    used = at;
  } else {
    std::memmove(Own + OwnHeader + used + 4, value.data(), value.size());
  }
  Store32(Own + OwnHeader + used, value.size());
  Store32(Own, used + need);
  return static_cast<std::uint32_t>(used);
}

// Puts an entry before index at, which must not exceed size(). A full block grows by half, 10
// entries to 16 and none to 4. A block once wide stays wide.
void TDxfGroups::Place(std::size_t at, const TEntry& entry) {
  Warm();
  const std::size_t count = size();
  const bool wide = (Data != nullptr && Data->Wide()) || !FitsNarrow(entry);
  if (Data == nullptr || count == Data->Capacity())
    Grow(std::max<std::size_t>(4, count + count / 2 + 1), wide);
  else if (wide != Data->Wide())
    Grow(Data->Capacity(), wide);
  const std::size_t entrySize = wide ? sizeof(TWide) : sizeof(TNarrow);
  char* entries = reinterpret_cast<char*>(Data + 1);
  std::memmove(entries + (at + 1) * entrySize, entries + at * entrySize, (count - at) * entrySize);
  ++Data->Count;
  SetEntry(at, entry);
}

// The code is checked before anything is stored, so a bad one leaves the record unchanged. The
// value is stored before Place shifts the entries, because storing may rewrite their offsets.
void TDxfGroups::insert(std::size_t at, int code, std::string_view value) {
  const std::int16_t code16 = Code16(code);
  Place(at, {StoreValue(value), code16, true});
}

void TDxfGroups::SetValue(std::size_t index, std::string_view value) {
  TEntry entry = Entry(index);
  if (entry.InOwn) {
    // A value no longer than the one it replaces takes its place (a handle seed set again and
    // again leaves nothing behind).
    char* at = Own + OwnHeader + entry.Offset;
    // The slot's length shrinks with its value: after 10 characters are replaced by 3, a later
    // value of 8 no longer fits here and goes to the end of the store.
    if (value.size() <= Load32(at)) {
      std::memmove(at + 4, value.data(), value.size());
      Store32(at, value.size());
      return;
    }
  }
  // A read group becomes one of the own store here; its lines stay untouched in the bytes. Until
  // SetEntry, the old entry still counts, so a store made anew by StoreValue also keeps the value
  // being replaced.
  entry = {StoreValue(value), entry.Code, true};
  if (!Data->Wide() && !FitsNarrow(entry)) Grow(Data->Capacity(), true);
  SetEntry(index, entry);
}
