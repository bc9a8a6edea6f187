// The requests to end the program that arrive as signals: every signal whose default action
// would end the process, SIGTERM (kill, shutdown), SIGHUP (logout, the terminal closing), SIGINT
// (Ctrl-C), SIGQUIT (Ctrl-\), SIGXCPU (a soft limit on processor time run out), SIGUSR1, SIGALRM,
// SIGPWR, the real-time signals and the others alike, taken from the system's own numbers rather
// than a list of names. A handler may do almost nothing safely, so it only notes the request and
// writes the signal's number into a pipe; the event loop watches the pipe and ends the program as
// ordinary code, keeping the unsaved work first, and long work that pumps no events asks
// Requested between its steps.
// Not taken: the signals a fault raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS), after which the program cannot go on; SIGKILL, which nothing may catch; and the
// signals a write of the program's own raises: a write past a limit on file size (ulimit -f,
// SIGXFSZ) or into a pipe nobody reads (SIGPIPE) would end the program in the middle of a save,
// so they are ignored, the write fails (EFBIG, EPIPE) and the save is refused, the work kept, as
// on a full disk.
#pragma once

#include <vector>

class TEndSignals {
public:
  // Installs the handlers, once per process. Returns the pipe's reading end (non-blocking) for
  // the caller to watch, or -1 when no pipe could be made (the signals then keep their default
  // action; SIGXFSZ is ignored all the same).
  static int Install();
  // The signals Install took as requests to end, in ascending order. None the program was started
  // with ignored is taken: it ends nothing, as whoever started the program asked (nohup's SIGHUP).
  // Besides the five above, taken over any other handler, a signal is taken only when it had its
  // default action: one a tool took before (a profiler's SIGPROF) stays the tool's.
  static std::vector<int> Handled();
  // Empties the pipe: the last signal that asked to end the program, 0 when none came.
  static int Take();
  // Whether a signal has asked the program to end since Install. It stays asked: the request is
  // remembered until the program ends, whatever took the pipe's bytes.
  static bool Requested();
};
