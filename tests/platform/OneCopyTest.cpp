// One copy per user: the lock, the command channel between copies, halting, a copy that died and
// folders others could open. Running copies are child processes, as they would be.
#include "platform/OneCopy.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempStoreFolder.h"
#include "HangGuard.h"

namespace {

// Short waits: the protocol's own (10 x 200 ms, 100 x 200 ms) would only slow the tests.
constexpr TOneCopyTiming FastTiming{5, 20, 10, 20};

// A private runtime folder for the test's copies.
class OneCopyTest : public testing::Test {
protected:
  OneCopyTest() : Folder(MakeFolder()), Runtime("XDG_RUNTIME_DIR", Folder) {}
  ~OneCopyTest() override {
    std::error_code ignored;
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Folder, ignored);
  }

  static std::string MakeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pluvexis-runtime-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return pattern;
  }

  // Waits for one command on a first copy.
  static bool WaitForCommand(TOneCopy& copy, std::string& command) {
    pollfd wait{copy.ListenDescriptor(), POLLIN, 0};
    return poll(&wait, 1, HangGuardMs) == 1 && copy.ReceiveCommand(command);
  }

  // Starts a first copy in a child process. The child reports on the pipe once it listens, then
  // serves commands until one is "/H" (it ends then, 0) or its parent kills it.
  pid_t StartFirstCopy() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      TOneCopy copy("site", FastTiming);
      const bool first = copy.Start("", false) == TOneCopyOutcome::Run;
      const char report = first ? 'R' : 'F';
      if (write(ready[1], &report, 1) != 1 || !first) _exit(2);
      for (;;) {
        std::string command;
        if (WaitForCommand(copy, command) && command == "/H") {
          // Ending takes a moment, as a real copy's does.
          usleep(50 * 1000);
          _exit(0);
        }
      }
    }
    close(ready[1]);
    char report = 0;
    const bool started = read(ready[0], &report, 1) == 1 && report == 'R';
    close(ready[0]);
    EXPECT_TRUE(started) << "the child did not become the first copy";
    return child;
  }

  std::string Folder;
  ScopedEnvironment Runtime;
};

TEST_F(OneCopyTest, TheSecondCopyHandsItsCommandToTheFirst) {
  TOneCopy first("site", FastTiming);
  ASSERT_EQ(first.Start("", false), TOneCopyOutcome::Run);
  EXPECT_GE(first.ListenDescriptor(), 0);
  std::string command;
  EXPECT_FALSE(first.ReceiveCommand(command)) << "nobody is waiting yet";

  TOneCopy second("site", FastTiming);
  EXPECT_EQ(second.Start("\"/home/sam/My Site.pxp\" /C", false), TOneCopyOutcome::Forwarded);
  EXPECT_EQ(second.ListenDescriptor(), -1);
  ASSERT_TRUE(WaitForCommand(first, command));
  EXPECT_EQ(command, "\"/home/sam/My Site.pxp\" /C");

  // A project named by a path of the longest a project may have (4,072 bytes) travels whole.
  const std::string longestPath = "\"/" + std::string(4067, 'p') + ".pxp\" /C";
  TOneCopy fourth("site", FastTiming);
  EXPECT_EQ(fourth.Start(longestPath, false), TOneCopyOutcome::Forwarded);
  ASSERT_TRUE(WaitForCommand(first, command));
  EXPECT_EQ(command, longestPath);

  // An empty command only asks the running copy to come to the front.
  TOneCopy third("site", FastTiming);
  EXPECT_EQ(third.Start("", false), TOneCopyOutcome::Forwarded);
  ASSERT_TRUE(WaitForCommand(first, command));
  EXPECT_EQ(command, "");

  // Another instance name is another program.
  TOneCopy other("other", FastTiming);
  EXPECT_EQ(other.Start("", false), TOneCopyOutcome::Run);
}

