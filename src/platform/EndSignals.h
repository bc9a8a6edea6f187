// The requests to end the program that arrive as signals: SIGTERM (kill, shutdown) and SIGHUP
// (logout, the terminal closing). A handler may do almost nothing safely, so it only writes the
// signal's number into a pipe; the event loop watches the pipe and ends the program as ordinary
// code, keeping the unsaved work first.
#pragma once

class TEndSignals {
public:
  // Installs the handlers for SIGTERM and SIGHUP, once per process. Returns the pipe's reading
  // end (non-blocking) for the caller to watch, or -1 when no pipe could be made (the signals
  // then keep their default action).
  static int Install();
  // Empties the pipe: the last signal that asked to end the program, 0 when none came.
  static int Take();
};
