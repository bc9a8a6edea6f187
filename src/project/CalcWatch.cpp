// The calculation's turns for the interface, a few times a second.
#include "project/CalcWatch.h"

#include "platform/Services.h"

bool CalcStopAsked() {
  if (MessageLog().ShowWhenDue()) PlatformServices().EventPump->PollStop();
  return WorkStopAsked();
}
