// Choosing another project file.
#include "forms/OtherProject.h"

#include "project/Futils.h"
#include "forms/FileDialogs.h"

bool ChooseOtherProject(const std::string& title, const std::string& folder, std::string& fileName,
                        int helpContext) {
  TFileDialogRequest request;
  request.Title = title;
  request.Filter = "Pluvexis Project (*.pxp)|*.pxp";
  request.DefaultExt = "pxp";
  request.Folder = folder;
  request.MustExist = true;
  request.HelpContext = helpContext;
  if (!FileDialogs().OpenFile(request, fileName)) return false;
  fileName = ForceExtension(fileName, ".pxp");
  return true;
}
