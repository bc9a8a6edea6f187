// The platform's view of the program's settings.
#include "platform/PlatformSettings.h"

namespace {

TPlatformSettings BlankSettings;
// Points at the blank set or the caller's own, never at null, so PlatformSettings() can
// dereference it unchecked.
TPlatformSettings* InstalledSettings = &BlankSettings;

}  // namespace

TPlatformSettings& PlatformSettings() { return *InstalledSettings; }

void SetPlatformSettings(TPlatformSettings* settings) {
  InstalledSettings = settings ? settings : &BlankSettings;
}

std::string HelpPagesFolder() {
  const TPlatformSettings& settings = PlatformSettings();
  if (!settings.HelpFolder.empty()) return settings.HelpFolder;
  // An unknown program folder gives an empty result, not a relative "help/".
  return settings.ProgramFolder.empty() ? std::string() : settings.ProgramFolder + "help/";
}
