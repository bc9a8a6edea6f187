// One running copy of the program per user. The first copy holds a lock file for its whole life
// and listens on a local socket; a later copy hands its command text through that socket to the
// running one and ends, and a copy started to halt the program waits until the first has ended.
// Both files lie in a folder only the user can open, and the receiver takes commands only from
// processes of the same user.
#pragma once

#include <cstddef>
#include <string>

// How long a later copy keeps trying.
struct TOneCopyTiming {
  int ConnectTries = 10;  // attempts to reach the running copy
  int ConnectDelayMs = 200;
  int HaltTries = 100;  // waits for the running copy to end after a halt
  int HaltDelayMs = 200;
};

enum class TOneCopyOutcome {
  Run,           // the first copy: it holds the lock and listens for commands
  Forwarded,     // the command went to the running copy; this one ends
  Halted,        // halting: the running copy has ended, or none was running; this one ends
  HaltTimedOut,  // halting: the running copy was still running after every wait
  NotReached,    // another copy holds the lock but takes no command
  TooLong,       // another copy runs, and the command is longer than the channel carries
  Failed,        // the folder, the lock or the socket is unusable; Failure() says why
};

class TOneCopy {
public:
  // The files are named after the instance (DefaultInstanceName() when empty).
  explicit TOneCopy(const std::string& instanceName = {}, TOneCopyTiming timing = {});
  ~TOneCopy();  // releases the lock; the listening copy removes its socket file
  TOneCopy(const TOneCopy&) = delete;
  TOneCopy& operator=(const TOneCopy&) = delete;

  // The single-instance check, once at start. When the lock is free this becomes the first copy
  // (Run, or Halted at once with halt: there is nothing to halt), replacing the socket a copy
  // that died may have left. Otherwise the command (already without what the running copy must
  // not see) is sent to the running copy, tried ConnectTries times, and with halt the lock is
  // then waited for. A lock that comes free while trying makes this the first copy after all.
  // A command of more than MaxCommandLength characters is never sent, nor cut short.
  TOneCopyOutcome Start(const std::string& command, bool halt);
  const std::string& Failure() const { return FFailure; }

  // The listening socket of the first copy (non-blocking); -1 otherwise. The caller watches it
  // and calls ReceiveCommand when it becomes readable.
  int ListenDescriptor() const { return FListener; }
  // Takes one waiting sender: false when none is waiting or it runs as another user (it is
  // turned away unheard). Else its command, at most MaxCommandLength characters, waiting at most
  // a second for them; an empty command asks only to bring the program to the front.
  bool ReceiveCommand(std::string& command);

  // The folder of the files: $XDG_RUNTIME_DIR, else "pluvexis-" and the user id in the temporary
  // folder, else (when that name is taken by something else) "run" in the user's settings folder;
  // the last two are made when missing. Empty, with the reason, unless it is a folder (not a
  // link) of this user that nobody else may open.
  static std::string InstanceFolder(std::string& reason);
  // $PLUVEXIS_INSTANCE, else "pluvexis"; characters other than letters, digits, ".", "_" and "-"
  // become "_".
  static std::string DefaultInstanceName();

  // Room for a command naming several projects by paths of the longest the system takes (4,095
  // bytes), with their switches; bounded, as the receiver holds what it reads.
  static constexpr std::size_t MaxCommandLength = 64 * 1024;

private:
  bool OpenLock();
  bool TryLock();
  bool Listen();
  // Connects to the running copy and sends the command: 1 sent, 0 nobody listening, -1 refused.
  int Send(const std::string& command);

  std::string FName;
  TOneCopyTiming FTiming;
  std::string FFailure;
  std::string FLockFile;
  std::string FSocketFile;
  int FLock = -1;      // the lock file, open for the life of the object
  bool FHolding = false;
  int FListener = -1;
};
