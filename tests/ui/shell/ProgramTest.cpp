// The program as users start it, without a display: its exit codes, a second copy handing over
// its command, halting, a copy that was killed, and a lock folder others could open.
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileLock.h"
#include "platform/TestFiles.h"

namespace {

constexpr int FinishMs = 30000;  // far beyond a start, a load and an end, so only a hang trips it

class ProgramTest : public testing::Test {
protected:
  ProgramTest() : Folder(MakeFolder("pluvexis-program-")) {
    Runtime = Folder + "runtime";
    Config = Folder + "config";
    std::filesystem::create_directories(Runtime);
    std::filesystem::create_directories(Config);
    chmod(Runtime.c_str(), 0700);
    Projects = Folder + "projects/";
    std::filesystem::create_directories(Projects);
  }
  ~ProgramTest() override {
    for (QProcess* process : Running) {
      process->kill();
      process->waitForFinished(FinishMs);
      delete process;
    }
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  static std::string MakeFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern + "/";
  }

  std::string Copy(const std::string& fixture, const std::string& name = {}) {
    const std::string target = Projects + (name.empty() ? fixture : name);
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/shell/" + fixture, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }

  QProcess* Prepare(const QStringList& arguments) {
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(Runtime));
    environment.insert("PLUVEXIS_CONFIG_DIR", QString::fromStdString(Config));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("PLUVEXIS_INSTANCE");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(Projects));
    process->setProgram(PLUVEXIS_PROGRAM);
    process->setArguments(arguments);
    return process;
  }

  struct TRun {
    bool Finished = false;
    int ExitCode = -1;
    std::string Errors;  // standard error
  };

  // Runs the program to its end.
  TRun Run(const QStringList& arguments) {
    QProcess* process = Prepare(arguments);
    process->start();
    TRun run;
    run.Finished = process->waitForFinished(FinishMs);
    if (!run.Finished) process->kill();
    process->waitForFinished(FinishMs);
    run.ExitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.Errors = process->readAllStandardError().toStdString();
    delete process;
    return run;
  }

  // Starts a copy that keeps running; it is killed at the end of the test if it still runs.
  QProcess* StartFirstCopy(const QStringList& arguments) {
    QProcess* process = Prepare(arguments);
    Running.push_back(process);
    process->start();
    EXPECT_TRUE(process->waitForStarted(FinishMs));
    // It listens once its socket is there.
    EXPECT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(Runtime + "/pluvexis.socket"); }, FinishMs));
    return process;
  }

  const std::string Folder;
  std::string Runtime;
  std::string Config;
  std::string Projects;
  std::vector<QProcess*> Running;
};

TEST_F(ProgramTest, ExitCodesWithoutADisplay) {
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  WriteTestFile(Projects + "Bad.pxp", "[Pluvexis]\r\nTimeInc=abc\r\n");
  struct Case {
    const char* name;
    QStringList arguments;
    bool succeeds;
  };
  const Case cases[] = {
      {"open, close and end", {"Site.pxp", "/S", "/C", "/E"}, true},
      {"a project that fails to load", {"Bad.pxp", "/S", "/C", "/E"}, false},
      {"an unknown switch", {"Site.pxp", "/S", "/Q", "/C", "/E"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Run(c.arguments);
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode == 0, c.succeeds) << run.ExitCode << " " << run.Errors;
    EXPECT_EQ(ReadTestFile(site), original) << "opened and closed, never changed";
    EXPECT_FALSE(std::filesystem::exists(site + ".bku"));
  }
  EXPECT_EQ(FolderEntries(Projects), (std::vector<std::string>{"Bad.pxp", "Site.pxp"}));
}

TEST_F(ProgramTest, ASubAreaExportFromTheCommandLine) {
  Copy("Site.pxp");
  const TRun run = Run({"Site.pxp", "/S", "Out.csv/XA", "/C", "/E"});
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ReadTestFile(Projects + "Out.csv").rfind("\"Node\nNumber\",", 0), 0u);
}

