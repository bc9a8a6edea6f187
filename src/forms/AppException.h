// Where an exception goes that a form's event handler does not catch itself: one program-wide
// handler, which the main window may replace with its own.
#pragma once

#include <exception>
#include <functional>

using TAppExceptionHandler = std::function<void(const std::exception&)>;

// Passes the exception to the installed handler. The default shows it in the message dialog
// (its help context kept) and then asks the application to end, unless its class is exactly
// ENonFatal.
void ApplicationException(const std::exception& error);
// Installs a handler (empty: the default) and returns the previous one.
TAppExceptionHandler SetAppExceptionHandler(TAppExceptionHandler handler);

// How many paint events are being handled now. A message box shown inside a paint would paint
// over it; an exception raised in one is shown once the paint is over.
int PaintingDepth();
// Counts one paint for its life.
class TPaintingScope {
public:
  TPaintingScope();
  ~TPaintingScope();
  TPaintingScope(const TPaintingScope&) = delete;
  TPaintingScope& operator=(const TPaintingScope&) = delete;
};

// Runs an event handler's body. Qt cannot carry an exception out of a slot, so one the body lets
// through stops here and goes to ApplicationException. Objects that are not exceptions pass on.
template <class Body>
void RunHandler(Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ApplicationException(error);
  }
}
