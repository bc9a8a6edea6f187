// Records of a drawing read from a file that stay there until read: the file kept open, each
// record read again at its first use and checked against the hash of the bytes first read.
#include "exchange/DxfModel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "project/TextLines.h"

std::uint64_t DxfBytesHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

TDxfSourceFile::TDxfSourceFile(int descriptor, std::string fileName, std::shared_ptr<TNames> names)
    : Descriptor(descriptor), FileName(std::move(fileName)), NameTable(std::move(names)) {}

TDxfSourceFile::~TDxfSourceFile() { close(Descriptor); }

std::size_t TDxfSourceFile::ReadAt(std::uint64_t offset, std::size_t length, char* into) const {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = pread(Descriptor, into + done, length - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw Exception("Cannot read file \"" + FileName + "\": " + std::strerror(errno));
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return done;
}

const std::string* TDxfSourceFile::Intern(std::string_view name) {
  return &*NameTable->emplace(name).first;
}

void TDxfGroups::Load() const {
  const TDxfColdRecord* cold = ColdRecord();
  const std::size_t length = cold->Length, count = Data->Count;
  const bool crLines = Data->CrLines();
  // A record over 64 KiB (a long outline) is read straight into a block of its own, with wide
  // entries, so that it is never held twice; a smaller one beside, as it may go in the record's
  // own memory, which holds where it stands until then.
  const bool large = length > 0xFFFF;
  std::string beside;
  TDxfGroups loaded;  // frees the block on an error
  char* bytes = nullptr;
  if (large) {
    loaded.Data = NewBlock(count, true, nullptr, nullptr, length);
    bytes = const_cast<char*>(loaded.Data->Bytes);
  } else {
    beside.resize(length);
    bytes = beside.data();
  }
  if (cold->File->ReadAt(cold->Offset, length, bytes) != length ||
      DxfBytesHash(std::string_view(bytes, length)) != cold->Hash)
    cold->File->RefuseChanged();
  // The groups are found as reading found them: a code line, then a value line.
  const std::string_view text(bytes, length);
  const char lineChar = crLines ? '\r' : '\n';
  std::vector<TEntry> entries;
  if (!large) entries.reserve(count);
  std::size_t found = 0;
  bool wide = large;
  for (std::size_t at = 0; at < length; ++found) {
    const std::size_t start = at;
    const std::size_t codeEnd = std::min(text.find(lineChar, at), length);
    std::string_view codeLine = text.substr(at, codeEnd - at);
    while (!codeLine.empty() && codeLine.back() == '\r') codeLine.remove_suffix(1);
    at = std::min(text.find(lineChar, std::min(codeEnd + 1, length)), length) + 1;
    // Checked as a code when the file was read, whose bytes these are.
    const int code = static_cast<int>(DxfReal(codeLine));
    const TEntry entry{static_cast<std::uint32_t>(start), static_cast<std::int16_t>(code), false};
    if (found >= count) cold->File->RefuseChanged();
    if (large) {
      loaded.SetEntry(found, entry);
    } else {
      wide = wide || !FitsNarrow(entry);
      entries.push_back(entry);
    }
  }
  if (found != count) cold->File->RefuseChanged();
  // A small record's groups take the record's own memory that stood for them in the file.
  const bool fits = Data->Inline() && BlockSize(count, wide) + length + 1 <= ColdSize();
  void* memory = Data;
  auto& self = const_cast<TDxfGroups&>(*this);
  self.ReleaseData();
  if (large) {
    std::swap(Data, loaded.Data);
  } else {
    Data = NewBlock(count, wide, fits ? memory : nullptr, beside.c_str());
    for (std::size_t i = 0; i < count; ++i) self.SetEntry(i, entries[i]);
  }
  if (crLines) Data->Room |= TBlock::CrLinesFlag;
  Data->Count = static_cast<std::uint32_t>(count);
}

void TDxfSourceFile::RefuseChanged() const {
  throw Exception("The drawing " + FileName +
                  " was changed on disk after Pluvexis read it.\rOpen the drawing again to read it as it is now.");
}

TDxfDrawing TDxfDrawing::Read(const std::string& fileName,
                              const std::function<void(std::string_view)>& seen) {
  // Without waiting: opening a pipe for reading would otherwise wait for a writer that may never
  // come, before the check below could refuse it.
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) throw Exception("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  // Owns the descriptor from here: records standing in the file read it again.
  auto file = std::make_shared<TDxfSourceFile>(descriptor, fileName, std::make_shared<TDxfSourceFile::TNames>());
  std::string bytes;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    throw Exception("Cannot read file \"" + fileName + "\": it is not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > MaxTextFileBytes)
    throw Exception("File \"" + fileName + "\" is too large to read (more than " +
                    std::to_string(MaxTextFileBytes / (1024 * 1024)) + " MB)");
  // Read through the descriptor kept, so that the bytes parsed are those its records stand in.
  bytes.resize(static_cast<std::size_t>(status.st_size));
  bytes.resize(file->ReadAt(0, bytes.size(), bytes.data()));
  if (seen) seen(bytes);
  TDxfDrawing drawing = Parse(std::move(bytes), fileName, file);
  drawing.Bytes = std::make_shared<const std::string>();
  return drawing;
}

void TDxfDrawing::Relocate(const std::string& fileName, const std::vector<std::uint64_t>& coldOffsets) {
  // One file opened for each file records stood in (one, unless records came from elsewhere), each
  // sharing its names, which the records point into.
  std::vector<std::pair<const TDxfSourceFile*, std::shared_ptr<TDxfSourceFile>>> moved;
  std::size_t next = 0;
  for (const auto& record : Records) {
    const TDxfColdRecord* cold = record->Pairs.ColdRecord();
    if (cold == nullptr) continue;
    auto to = std::find_if(moved.begin(), moved.end(), [&](const auto& m) { return m.first == cold->File.get(); });
    if (to == moved.end()) {
      // The file read stays open under its records when the new one cannot be opened, or is no
      // longer a regular file (opened without waiting, as a pipe put there would otherwise hold
      // the save up): they still read as they were.
      const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (descriptor < 0) return;
      struct stat status {};
      if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return;
      }
      moved.emplace_back(cold->File.get(),
                         std::make_shared<TDxfSourceFile>(descriptor, fileName, cold->File->Names()));
      to = moved.end() - 1;
    }
    // Offsets of another write than the last leave the rest where they stood.
    if (next >= coldOffsets.size()) return;
    auto& standing = const_cast<TDxfColdRecord&>(*cold);
    standing.File = to->second;
    standing.Offset = coldOffsets[next++];
  }
}
