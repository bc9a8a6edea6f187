// What a file held when the program last read or wrote it: its size, modification time and a hash
// of its content, so that a change made by another program since then is noticed before a write
// replaces it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A 64-bit hash of the bytes: tells contents apart, not proof against a forger.
uint64_t ContentHash(const std::string& bytes);

class TFileStamp {
public:
  // Records the file as holding bytes now (just read from it, or just written to it).
  void Take(const std::string& fileName, const std::string& bytes);
  // Reads the file with read and records it as holding the bytes read, with its size and time as
  // they stood before the reading: a change made while it was read is noticed by the next check.
  // A read that throws leaves no record.
  std::string Read(const std::string& fileName,
                   const std::function<std::string(const std::string&)>& read);
  void Clear() { FKnown = false; }
  // Whether the file under this name no longer holds what was recorded for it: its size differs,
  // or its modification time moved and its content differs. False when nothing was recorded for
  // this name, and when the file is missing (writing it then overwrites nothing).
  bool ChangedOnDisk(const std::string& fileName) const;
  // Whether the bytes are the content recorded.
  bool Holds(const std::string& bytes) const { return FKnown && ContentHash(bytes) == FHash; }

private:
  bool FKnown = false;
  std::string FFileName;
  long long FSize = 0;
  long long FSeconds = 0;      // modification time
  long long FNanoseconds = 0;
  uint64_t FHash = 0;
};

// The whole content of a regular file, read without waiting on a FIFO or device; false when it
// cannot be read or is larger than maximumBytes.
bool ReadRegularFile(const std::string& fileName, std::string& bytes, size_t maximumBytes);
