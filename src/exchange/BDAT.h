// Record files of the earlier program (BDAT): a 256-byte little-endian header, then records of
// a fixed length holding big-endian values that may run on from one record into the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest record file read: far above any earlier project, far below what memory allows.
inline constexpr std::size_t MaxBdatFileBytes = 64u * 1024u * 1024u;
// The longest string an earlier record file holds.
inline constexpr int32_t MaxBdatStringLength = 4096;

class TBdatFile {
public:
  // Reads the file (read-only) and checks its header; raises "Invalid BDAT ID: ", "Invalid BDAT
  // Byte Order: " or "Invalid BDAT record length: " plus the file, or the file's read error.
  explicit TBdatFile(const std::string& fileName);

  // Reading continues at the start of record n (from 1); a record outside the file raises
  // "Invalid record number".
  void SeekRecord(int n);
  int16_t ReadInt16();
  int32_t ReadInt32();
  double ReadReal();
  // A 32-bit length, its bytes, and one pad byte after an odd length. A negative length, one
  // above MaxBdatStringLength or running past the end raises "Invalid string length".
  std::string ReadString();

  const std::string& FileName() const { return FFileName; }
  // The record (from 1) the next value starts in; 0 within the header.
  int CurrentRecord() const;
  uint16_t RecordLength() const { return FRecordLength; }

private:
  // The next count bytes; raises "Unexpected end of file" when fewer remain.
  const unsigned char* Take(std::size_t count);
  [[noreturn]] void Fail(const std::string& text) const;

  std::string FFileName;
  std::string FBytes;
  std::size_t FPosition = 0;
  uint16_t FRecordLength = 0;
};
