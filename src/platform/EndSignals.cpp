// A self-pipe for the signals that ask the program to end.
#include "platform/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

int TEndSignals::Install() {
  if (ReadEnd >= 0) return ReadEnd;
  // Whether or not a pipe can be had: a write past the size limit fails, and says so.
  signal(SIGXFSZ, SIG_IGN);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  ReadEnd = ends[0];
  WriteEnd.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted waits resume: the event loop learns of the request from the pipe.
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU})
    sigaction(signalNumber, &action, nullptr);
  return ReadEnd;
}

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
