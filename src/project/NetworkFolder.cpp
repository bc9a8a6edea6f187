// The shared installation's check at start.
#include "project/NetworkFolder.h"

#include <filesystem>

#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Utils.h"

// Looks in the shared folder for a file named like the running executable, found through
// /proc/self/exe, and on a match points settings.DataFolder there.
std::string RunningProgramName() {
  std::error_code error;
  // With error passed in, a failed read is reported there instead of thrown, and the fixed name
  // below is used.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("pluvexis") : program.filename().string();
}

bool UseNetworkFolder(TProgramSettings& settings) {
  if (settings.NetProgPath.empty()) return true;
  const std::string folder = IncludeTrailingSlash(settings.NetProgPath);
  if (FileExists(folder + RunningProgramName())) {
    // For "/srv/px" this gives "/srv/px/data/" if that folder exists, else "/srv/px/".
    settings.DataFolder = FolderExists(folder + "data/") ? folder + "data/" : folder;
    return true;
  }
  // DataFolder keeps its earlier value here, and any answer but OK returns false.
  return ShowMessageDlg("Pluvexis network files not found:\r\r" + folder +
                            "\r\rSelect OK to use local files for this session.",
                        mtError, mbOK | mbCancel, {}, mrNone, 0, 9150) == mrOk;
}
