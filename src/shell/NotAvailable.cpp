// Commands whose dialog or window is not part of the program yet.
#include "shell/NotAvailable.h"

#include "platform/MessageDialog.h"
#include "project/Utils.h"
#include "project/PXTypes.h"

void NotAvailable(const std::string& what) { throw ENonFatal(what + " is not available yet."); }

void TellNotAvailable(const std::string& what) {
  ShowMessageDlg(what + " is not available yet.", mtInformation, mbOK);
}