TEST_F(ProgramTest, ASecondCopyHandsItsCommandToTheFirstAndHaltWaitsForItsEnd) {
  QProcess* first = StartFirstCopy({"/S"});
  const std::string two = Copy("Site.pxp", "Two.pxp");

  // The second copy ends at once; the first opens the project. "/E" was for the second copy
  // only: the first goes on running.
  const TRun second = Run({"Two.pxp", "/E"});
  ASSERT_TRUE(second.Finished);
  EXPECT_EQ(second.ExitCode, 0) << second.Errors;
  EXPECT_TRUE(QTest::qWaitFor([&] { return TFileLock::HeldByAnother(two); }, FinishMs))
      << "the first copy opened the project, holding its file";
  EXPECT_EQ(first->state(), QProcess::Running);

  const TRun halt = Run({"/H"});
  ASSERT_TRUE(halt.Finished);
  EXPECT_EQ(halt.ExitCode, 0) << halt.Errors;
  EXPECT_FALSE(TFileLock::HeldByAnother(two)) << "the halt returned before the first copy ended";
  ASSERT_TRUE(first->waitForFinished(FinishMs));
  EXPECT_EQ(first->exitCode(), 0) << "nothing was left unsaved";
}

TEST_F(ProgramTest, HaltWithNoCopyRunningEndsAtOnce) {
  const TRun halt = Run({"/H"});
  ASSERT_TRUE(halt.Finished);
  EXPECT_EQ(halt.ExitCode, 0) << halt.Errors;
  EXPECT_TRUE(FolderEntries(Config).empty()) << "it ended before its settings were read or written";
}

TEST_F(ProgramTest, ACopyThatWasKilledBlocksNothing) {
  QProcess* first = StartFirstCopy({"/S"});
  first->kill();
  ASSERT_TRUE(first->waitForFinished(FinishMs));
  Copy("Site.pxp");
  const TRun next = Run({"Site.pxp", "/S", "/C", "/E"});
  ASSERT_TRUE(next.Finished);
  EXPECT_EQ(next.ExitCode, 0) << next.Errors;
}

TEST_F(ProgramTest, ALockFolderOthersCanOpenIsRefused) {
  chmod(Runtime.c_str(), 0755);
  const TRun run = Run({"/S", "/E"});
  ASSERT_TRUE(run.Finished);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Errors.find("other users can open it"), std::string::npos) << run.Errors;
  EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
}

// Logout, shutdown and kill end the program as "/H" would: the unsaved work in the backup, the
// command socket gone, and the session's settings saved.
TEST_F(ProgramTest, TermAndHangUpKeepTheUnsavedWork) {
  const std::string site = Projects + "Site.pxp";
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    for (const std::string& leftOver : {site + ".bku", Projects + "Out.csv", Config + "/settings.ini"})
      std::filesystem::remove(leftOver);
    Copy("Site.pxp");
    const std::string original = ReadTestFile(site);
    WriteTestFile(Projects + "Other.pxp",
                  "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                  "Name=Added\r\nXYPos=50 -40\r\n");
    QProcess* first = StartFirstCopy({"/S", "Site.pxp", "Other.pxp/A", "Out.csv/XA"});
    // The export runs after the addition: once it is there, the project holds unsaved changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out.csv"); }, FinishMs));
    ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), signalNumber), 0);
    ASSERT_TRUE(first->waitForFinished(FinishMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << "the signal's default action killed it";
    EXPECT_EQ(first->exitCode(), 1) << "work was left unsaved";
    const std::string errors = first->readAllStandardError().toStdString();
    EXPECT_NE(ReadTestFile(site + ".bku").find("Number=9P"), std::string::npos) << errors;
    EXPECT_EQ(ReadTestFile(site), original);
    EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
    EXPECT_TRUE(std::filesystem::exists(Config + "/settings.ini")) << "the session was saved";
  }
}

