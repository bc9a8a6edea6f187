// The reader of BDAT record files. Every count, length and record number comes from the file,
// so each is checked against the bytes there before it is used.
#include "exchange/BDAT.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Sutils.h"

namespace {

// Loads a whole record file into memory, checks its header, then hands out values through one
// moving read position. The typed reads take their bytes through Take, which checks the remaining
// length before it advances, so the position never passes the end of the data. SeekRecord moves
// the position to a record's start, and values may then run across record boundaries. Failures
// after the header is accepted go through Fail, which adds the file and the current byte.
constexpr std::size_t HeaderBytes = 256;
constexpr uint16_t BdatId = 0x8487;

uint16_t LittleEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

uint64_t BigEndian(const unsigned char* bytes, std::size_t count) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

// The size is tested before reading so that an oversized file is never loaded; if the size can't
// be had, ReadFileToString meets the problem instead. A zero record length is refused because
// CurrentRecord divides by it.
TBdatFile::TBdatFile(const std::string& fileName) : FFileName(fileName) {
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  if (!error && size > MaxBdatFileBytes) throw Exception("File too large: " + fileName);
  FBytes = ReadFileToString(fileName);
  if (FBytes.size() < 2 || LittleEndian16(FBytes, 0) != BdatId)
    throw Exception("Invalid BDAT ID: " + fileName);
  if (FBytes.size() < HeaderBytes) throw Exception("Invalid BDAT ID: " + fileName);
  if (LittleEndian16(FBytes, 6) != 1) throw Exception("Invalid BDAT Byte Order: " + fileName);
  FRecordLength = LittleEndian16(FBytes, 2);
  if (FRecordLength == 0) throw Exception("Invalid BDAT record length: " + fileName);
  FPosition = HeaderBytes;
}

void TBdatFile::Fail(const std::string& text) const {
  throw Exception(text + " in " + FFileName + " at byte " + IntToStr(static_cast<int64_t>(FPosition)));
}

int TBdatFile::CurrentRecord() const {
  if (FPosition < HeaderBytes) return 0;
  return static_cast<int>((FPosition - HeaderBytes) / FRecordLength) + 1;
}

// With 128-byte records, record 3 starts at 256 + 128 * 2 = 512. For n below 1 the unsigned
// product is meaningless, but the n < 1 test refuses it before the position changes.
void TBdatFile::SeekRecord(int n) {
  const uint64_t start = HeaderBytes + static_cast<uint64_t>(FRecordLength) * static_cast<uint64_t>(n - 1);
  if (n < 1 || start >= FBytes.size()) Fail("Invalid record number " + IntToStr(n));
  FPosition = static_cast<std::size_t>(start);
}

const unsigned char* TBdatFile::Take(std::size_t count) {
  if (FBytes.size() - FPosition < count) Fail("Unexpected end of file");
  const auto* bytes = reinterpret_cast<const unsigned char*>(FBytes.data() + FPosition);
  FPosition += count;
  return bytes;
}

// The cast restores the sign: bytes FF FE give 65534, which becomes -2.
int16_t TBdatFile::ReadInt16() { return static_cast<int16_t>(BigEndian(Take(2), 2)); }

int32_t TBdatFile::ReadInt32() { return static_cast<int32_t>(BigEndian(Take(4), 4)); }

double TBdatFile::ReadReal() {
  const double value = std::bit_cast<double>(BigEndian(Take(8), 8));
  // A value that is no number would poison every calculation it reaches.
  if (!std::isfinite(value)) Fail("Invalid number");
  return value;
}

std::string TBdatFile::ReadString() {
  const int32_t length = ReadInt32();
  // The negative test comes first, since a negative length cast to size_t would turn huge.
  if (length < 0 || length > MaxBdatStringLength ||
      static_cast<std::size_t>(length) > FBytes.size() - FPosition)
    Fail("Invalid string length " + IntToStr(length));
  const auto* bytes = Take(static_cast<std::size_t>(length));
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  // Strings keep 16-bit alignment; a file may end without the last pad.
  if (length % 2 == 1 && FPosition < FBytes.size()) ++FPosition;
  return text;
}
