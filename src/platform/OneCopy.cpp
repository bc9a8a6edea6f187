// The single-instance lock (flock on a lock file) and the command channel (a local stream
// socket) between copies of the program.
#include "platform/OneCopy.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/Services.h"

namespace {

constexpr int ReceiveTimeoutMs = 1000;

std::string ErrorText(int error) { return std::strerror(error); }

void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A folder of this user's that no one else can open; the reason when it is not.
bool IsPrivateFolder(const std::string& folder, std::string& reason) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) {
    reason = "Cannot use the folder " + folder + ": " + ErrorText(errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode))
    reason = "Cannot use " + folder + " for the program's lock: it is not a folder.";
  else if (status.st_uid != geteuid())
    reason = "Cannot use the folder " + folder + " for the program's lock: it belongs to another user.";
  else if ((status.st_mode & 077) != 0)
    reason = "Cannot use the folder " + folder +
             " for the program's lock: other users can open it (it must allow only its owner).";
  else
    return true;
  return false;
}

// The folder with a trailing "/", made first (with its parents) when make says so; empty, with
// the reason, unless it is a private folder of this user's.
std::string PrivateFolder(std::string folder, bool make, std::string& reason) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // An existing folder is checked below like any other: one made by someone else is refused.
  if (make && !(reason = MakeUserFolders(folder)).empty()) {
    reason = "Cannot use the folder " + folder + " for the program's lock: " + reason;
    return {};
  }
  if (!IsPrivateFolder(folder, reason)) return {};
  reason.clear();
  return folder + "/";
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The user id of the process at the other end of a local socket; false when unknown.
bool PeerUser(int socket, uid_t& user) {
  ucred credentials {};
  socklen_t size = sizeof credentials;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  user = credentials.uid;
  return true;
}

bool SameUser(int socket) {
  uid_t user = 0;
  return PeerUser(socket, user) && user == geteuid();
}

bool SendAll(int socket, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

// Reads until the sender closes, more than limit bytes came or the time is up.
std::string ReadCommand(int socket, std::size_t limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ReceiveTimeoutMs);
  std::string text;
  char buffer[4096];
  while (text.size() <= limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd wait {socket, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t count = read(socket, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

TOneCopy::TOneCopy(const std::string& instanceName, TOneCopyTiming timing)
    : FName(instanceName.empty() ? DefaultInstanceName() : instanceName), FTiming(timing) {}

TOneCopy::~TOneCopy() {
  if (FListener >= 0) {
    close(FListener);
    // The next first copy would replace it anyway; a tidy end leaves nothing behind.
    unlink(FSocketFile.c_str());
  }
  if (FLock >= 0) close(FLock);  // releases the lock
}

std::string TOneCopy::DefaultInstanceName() {
  const char* given = std::getenv("PLUVEXIS_INSTANCE");
  std::string name = given && *given ? given : "pluvexis";
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return name;
}

std::string TOneCopy::InstanceFolder(std::string& reason) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return PrivateFolder(runtime, false, reason);
  const char* temporary = std::getenv("TMPDIR");
  const std::string shared = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") +
                             "/pluvexis-" + std::to_string(geteuid());
  std::string folder = PrivateFolder(shared, true, reason);
  if (!folder.empty()) return folder;
  // Anybody can make that name in the shared folder first; the user's own settings folder is out
  // of other users' reach, and is held to the same test.
  std::string fallbackReason;
  folder = PrivateFolder(UserStoreFolder() + "run", true, fallbackReason);
  if (folder.empty()) reason += "\r" + fallbackReason;
  else reason.clear();
  return folder;
}

bool TOneCopy::OpenLock() {
  const std::string folder = InstanceFolder(FFailure);
  if (folder.empty()) return false;
  FLockFile = folder + FName + ".lock";
  FSocketFile = folder + FName + ".socket";
  sockaddr_un address;
  if (!FillAddress(FSocketFile, address)) {
    FFailure = "The folder name " + folder + " is too long for the program's command channel.";
    return false;
  }
  // Close-on-exec: a program started from here (the help browser) must not keep the lock alive
  // after this copy ends.
  FLock = open(FLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FLock < 0) {
    FFailure = "Cannot open the lock file " + FLockFile + ": " + ErrorText(errno);
    return false;
  }
  return true;
}

bool TOneCopy::TryLock() {
  if (!FHolding) FHolding = flock(FLock, LOCK_EX | LOCK_NB) == 0;
  return FHolding;
}

bool TOneCopy::Listen() {
  sockaddr_un address;
  FillAddress(FSocketFile, address);
  // Holding the lock, this is the only copy: a socket file left here is a dead copy's.
  unlink(FSocketFile.c_str());
  FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(FListener, 16) != 0) {
    FFailure = "Cannot listen on " + FSocketFile + ": " + ErrorText(errno);
    if (FListener >= 0) close(FListener);
    FListener = -1;
    return false;
  }
  return true;
}

int TOneCopy::Send(const std::string& command) {
  sockaddr_un address;
  FillAddress(FSocketFile, address);
  const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (peer < 0) return 0;
  int result = 0;
  if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Only a copy of this user's may hear the command.
    result = SameUser(peer) && SendAll(peer, command) ? 1 : -1;
    shutdown(peer, SHUT_WR);
  }
  close(peer);
  return result;
}

TOneCopyOutcome TOneCopy::Start(const std::string& command, bool halt) {
  if (FLock < 0 && !OpenLock()) return TOneCopyOutcome::Failed;
  int sent = 0;
  for (int attempt = 0; attempt < FTiming.ConnectTries && sent == 0; ++attempt) {
    if (TryLock()) {
      if (halt) return TOneCopyOutcome::Halted;
      return Listen() ? TOneCopyOutcome::Run : TOneCopyOutcome::Failed;
    }
    if (command.size() > MaxCommandLength) return TOneCopyOutcome::TooLong;
    sent = Send(command);
    if (sent == 0 && attempt + 1 < FTiming.ConnectTries) Pause(FTiming.ConnectDelayMs);
  }
  if (sent <= 0) {
    FFailure = sent < 0 ? "The running copy could not be given the command." : "";
    return TOneCopyOutcome::NotReached;
  }
  if (!halt) return TOneCopyOutcome::Forwarded;
  for (int wait = 0; wait < FTiming.HaltTries; ++wait) {
    if (TryLock()) return TOneCopyOutcome::Halted;
    PlatformServices().EventPump->ProcessMessages();
    Pause(FTiming.HaltDelayMs);
  }
  return TryLock() ? TOneCopyOutcome::Halted : TOneCopyOutcome::HaltTimedOut;
}

bool TOneCopy::ReceiveCommand(std::string& command) {
  command.clear();
  if (FListener < 0) return false;
  const int peer = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return false;
  const bool accepted = SameUser(peer);
  if (accepted) command = ReadCommand(peer, MaxCommandLength);
  close(peer);
  return accepted;
}