// The limit on a command's length is the channel's between copies: a copy runs a longer command
// line of its own whole, and a second copy says it cannot pass it on, rather than dropping it.
TEST_F(ProgramTest, ACommandLineLongerThanTheChannelCarries) {
  const std::string site = Copy("Site.pxp");
  QStringList arguments = {"Site.pxp"};
  for (int i = 0; i < 100; ++i) arguments << "/S";
  arguments << "/C" << "/E";
  const TRun alone = Run(arguments);
  ASSERT_TRUE(alone.Finished) << "the program hung";
  EXPECT_EQ(alone.ExitCode, 0) << alone.Errors;

  QProcess* first = StartFirstCopy({"/S"});
  const TRun second = Run(arguments);
  ASSERT_TRUE(second.Finished);
  EXPECT_NE(second.ExitCode, 0);
  EXPECT_NE(second.Errors.find("Pluvexis command too long"), std::string::npos) << second.Errors;
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_FALSE(TFileLock::HeldByAnother(site)) << "the running copy was given nothing";
}

// A failure to save the settings as the program ends is a failure of the run, said without the
// message's raw line breaks.
TEST_F(ProgramTest, SettingsThatCannotBeSavedEndTheRunWithAFailure) {
  WriteTestFile(Folder + "file", "");
  Config = Folder + "file/config";  // under a file: no folder can be made there, not even by root
  const TRun run = Run({"/S", "/E"});
  ASSERT_TRUE(run.Finished);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Errors.find("settings"), std::string::npos) << run.Errors;
  EXPECT_EQ(run.Errors.find('\r'), std::string::npos) << run.Errors;
}

// A user and group id that no account and no group uses, for running the program unprivileged.
uid_t ThrowawayUserId() {
  uid_t id = 61000;
  while (getpwuid(id) || getgrgid(id)) ++id;
  return id;
}

TEST_F(ProgramTest, AProjectThatCanBeNeitherSavedNorBackedUpEndsTheRunWithAFailure) {
  // The superuser may write into a read-only folder, so then the program runs as a throwaway
  // user, from a copy of its installation that user can reach.
  const bool superuser = geteuid() == 0;
  QString program = PLUVEXIS_PROGRAM;
  const uid_t user = superuser ? ThrowawayUserId() : geteuid();
  if (superuser) {
    const std::string install = Folder + "install/";
    std::filesystem::create_directories(install + "examples");
    std::filesystem::copy(std::filesystem::path(PLUVEXIS_PROGRAM).parent_path() / "data", install + "data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(PLUVEXIS_PROGRAM, install + "pluvexis");
    program = QString::fromStdString(install + "pluvexis");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
      chown(entry.path().c_str(), user, user);
    chown(Folder.c_str(), user, user);
    chmod(Folder.c_str(), 0755);
  }
  const std::string site = Copy("Site.pxp");
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  chown(site.c_str(), user, user);
  const std::string original = ReadTestFile(site);
  chmod(Projects.c_str(), 0555);  // the project file stays writable; its folder takes no new file

  QProcess* process = Prepare({"/S", "Site.pxp", "Other.pxp/A", "/C", "/E"});
  if (superuser) {
    process->setProgram("setpriv");
    process->setArguments(QStringList{"--reuid=" + QString::number(user), "--regid=" + QString::number(user),
                                      "--clear-groups", program} +
                          process->arguments());
  }
  process->start();
  const bool finished = process->waitForFinished(FinishMs);
  if (!finished) process->kill();
  process->waitForFinished(FinishMs);
  const std::string errors = process->readAllStandardError().toStdString();
  const int exitCode = process->exitCode();
  delete process;
  chmod(Projects.c_str(), 0755);

  ASSERT_TRUE(finished) << "the program hung";
  EXPECT_NE(exitCode, 0) << errors;
  EXPECT_NE(errors.find("could not be kept"), std::string::npos) << errors;
  EXPECT_EQ(ReadTestFile(site), original) << "the project file stands as it was";
  EXPECT_EQ(FolderEntries(Projects), (std::vector<std::string>{"Other.pxp", "Site.pxp"}));
}

}  // namespace
