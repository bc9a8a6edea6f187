/*
 * Fills a table of service pointers with do-nothing objects; callers share that one table, made on
 * first use, and a reset overwrites whatever was installed in it.
 */
#include "platform/Services.h"

namespace {

TSoundService defaultSound;
TShellService defaultShell;
THelpService defaultHelp;
TBusyCursorService defaultBusyCursor;
TEventPumpService defaultEventPump;
TClipboardService defaultClipboard;

TPlatformServices Defaults() {
  return {&defaultSound, &defaultShell, &defaultHelp, &defaultBusyCursor, &defaultEventPump, &defaultClipboard};
}

}  // namespace

TPlatformServices& PlatformServices() {
  static TPlatformServices services = Defaults();
  return services;
}

void ResetPlatformServices() { PlatformServices() = Defaults(); }
