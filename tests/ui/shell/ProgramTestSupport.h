// The program run as users start it, without a display, in a folder of its own: its runtime and
// settings folders, the projects' folder, and a run to its end with its exit code and standard error.
#pragma once

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include "platform/TestFiles.h"
#include "HangGuard.h"

namespace {

constexpr int FinishMs = HangGuardMs;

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
    // As from a terminal, whatever ran the tests (a script's background job has Ctrl-C ignored,
    // which the program would keep ignored).
    process->setChildProcessModifier([] { ResetEndingSignals(); });
    return process;
  }

  static void ResetEndingSignals() {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU}) signal(signalNumber, SIG_DFL);
  }

  // Whether the signal waits to be delivered to the process (its handler not run yet).
  static bool SignalPending(qint64 process, int signalNumber) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    const unsigned long long bit = 1ULL << (signalNumber - 1);
    for (std::string line; std::getline(status, line);)
      if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
          (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
        return true;
    return false;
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

  // Starts a copy that keeps running for the commands of later copies, as it is asked to; it is
  // killed at the end of the test if it still runs.
  QProcess* StartFirstCopy(const QStringList& arguments) {
    QProcess* process = Prepare(arguments);
    KeepRunning(process);
    Running.push_back(process);
    process->start();
    EXPECT_TRUE(process->waitForStarted(FinishMs));
    // It listens once its socket is there.
    EXPECT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(Runtime + "/pluvexis.socket"); }, FinishMs));
    return process;
  }

  static void KeepRunning(QProcess* process) {
    QProcessEnvironment environment = process->processEnvironment();
    environment.insert("PLUVEXIS_KEEP_RUNNING", "1");
    process->setProcessEnvironment(environment);
  }

  const std::string Folder;
  std::string Runtime;
  std::string Config;
  std::string Projects;
  std::vector<QProcess*> Running;
};

}  // namespace
