// Showing the failure of a piece of work.
#include "project/ShowFailure.h"

#include <exception>

#include "platform/Exception.h"
#include "project/Utils.h"

bool RunShowingFailure(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
  // Reached only once a message has been shown; an exception of a type that neither handler names
  // passes through to the caller instead.
  return false;
}