TEST_F(OneCopyTest, TheReceiverReadsAtMostTheLongestCommand) {
  TOneCopy first("site", FastTiming);
  ASSERT_EQ(first.Start("", false), TOneCopyOutcome::Run);
  // A sender that does not keep to the limit.
  const int peer = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Folder + "/site.socket";
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string longCommand(TOneCopy::MaxCommandLength + 400, 'x');
  ASSERT_EQ(write(peer, longCommand.data(), longCommand.size()), ssize_t(longCommand.size()));
  std::string command;
  ASSERT_TRUE(WaitForCommand(first, command));
  EXPECT_EQ(command, std::string(TOneCopy::MaxCommandLength, 'x'));
  close(peer);
}

// A command the channel cannot carry is never sent cut short or empty: the copy that got it runs
// it itself when it is the first, and otherwise is told so.
TEST_F(OneCopyTest, ACommandTooLongToSendIsNeverSent) {
  const std::string longCommand(TOneCopy::MaxCommandLength + 1, 'x');
  {
    TOneCopy first("site", FastTiming);
    EXPECT_EQ(first.Start(longCommand, false), TOneCopyOutcome::Run);
  }
  TOneCopy first("site", FastTiming);
  ASSERT_EQ(first.Start("", false), TOneCopyOutcome::Run);
  for (const bool halt : {false, true}) {
    TOneCopy second("site", FastTiming);
    EXPECT_EQ(second.Start(longCommand, halt), TOneCopyOutcome::TooLong);
  }
  std::string command;
  EXPECT_FALSE(first.ReceiveCommand(command)) << "nothing was sent";
  TOneCopy fits("site", FastTiming);
  EXPECT_EQ(fits.Start(longCommand.substr(1), false), TOneCopyOutcome::Forwarded);
}

