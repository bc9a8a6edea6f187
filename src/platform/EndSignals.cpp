// A self-pipe for the signals that ask the program to end.
#include "platform/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

std::atomic<int> WriteEnd{-1};
int ReadEnd = -1;
std::atomic<bool> Asked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Only async-signal-safe calls: a lock-free store, write, and errno kept for the code the signal
// interrupted.
extern "C" void OnEndSignal(int signalNumber) {
  const int savedErrno = errno;
  Asked.store(true, std::memory_order_relaxed);
  const int pipe = WriteEnd.load(std::memory_order_relaxed);
  if (pipe >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(pipe, &byte, 1);
  }
  errno = savedErrno;
}

// The signals a fault raises: after them the program cannot go on.
constexpr int Faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// What the system does with a signal nobody handles, by the classes the standard gives every
// signal: all but these end the process (SIGKILL included, which nobody may catch).
constexpr int EndingNothing[] = {SIGCHLD, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH};
// The signals a write of the program's own raises: a write past the size limit, a write to a
// pipe or socket nobody reads any more. Ignored, the write fails (EFBIG, EPIPE) and says so.
constexpr int RaisedByAWrite[] = {SIGXFSZ, SIGPIPE};
// The requests every copy takes unless it was started with them ignored: kill, logout, Ctrl-C,
// Ctrl-\ and a spent processor-time limit, taken over a handler of a library's before main.
constexpr int AlwaysTaken[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU};

template <std::size_t N>
bool In(const int (&signals)[N], int signalNumber) {
  return std::find(std::begin(signals), std::end(signals), signalNumber) != std::end(signals);
}

std::vector<int> Taken;  // the signals the handler is installed for, set once by Install

}  // namespace

int TEndSignals::Install() {
  if (ReadEnd >= 0) return ReadEnd;
  // Whether or not a pipe can be had: a write that cannot be done fails, and says so.
  for (const int signalNumber : RaisedByAWrite) signal(signalNumber, SIG_IGN);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  ReadEnd = ends[0];
  WriteEnd.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted waits resume: the event loop learns of the request from the pipe.
  action.sa_flags = SA_RESTART;
  // Every signal number the system has, up to its last real-time one; those it does not let a
  // program catch (SIGKILL, the real-time numbers its threads library keeps) refuse the handler.
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (In(EndingNothing, signalNumber) || In(Faults, signalNumber) || In(RaisedByAWrite, signalNumber))
      continue;
    // One the program was started with ignored ends nothing, as whoever started it asked (nohup
    // ignores the logout's SIGHUP, a shell's background job Ctrl-C); one a tool has taken before
    // main (a profiler's SIGPROF) stays the tool's.
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0) continue;
    const bool ignored = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
    if (ignored || (!In(AlwaysTaken, signalNumber) &&
                    (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0)))
      continue;
    if (sigaction(signalNumber, &action, nullptr) == 0) Taken.push_back(signalNumber);
  }
  return ReadEnd;
}

std::vector<int> TEndSignals::Handled() { return Taken; }

int TEndSignals::Take() {
  if (ReadEnd < 0) return 0;
  int last = 0;
  unsigned char bytes[16];
  for (;;) {
    const ssize_t count = read(ReadEnd, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    last = bytes[count - 1];
  }
  return last;
}

bool TEndSignals::Requested() { return Asked.load(std::memory_order_relaxed); }
