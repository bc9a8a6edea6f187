// Choosing another project file.
#include "forms/OtherProject.h"

#include "project/GivenFile.h"
#include "project/Utils.h"
#include "forms/FileDialogs.h"

namespace {

// The project file a name chosen leads to (GivenFile: ".pxp" after any other extension), for
// reading: false when it cannot be read there, said naming it; else fileName is set to it.
bool ReadableProjectFile(const std::string& name, std::string& fileName) {
  const std::string file = GivenFile(name, ".pxp");
  const std::string refusal = GivenFileRefusal("read", name, file, TGivenUse::Read, "a project file");
  if (!refusal.empty()) {
    ShowMessageDlg(refusal, mtError, mbOK);
    return false;
  }
  fileName = file;
  return true;
}

}  // namespace

bool ChooseOtherProject(const std::string& title, const std::string& folder, std::string& fileName,
                        int helpContext) {
  TFileDialogRequest request;
  request.Title = title;
  request.Filter = "Pluvexis Project (*.pxp)|*.pxp";
  request.DefaultExt = "pxp";
  request.Folder = folder;
  request.MustExist = true;
  request.HelpContext = helpContext;
  std::string chosen;
  if (!FileDialogs().OpenFile(request, chosen)) return false;
  return ReadableProjectFile(chosen, fileName);
}
