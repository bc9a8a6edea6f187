// What a file held when the program last read or wrote it: its identity on disk (size, times,
// inode) and a hash of its content, so that a change made by another program since then is
// noticed before a write replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/RaceStandIn.h"

// A 64-bit hash of the bytes: tells contents apart, not proof against a forger.
uint64_t ContentHash(const std::string& bytes);

// What the system tells of a file without reading it. The change time and the inode move with
// every write and every replacement, and no user can set them back: a same-size edit whose
// modification time was put back (touch -r, cp -p, an unpacked archive, a sync client) still
// shows in them.
struct TFileIdentity {
  bool Known = false;  // the file existed when looked at
  long long Size = 0;
  long long ModifiedSeconds = 0, ModifiedNanoseconds = 0;
  long long ChangedSeconds = 0, ChangedNanoseconds = 0;
  unsigned long long Device = 0, Inode = 0;
  // The file's identity now (not Known when it cannot be seen).
  static TFileIdentity Of(const std::string& fileName);
  bool operator==(const TFileIdentity&) const = default;
  // Whether a write made after now could leave every field as it is: the file changed within the
  // coarsest file-system clock tick before now, so a second write in the same tick would carry
  // the same times.
  bool MayChangeUnseen() const;
};

class TFileStamp {
public:
  // Records the file as holding bytes now (just read from it, or just written to it).
  void Take(const std::string& fileName, const std::string& bytes);
  // Reads the file with read and records it as holding the bytes read, with its identity as it
  // stood before the reading: a change made while it was read is noticed by the next check.
  // A read that throws leaves no record.
  std::string Read(const std::string& fileName,
                   const std::function<std::string(const std::string&)>& read);
  void Clear() { FKnown = false; }
  // Whether the file under this name no longer holds what was recorded for it: its size differs,
  // or any of its times, its inode or its device moved (or it was recorded within a clock tick
  // of a change) and its content differs, or the file moved again while its content was read.
  // False when nothing was recorded for this name, and when the file is missing (writing it then
  // overwrites nothing).
  bool ChangedOnDisk(const std::string& fileName) const;
  // Whether the bytes are the content recorded.
  bool Holds(const std::string& bytes) const { return FKnown && ContentHash(bytes) == FHash; }
  // The hash of the content recorded (0 when none is).
  uint64_t Hash() const { return FKnown ? FHash : 0; }
  // The size of the content recorded (0 when none is): no larger file can hold it.
  std::size_t Bytes() const { return FKnown ? FBytes : 0; }

private:
  bool FKnown = false;
  std::string FFileName;
  TFileIdentity FIdentity;
  bool FMayChangeUnseen = false;
  uint64_t FHash = 0;
  std::size_t FBytes = 0;
};

// A stand-in for another program saving an edit while a file is read for a comparison (by
// ChangedOnDisk, or ReadRegularFile): called once the content is read, before the file is looked
// at again, for as long as the scope lives. Only tests install one.
class TReadRaceScope : public TRaceStandInScope {
public:
  explicit TReadRaceScope(TRaceStandIn meanwhile);
};

// The whole content of a regular file, read without waiting on a FIFO or device; false when it
// cannot be read or is larger than maximumBytes.
bool ReadRegularFile(const std::string& fileName, std::string& bytes, size_t maximumBytes);
