// A reader of the metafiles this program writes, for tests: splits an enhanced or placeable
// Windows metafile into its records after checking the headers' sizes, counts and checksum, and
// reads the numbers and texts of single records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

inline std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
inline std::int32_t ReadI32(const std::string& bytes, std::size_t at) {
  return std::int32_t(ReadU32(bytes, at));
}
inline unsigned ReadU16(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
  return unsigned(static_cast<unsigned char>(bytes[at])) |
         unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
inline int ReadI16(const std::string& bytes, std::size_t at) {
  return int(std::int16_t(ReadU16(bytes, at)));
}

// UTF-16 code units as text: ASCII as it is, others as "<XXXX>" in hex.
inline std::string Utf16Text(const std::string& bytes, std::size_t at, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned unit = ReadU16(bytes, at + 2 * i);
    if (unit < 0x80) {
      text += char(unit);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<%04X>", unit);
      text += hex;
    }
  }
  return text;
}

// One record: its type (function) and all its bytes, the type and size included.
struct TMetaRecord {
  unsigned Type = 0;
  std::string Bytes;
};

struct TEnhancedFile {
  std::int32_t Bounds[4] = {};
  std::int32_t Frame[4] = {};
  unsigned Handles = 0;
  std::string Description;  // as Utf16Text, the terminating zeros as "|"
  std::vector<TMetaRecord> Records;  // the header excluded

  std::vector<TMetaRecord> Of(unsigned type) const {
    std::vector<TMetaRecord> found;
    for (const TMetaRecord& record : Records)
      if (record.Type == type) found.push_back(record);
    return found;
  }
  std::vector<unsigned> Types() const {
    std::vector<unsigned> types;
    for (const TMetaRecord& record : Records) types.push_back(record.Type);
    return types;
  }
};

inline TEnhancedFile ReadEnhancedMetafile(const std::string& bytes) {
  TEnhancedFile file;
  if (ReadU32(bytes, 0) != 1) throw std::runtime_error("no header record");
  const std::uint32_t headerSize = ReadU32(bytes, 4);
  for (int i = 0; i < 4; ++i) file.Bounds[i] = ReadI32(bytes, 8 + 4 * i);
  for (int i = 0; i < 4; ++i) file.Frame[i] = ReadI32(bytes, 24 + 4 * i);
  if (ReadU32(bytes, 40) != 0x464D4520) throw std::runtime_error("bad signature");
  if (ReadU32(bytes, 48) != bytes.size()) throw std::runtime_error("file size differs");
  const std::uint32_t recordCount = ReadU32(bytes, 52);
  file.Handles = ReadU16(bytes, 56);
  const std::uint32_t descriptionChars = ReadU32(bytes, 60);
  const std::uint32_t descriptionAt = ReadU32(bytes, 64);
  for (std::uint32_t i = 0; i < descriptionChars; ++i) {
    const unsigned unit = ReadU16(bytes, descriptionAt + 2 * i);
    file.Description += unit == 0 ? std::string("|") : Utf16Text(bytes, descriptionAt + 2 * i, 1);
  }
  std::size_t at = headerSize;
  while (at < bytes.size()) {
    const std::uint32_t type = ReadU32(bytes, at);
    const std::uint32_t size = ReadU32(bytes, at + 4);
    if (size < 8 || size % 4 != 0 || at + size > bytes.size())
      throw std::runtime_error("bad record size " + std::to_string(size) + " at " +
                               std::to_string(at));
    file.Records.push_back({type, bytes.substr(at, size)});
    at += size;
  }
  if (file.Records.size() + 1 != recordCount) throw std::runtime_error("record count differs");
  if (file.Records.empty() || file.Records.back().Type != 14)
    throw std::runtime_error("no end-of-file record");
  return file;
}

// The text of an EXTTEXTOUTW record and its character advances.
inline std::string EnhancedText(const TMetaRecord& record) {
  return Utf16Text(record.Bytes, ReadU32(record.Bytes, 48), ReadU32(record.Bytes, 44));
}
inline std::vector<int> EnhancedTextAdvances(const TMetaRecord& record) {
  std::vector<int> advances;
  const std::uint32_t at = ReadU32(record.Bytes, 72);
  for (std::uint32_t i = 0; i < ReadU32(record.Bytes, 44); ++i)
    advances.push_back(ReadI32(record.Bytes, at + 4 * i));
  return advances;
}

struct TWindowsFile {
  int Box[4] = {};  // left, top, right, bottom
  unsigned Inch = 0;
  unsigned Objects = 0;
  std::vector<TMetaRecord> Records;  // Type is the record function

  std::vector<TMetaRecord> Of(unsigned function) const {
    std::vector<TMetaRecord> found;
    for (const TMetaRecord& record : Records)
      if (record.Type == function) found.push_back(record);
    return found;
  }
};

inline TWindowsFile ReadWindowsMetafile(const std::string& bytes) {
  TWindowsFile file;
  if (ReadU32(bytes, 0) != 0x9AC6CDD7) throw std::runtime_error("not a placeable metafile");
  unsigned checksum = 0;
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= ReadU16(bytes, i);
  if (checksum != ReadU16(bytes, 20)) throw std::runtime_error("bad checksum");
  for (int i = 0; i < 4; ++i) file.Box[i] = ReadI16(bytes, 6 + 2 * i);
  file.Inch = ReadU16(bytes, 14);
  const std::size_t header = 22;
  if (ReadU16(bytes, header + 2) != 9) throw std::runtime_error("bad header size");
  if (std::size_t(ReadU32(bytes, header + 6)) * 2 != bytes.size() - header)
    throw std::runtime_error("file size differs");
  file.Objects = ReadU16(bytes, header + 10);
  const std::uint32_t largest = ReadU32(bytes, header + 12);
  std::uint32_t largestSeen = 9;
  std::size_t at = header + 18;
  while (at < bytes.size()) {
    const std::uint32_t words = ReadU32(bytes, at);
    if (words < 3 || at + 2 * std::size_t(words) > bytes.size())
      throw std::runtime_error("bad record size at " + std::to_string(at));
    file.Records.push_back({ReadU16(bytes, at + 4), bytes.substr(at, 2 * std::size_t(words))});
    largestSeen = std::max(largestSeen, words);
    at += 2 * std::size_t(words);
  }
  if (largest != largestSeen) throw std::runtime_error("largest record differs");
  if (file.Records.empty() || file.Records.back().Type != 0)
    throw std::runtime_error("no end-of-file record");
  return file;
}

// The 16-bit parameters of a Windows record, in order.
inline std::vector<int> WindowsParams(const TMetaRecord& record) {
  std::vector<int> params;
  for (std::size_t at = 6; at + 2 <= record.Bytes.size(); at += 2)
    params.push_back(ReadI16(record.Bytes, at));
  return params;
}
