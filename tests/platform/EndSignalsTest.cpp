// The signals that ask the program to end reach the event loop through a pipe, never acted on in
// the handler itself; a write past the file-size limit fails rather than ending the program.
#include "platform/EndSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "platform/TempStoreFolder.h"
#include "HangGuard.h"

namespace {

TEST(EndSignalsTest, EachSignalWakesTheWatcherAndIsTakenOnce) {
  // As a program started from a terminal has them, whatever ran this test (a background job of a
  // script has Ctrl-C and Ctrl-\ ignored).
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU}) signal(signalNumber, SIG_DFL);
  const int pipe = TEndSignals::Install();
  ASSERT_GE(pipe, 0);
  EXPECT_EQ(TEndSignals::Install(), pipe) << "installed once";
  EXPECT_EQ(TEndSignals::Take(), 0) << "nothing asked yet";
  EXPECT_FALSE(TEndSignals::Requested());
  // Ctrl-C and Ctrl-\ ask as kill, logout and a spent processor-time limit do: none ends the
  // process at once.
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU}) {
    SCOPED_TRACE(signalNumber);
    // The process goes on: the handler only notes the request.
    ASSERT_EQ(raise(signalNumber), 0);
    pollfd wait{pipe, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, HangGuardMs), 1) << "the watcher wakes";
    EXPECT_EQ(TEndSignals::Take(), signalNumber);
    EXPECT_EQ(TEndSignals::Take(), 0) << "taken once";
    EXPECT_TRUE(TEndSignals::Requested()) << "remembered after the pipe was emptied";
  }
}

// A signal the program was started with ignored stays ignored, as whoever started it asked: a copy
// started under nohup outlives the logout's SIGHUP, a background job of a script Ctrl-C; the
// others still ask it to end.
TEST(EndSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
  // The handlers are installed once a process: a child of this one must find them not yet there.
  if (!TEndSignals::Handled().empty()) GTEST_SKIP() << "installed earlier in this process; run it alone";
  for (const int ignored : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(ignored);
    const std::string report = ReportFromChild(
        [ignored] {
          for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) signal(signalNumber, SIG_DFL);
          signal(ignored, SIG_IGN);
          return TEndSignals::Install() >= 0;
        },
        [ignored] {
          const std::vector<int> handled = TEndSignals::Handled();
          std::string said = std::find(handled.begin(), handled.end(), ignored) == handled.end() ? "left; " : "taken; ";
          raise(ignored);  // the child lives on to tell
          said += TEndSignals::Take() == 0 && !TEndSignals::Requested() ? "ignored; " : "asks to end; ";
          const int other = ignored == SIGHUP ? SIGTERM : SIGHUP;
          raise(other);
          said += TEndSignals::Take() == other ? "the other asks to end" : "the other does not";
          return said;
        });
    EXPECT_EQ(report, "left; ignored; the other asks to end");
  }
}

// Whether the system ends a process with the signal when nobody handles it, seen in a child of
// its own: ended by it, rather than stopped or left running.
bool DefaultEndsAProcess(int signalNumber) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(signalNumber, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    raise(signalNumber);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

// Every signal the system would end the program with, found by asking the system rather than
// from a list of names, asks the program to end instead, and the program goes on to keep its
// work: SIGUSR1, SIGALRM, SIGPWR and the real-time signals as much as SIGTERM. Not the faults,
// after which it cannot go on, and not a write's own (past the file-size limit, into a pipe
// nobody reads), which fails the write instead.
TEST(EndSignalsTest, EverySignalThatWouldEndTheProgramAsksItToEnd) {
  const std::set<int> faults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
  std::vector<int> ending;
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    struct sigaction current {};
    // SIGKILL and SIGSTOP no program may catch, and the real-time numbers the threads library
    // keeps for itself it lets no program see.
    if (signalNumber == SIGKILL || signalNumber == SIGSTOP || faults.count(signalNumber) ||
        sigaction(signalNumber, nullptr, &current) != 0)
      continue;
    if (DefaultEndsAProcess(signalNumber)) ending.push_back(signalNumber);
  }
  for (const int expected : {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX})
    ASSERT_NE(std::find(ending.begin(), ending.end(), expected), ending.end()) << expected << " ends a process";
  ASSERT_EQ(std::find(ending.begin(), ending.end(), SIGWINCH), ending.end());

  std::string expected;
  for (const int signalNumber : ending)
    expected += std::to_string(signalNumber) +
                (signalNumber == SIGXFSZ || signalNumber == SIGPIPE ? " fails the write; " : " asks to end; ");
  const std::string report = ReportFromChild([] { return TEndSignals::Install() >= 0; },
                                             [&ending] {
                                               std::string said;
                                               for (const int signalNumber : ending) {
                                                 raise(signalNumber);  // the child lives on to tell
                                                 const int taken = TEndSignals::Take();
                                                 said += std::to_string(signalNumber) +
                                                         (taken == signalNumber ? " asks to end; "
                                                          : taken == 0          ? " fails the write; "
                                                                                : " is taken as another; ");
                                               }
                                               return said;
                                             });
  EXPECT_EQ(report, expected);
}

// The processor-time used so far, in whole seconds rounded up.
rlim_t ProcessorSecondsUsed() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
}

// Limits a login script or a batch system sets, run into for real by a process of their own: a
// file-size limit makes the write that passes it fail, as a full disk does, and a spent soft
// limit on processor time asks the program to end, as kill does.
TEST(EndSignalsTest, ALimitRunIntoFailsTheWriteOrAsksToEnd) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "large.pxp";
  const std::string bigWrite = ReportFromChild(
      [] {
        // What the run could not dump would only fill the disk.
        const rlimit noCore{0, 0};
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = 4096;
        return setrlimit(RLIMIT_CORE, &noCore) == 0 && TEndSignals::Install() >= 0 &&
               setrlimit(RLIMIT_FSIZE, &size) == 0;
      },
      [&file] {
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string bytes(8192, 'x');
        const ssize_t first = write(descriptor, bytes.data(), bytes.size());
        const ssize_t second = write(descriptor, bytes.data(), bytes.size());
        const int error = errno;
        close(descriptor);
        return std::to_string(first) + " then " + std::to_string(second) +
               (second < 0 && error == EFBIG ? " EFBIG" : "");
      });
  EXPECT_EQ(bigWrite, "4096 then -1 EFBIG") << "a write past the limit fails, and the program runs on";

  const std::string spentTime = ReportFromChild(
      [] {
        const rlimit noCore{0, 0};
        rlimit time{};
        getrlimit(RLIMIT_CPU, &time);
        // The hard limit ends a child that never heard the request, rather than letting it spin.
        time.rlim_cur = ProcessorSecondsUsed();
        time.rlim_max = std::min(time.rlim_max, time.rlim_cur + 30);
        return setrlimit(RLIMIT_CORE, &noCore) == 0 && TEndSignals::Install() >= 0 &&
               setrlimit(RLIMIT_CPU, &time) == 0;
      },
      [] {
        // Busy until the request comes: the limit counts processor time, not time waited.
        int taken = 0;
        while (taken == 0) taken = TEndSignals::Take();
        return std::string(taken == SIGXCPU ? "asked to end by SIGXCPU" : "another signal") +
               (TEndSignals::Requested() ? ", remembered" : "");
      });
  EXPECT_EQ(spentTime, "asked to end by SIGXCPU, remembered");
}

}  // namespace
