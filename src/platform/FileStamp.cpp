// Stamps of files as last read or written, and the test of whether another program changed them.
#include "platform/FileStamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files than this are not projects; their change is judged by size and time alone.
constexpr size_t maximumHashedBytes = size_t{1} << 30;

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
  return ok;
}

void TFileStamp::Take(const std::string& fileName, const std::string& bytes) {
  struct stat status {};
  FKnown = stat(fileName.c_str(), &status) == 0;
  FFileName = fileName;
  FSize = status.st_size;
  FSeconds = status.st_mtim.tv_sec;
  FNanoseconds = status.st_mtim.tv_nsec;
  FHash = ContentHash(bytes);
}

std::string TFileStamp::Read(const std::string& fileName,
                             const std::function<std::string(const std::string&)>& read) {
  Clear();
  struct stat status {};
  const bool known = stat(fileName.c_str(), &status) == 0;
  std::string bytes = read(fileName);
  FKnown = known;
  FFileName = fileName;
  FSize = status.st_size;
  FSeconds = status.st_mtim.tv_sec;
  FNanoseconds = status.st_mtim.tv_nsec;
  FHash = ContentHash(bytes);
  return bytes;
}

bool TFileStamp::ChangedOnDisk(const std::string& fileName) const {
  if (!FKnown || fileName != FFileName) return false;
  struct stat status {};
  if (stat(fileName.c_str(), &status) != 0) return false;
  if (status.st_size != FSize) return true;
  if (status.st_mtim.tv_sec == FSeconds && status.st_mtim.tv_nsec == FNanoseconds) return false;
  // Touched, or rewritten with the same length: only the content tells.
  std::string bytes;
  if (!ReadRegularFile(fileName, bytes, maximumHashedBytes)) return true;
  return ContentHash(bytes) != FHash;
}
