// Test helpers that run some of a test's steps in a child process: under a throwaway user (the
// acts of one user on another's files), or with chosen system calls failing as a file system
// without them makes them fail. The child reports a text back, which the test checks.
#pragma once

#include <cerrno>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A user and group id, from first on, that no account and no group uses.
inline uid_t UnusedUserId(uid_t first = 61000) {
  uid_t id = first;
  while (getpwuid(id) != nullptr || getgrgid(id) != nullptr) ++id;
  return id;
}

// A child process started to run prepare, then action, and to send back the text the action
// reports through a pipe.
struct TReportingChild {
  pid_t Process = -1;
  int Pipe = -1;  // the reading end
};

inline TReportingChild StartReportingChild(const std::function<bool()>& prepare,
                                           const std::function<std::string()>& action) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string report = prepare() ? action() : "child: not prepared";
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t written = write(ends[1], report.data() + done, report.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return {};
  }
  return {child, ends[0]};
}

// The child's report once it has ended: "child: not prepared" when prepare failed, "child: died"
// when the child ended otherwise, "child: not started" when it could not be.
inline std::string ChildReport(const TReportingChild& child) {
  if (child.Process < 0) return "child: not started";
  std::string report;
  char buffer[4096];
  for (ssize_t count; (count = read(child.Pipe, buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(count));
  close(child.Pipe);
  int status = 0;
  waitpid(child.Process, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child: died";
  return report;
}

// Runs prepare, then action, in a child process, and returns the text the action reports.
inline std::string ReportFromChild(const std::function<bool()>& prepare,
                                   const std::function<std::string()>& action) {
  return ChildReport(StartReportingChild(prepare, action));
}

// Runs the action in count child processes at once, each given its index; their reports in
// order.
inline std::vector<std::string> ReportsFromChildrenAtOnce(
    int count, const std::function<std::string(int index)>& action) {
  std::vector<TReportingChild> children;
  for (int index = 0; index < count; ++index)
    children.push_back(StartReportingChild([] { return true; }, [&action, index] { return action(index); }));
  std::vector<std::string> reports;
  for (const TReportingChild& child : children) reports.push_back(ChildReport(child));
  return reports;
}

// The action run as the user (and the group of the same id), with no other group: only the
// superuser may do this.
inline std::string ReportAsUser(uid_t user, const std::function<std::string()>& action) {
  return ReportFromChild(
      [user] {
        return setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
               setresuid(user, user, user) == 0;
      },
      action);
}

// A system call and the error it fails with.
struct TRefusedCall {
  long Call;
  int Error;
};

// The action run with the listed system calls failing, each with its error, as on a file system
// that does not have them (a FUSE mount refusing chmod, a FAT mount without links).
inline std::string ReportWithCallsRefused(const std::vector<TRefusedCall>& refused,
                                          const std::function<std::string()>& action) {
  return ReportFromChild(
      [&refused] {
#if defined(__x86_64__)
        constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
        constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
        return false;
#endif
        std::vector<sock_filter> filter = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        for (const TRefusedCall& call : refused) {
          filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call.Call), 0, 1));
          filter.push_back(BPF_STMT(BPF_RET | BPF_K,
                                    SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.Error) & SECCOMP_RET_DATA)));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
      },
      action);
}

// The same with every listed call failing with one error.
inline std::string ReportWithCallsRefused(const std::vector<long>& calls, int error,
                                          const std::function<std::string()>& action) {
  std::vector<TRefusedCall> refused;
  for (const long call : calls) refused.push_back({call, error});
  return ReportWithCallsRefused(refused, action);
}

// The system calls that change a file's permissions, and those that rename one.
inline std::vector<long> ChmodCalls() {
  std::vector<long> calls = {SYS_fchmod, SYS_fchmodat};
#ifdef SYS_chmod
  calls.push_back(SYS_chmod);
#endif
#ifdef SYS_fchmodat2
  calls.push_back(SYS_fchmodat2);
#endif
  return calls;
}
inline std::vector<long> RenameCalls() {
  std::vector<long> calls = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
  calls.push_back(SYS_rename);
#endif
  return calls;
}
// A file system without links and without the no-replace rename (FAT through FUSE): the rename
// with flags fails with EINVAL, a link with EPERM. Plain renames work.
inline std::vector<TRefusedCall> CallsOfAFileSystemWithoutLinks() {
  std::vector<TRefusedCall> refused = {{SYS_renameat2, EINVAL}, {SYS_linkat, EPERM}};
#ifdef SYS_link
  refused.push_back({SYS_link, EPERM});
#endif
  return refused;
}
