// The installed print job service, with a default that prints nothing.
#include "project/PrintJob.h"

namespace {

TPrintJobService DefaultPrintJob;
TPrintJobService* InstalledPrintJob = &DefaultPrintJob;

}  // namespace

TPrintJobService& PrintJobService() { return *InstalledPrintJob; }

void SetPrintJobService(TPrintJobService* service) {
  InstalledPrintJob = service != nullptr ? service : &DefaultPrintJob;
}