TEST_F(OneCopyTest, HaltWaitsForTheRunningCopyToEnd) {
  const pid_t child = StartFirstCopy();
  ASSERT_GT(child, 0);
  TOneCopy halting("site", FastTiming);
  EXPECT_EQ(halting.Start("/H", true), TOneCopyOutcome::Halted);
  // The first copy ended because it was told to halt, not because the test gave up on it.
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(OneCopyTest, HaltWithNoCopyRunningEndsAtOnce) {
  TOneCopy halting("site", FastTiming);
  EXPECT_EQ(halting.Start("/H", true), TOneCopyOutcome::Halted);
  EXPECT_EQ(halting.ListenDescriptor(), -1) << "a halting copy never serves commands";
}

TEST_F(OneCopyTest, HaltGivesUpWhenTheRunningCopyStays) {
  TOneCopy first("site", FastTiming);
  ASSERT_EQ(first.Start("", false), TOneCopyOutcome::Run);
  TOneCopy halting("site", FastTiming);
  EXPECT_EQ(halting.Start("/H", true), TOneCopyOutcome::HaltTimedOut);
}

TEST_F(OneCopyTest, ACopyThatDiedBlocksNothing) {
  const pid_t child = StartFirstCopy();
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(std::filesystem::exists(Folder + "/site.socket")) << "the dead copy's socket stays";

  TOneCopy next("site", FastTiming);
  ASSERT_EQ(next.Start("a.pxp", false), TOneCopyOutcome::Run);
  TOneCopy second("site", FastTiming);
  EXPECT_EQ(second.Start("b.pxp", false), TOneCopyOutcome::Forwarded);
  std::string command;
  ASSERT_TRUE(WaitForCommand(next, command));
  EXPECT_EQ(command, "b.pxp");
}

TEST_F(OneCopyTest, ALockHolderThatTakesNoCommandIsNotReached) {
  const int holder = open((Folder + "/site.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  TOneCopy second("site", FastTiming);
  EXPECT_EQ(second.Start("a.pxp", false), TOneCopyOutcome::NotReached);
  close(holder);
}

TEST_F(OneCopyTest, AFolderOthersCanOpenIsRefused) {
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case cases[] = {{"group may enter", 0710}, {"anyone may read", 0705}, {"open to all", 0777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod(Folder.c_str(), c.mode), 0);
    TOneCopy copy("site", FastTiming);
    EXPECT_EQ(copy.Start("", false), TOneCopyOutcome::Failed);
    EXPECT_NE(copy.Failure().find("other users can open it"), std::string::npos) << copy.Failure();
    EXPECT_FALSE(std::filesystem::exists(Folder + "/site.lock")) << "nothing is made there";
  }
  ASSERT_EQ(chmod(Folder.c_str(), 0700), 0);

  // A link to a private folder is not taken either: whoever owns the link's folder could change it.
  const std::string link = Folder + "-link";
  ASSERT_EQ(symlink(Folder.c_str(), link.c_str()), 0);
  {
    ScopedEnvironment linked("XDG_RUNTIME_DIR", link);
    TOneCopy copy("site", FastTiming);
    EXPECT_EQ(copy.Start("", false), TOneCopyOutcome::Failed);
    EXPECT_NE(copy.Failure().find("not a folder"), std::string::npos) << copy.Failure();
  }
  unlink(link.c_str());
}

TEST_F(OneCopyTest, WithoutARuntimeFolderAPrivateOneIsMadeInTheTemporaryFolder) {
  ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnvironment temporary("TMPDIR", Folder);
  ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", Folder + "/config");
  std::string reason;
  const std::string folder = TOneCopy::InstanceFolder(reason);
  EXPECT_EQ(folder, Folder + "/pluvexis-" + std::to_string(geteuid()) + "/") << reason;
  struct stat status{};
  ASSERT_EQ(stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(Folder + "/config")) << "the fallback is made only when needed";
}

// Anybody may take the name in the shared temporary folder first; that must not keep the user
// from starting the program. The fallback in the user's settings folder is held to the same test.
TEST_F(OneCopyTest, ATemporaryFolderNameTakenByOthersFallsBackToThePrivateSettingsFolder) {
  ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnvironment temporary("TMPDIR", Folder);
  ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", Folder + "/config");
  const std::string shared = Folder + "/pluvexis-" + std::to_string(geteuid());
  const std::string fallback = Folder + "/config/run/";
  struct Case {
    const char* name;
    bool (*take)(const std::string& shared);
    const char* refusal;
  };
  const Case cases[] = {
      {"a folder others can open", [](const std::string& name) { return mkdir(name.c_str(), 0777) == 0 &&
                                                                     chmod(name.c_str(), 0777) == 0; },
       "other users can open it"},
      {"a file", [](const std::string& name) { return creat(name.c_str(), 0600) >= 0; }, "not a folder"},
      // Only the superuser can give a folder away: others can only make their own, as here.
      {"another user's folder",
       [](const std::string& name) { return geteuid() == 0 && mkdir(name.c_str(), 0700) == 0 &&
                                            chown(name.c_str(), 65534, 65534) == 0; },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(shared);
    if (!c.take(shared)) continue;  // another user's folder needs the superuser to make
    std::string reason;
    EXPECT_EQ(TOneCopy::InstanceFolder(reason), fallback) << reason;
    struct stat status{};
    ASSERT_EQ(lstat(fallback.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());
    TOneCopy copy("site", FastTiming);
    EXPECT_EQ(copy.Start("", false), TOneCopyOutcome::Run) << copy.Failure();
    EXPECT_TRUE(std::filesystem::exists(fallback + "site.socket"));

    // A fallback others can open is refused as strictly, with both reasons.
    ASSERT_EQ(chmod(fallback.c_str(), 0755), 0);
    EXPECT_EQ(TOneCopy::InstanceFolder(reason), "");
    EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    const std::string fallbackRefused =
        fallback.substr(0, fallback.size() - 1) + " for the program's lock: other users can open it";
    EXPECT_NE(reason.find(fallbackRefused), std::string::npos) << reason;
    ASSERT_EQ(chmod(fallback.c_str(), 0700), 0);
  }
}

TEST_F(OneCopyTest, InstanceNamesAreFileNames) {
  ScopedEnvironment name("PLUVEXIS_INSTANCE", "../a b/c");
  EXPECT_EQ(TOneCopy::DefaultInstanceName(), ".._a_b_c");
  ScopedEnvironment unset("PLUVEXIS_INSTANCE", std::nullopt);
  EXPECT_EQ(TOneCopy::DefaultInstanceName(), "pluvexis");
}

}  // namespace
