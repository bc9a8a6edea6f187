// Stamps of files as last read or written, and the test of whether another program changed them.
#include "platform/FileStamp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Larger files than this are not projects: one that grew so far has changed.
constexpr size_t maximumHashedBytes = size_t{1} << 30;
// Seconds of the coarsest clock a file system keeps times by (FAT's two seconds).
constexpr long long coarsestTickSeconds = 2;

// Another program's edit made while a file is read for a comparison, for tests (TReadRaceScope).
TRaceStandIn& ReadStandIn() {
  static TRaceStandIn meanwhile;
  return meanwhile;
}

}  // namespace

uint64_t ContentHash(const std::string& bytes) {
  // Eight bytes a step: a byte a step, hashing a large project took as long as reading it. Each
  // step maps the state one to one for a given word, so a file that differs in a single word
  // always hashes apart.
  constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
  const auto mix = [](uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * Multiplier;
    return hash ^ (hash >> 32);
  };
  uint64_t hash = 14695981039346656037ull ^ bytes.size();
  const char* data = bytes.data();
  const size_t size = bytes.size();
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    hash = mix(hash, word);
  }
  uint64_t last = 0;
  std::memcpy(&last, data + at, size - at);
  return mix(hash, last);
}

bool ReadRegularFile(const std::string& fileName, std::string& bytes, size_t maximumBytes) {
  bytes.clear();
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<unsigned long long>(status.st_size) <= maximumBytes;
  char buffer[65536];
  while (ok) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(count));
    ok = bytes.size() <= maximumBytes;
  }
  close(descriptor);
  if (ok && ReadStandIn()) ReadStandIn()(fileName);
  return ok;
}

TFileIdentity TFileIdentity::Of(const std::string& fileName) {
  TFileIdentity identity;
  struct stat status {};
  if (stat(fileName.c_str(), &status) != 0) return identity;
  identity.Known = true;
  identity.Size = status.st_size;
  identity.ModifiedSeconds = status.st_mtim.tv_sec;
  identity.ModifiedNanoseconds = status.st_mtim.tv_nsec;
  identity.ChangedSeconds = status.st_ctim.tv_sec;
  identity.ChangedNanoseconds = status.st_ctim.tv_nsec;
  identity.Device = status.st_dev;
  identity.Inode = status.st_ino;
  return identity;
}

bool TFileIdentity::MayChangeUnseen() const {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long latest = std::max(ModifiedSeconds, ChangedSeconds);
  return now.tv_sec - latest < coarsestTickSeconds;
}

void TFileStamp::Take(const std::string& fileName, const std::string& bytes) {
  FIdentity = TFileIdentity::Of(fileName);
  FMayChangeUnseen = FIdentity.MayChangeUnseen();
  FKnown = FIdentity.Known;
  FFileName = fileName;
  FHash = ContentHash(bytes);
  FBytes = bytes.size();
}

std::string TFileStamp::Read(const std::string& fileName,
                             const std::function<std::string(const std::string&)>& read) {
  Clear();
  const TFileIdentity identity = TFileIdentity::Of(fileName);
  const bool mayChangeUnseen = identity.MayChangeUnseen();
  std::string bytes = read(fileName);
  FIdentity = identity;
  FMayChangeUnseen = mayChangeUnseen;
  FKnown = identity.Known;
  FFileName = fileName;
  FHash = ContentHash(bytes);
  FBytes = bytes.size();
  return bytes;
}

TReadRaceScope::TReadRaceScope(TRaceStandIn meanwhile)
    : TRaceStandInScope(ReadStandIn(), std::move(meanwhile)) {}

bool TFileStamp::ChangedOnDisk(const std::string& fileName) const {
  if (!FKnown || fileName != FFileName) return false;
  const TFileIdentity now = TFileIdentity::Of(fileName);
  if (!now.Known) return false;
  if (now.Size != FIdentity.Size) return true;
  if (now == FIdentity && !FMayChangeUnseen) return false;
  // Touched, replaced, or rewritten with the same length: only the content tells.
  std::string bytes;
  if (!ReadRegularFile(fileName, bytes, maximumHashedBytes)) return true;
  if (ContentHash(bytes) != FHash) return true;
  // Reading a large file takes a while: an edit saved meanwhile moved the file's identity, size or
  // times since they were looked at, and the content read may be the older one.
  return TFileIdentity::Of(fileName) != now;
}
