// Test helpers for files on disk: whole-file reading and writing, a folder's entries, and a file
// size limit under which writes fail part-way, as on a full disk.
#pragma once

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

inline std::string ReadTestFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteTestFile(const std::string& fileName, const std::string& text) {
  std::ofstream(fileName, std::ios::binary) << text;
}

// The names in the folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// For its life, no write may make a file larger than the limit: the write fails with EFBIG
// (SIGXFSZ is ignored) and leaves a partly written file, as a full disk does.
class TFileSizeLimitScope {
public:
  explicit TFileSizeLimitScope(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &FOldLimit), 0);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit smallLimit = FOldLimit;
    smallLimit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
  }
  ~TFileSizeLimitScope() {
    setrlimit(RLIMIT_FSIZE, &FOldLimit);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimitScope(const TFileSizeLimitScope&) = delete;
  TFileSizeLimitScope& operator=(const TFileSizeLimitScope&) = delete;

private:
  rlimit FOldLimit{};
  void (*FOldHandler)(int) = nullptr;
};

// A name under which nothing may be written, made in a folder by the Make step.
struct TUnwritableName {
  const char* Kind;
  std::string Problem;  // what the refusal says
};

// Makes an entry of each kind that a writer must refuse, named "<Kind>.pxp" in the folder: a FIFO,
// a socket, a folder, a link to a device, and (only when running as the superuser, who alone can
// give a link away) a link owned by another user to a file of ours ("Victim.txt", "precious").
// Each returned kind's entry exists; the caller checks it is still there, unchanged, afterwards.
inline std::vector<TUnwritableName> MakeUnwritableNames(const std::string& folder) {
  std::vector<TUnwritableName> names;
  const std::string notRegular = "not a regular file";
  if (mkfifo((folder + "Fifo.pxp").c_str(), 0600) == 0) names.push_back({"Fifo", notRegular});
  const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketName = folder + "Socket.pxp";
  if (socketName.size() < sizeof address.sun_path) {
    socketName.copy(address.sun_path, socketName.size());
    if (bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      names.push_back({"Socket", notRegular});
  }
  close(socketDescriptor);
  if (mkdir((folder + "Folder.pxp").c_str(), 0700) == 0) names.push_back({"Folder", notRegular});
  if (symlink("/dev/null", (folder + "Device.pxp").c_str()) == 0)
    names.push_back({"Device", notRegular});
  if (geteuid() == 0) {
    const std::string link = folder + "Foreign.pxp";
    std::ofstream(folder + "Victim.txt", std::ios::binary) << "precious";
    // A throwaway user that owns nothing else.
    if (symlink((folder + "Victim.txt").c_str(), link.c_str()) == 0 &&
        lchown(link.c_str(), 54321, 54321) == 0)
      names.push_back({"Foreign", "belongs to another user, so it is not followed"});
  }
  return names;
}

// The entry's type and, for a link, its owner: what a refused write must leave as it was.
inline std::pair<mode_t, uid_t> EntryIdentity(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return {0, 0};
  return {status.st_mode & S_IFMT, status.st_uid};
}
