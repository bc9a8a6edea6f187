// The requests to end the program that arrive as signals: SIGTERM (kill, shutdown), SIGHUP
// (logout, the terminal closing), SIGINT (Ctrl-C), SIGQUIT (Ctrl-\) and SIGXCPU (a soft limit
// on processor time, set by a login script or a batch system, run out). A handler may do almost
// nothing safely, so it only notes the request and writes the signal's number into a pipe; the
// event loop watches the pipe and ends the program as ordinary code, keeping the unsaved work
// first, and long work that pumps no events asks Requested between its steps.
// A write past a limit on file size (ulimit -f) would end the program by SIGXFSZ in the middle
// of a save: that signal is ignored, so the write fails with EFBIG and the save is refused, the
// work kept, as on a full disk.
#pragma once

class TEndSignals {
public:
  // Installs the handlers, once per process. Returns the pipe's reading end (non-blocking) for
  // the caller to watch, or -1 when no pipe could be made (the signals then keep their default
  // action; SIGXFSZ is ignored all the same).
  static int Install();
  // Empties the pipe: the last signal that asked to end the program, 0 when none came.
  static int Take();
  // Whether a signal has asked the program to end since Install. It stays asked: the request is
  // remembered until the program ends, whatever took the pipe's bytes.
  static bool Requested();
};
