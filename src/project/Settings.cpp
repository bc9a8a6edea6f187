// The program-wide settings and their loading from and saving to the settings store.
#include "project/Settings.h"

TProgramSettings& Settings() {
  static TProgramSettings settings;
  return settings;
}
