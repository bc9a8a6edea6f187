// The TR-20 import driver.
#include "exchange/TR20Import.h"

#include "exchange/Import20Dos.h"
#include "exchange/Import20Win.h"
#include "exchange/ImportFolder.h"
#include "exchange/TR20.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Sutils.h"

namespace {

// Sequential node numbers while the import runs, so new nodes continue from the last one.
class TSequentialNumbers {
public:
  TSequentialNumbers() : FSaved(Settings().SeqNodeNum) { Settings().SeqNodeNum = true; }
  ~TSequentialNumbers() { Settings().SeqNodeNum = FSaved; }
  TSequentialNumbers(const TSequentialNumbers&) = delete;
  TSequentialNumbers& operator=(const TSequentialNumbers&) = delete;

private:
  bool FSaved;
};

TImportReport ReadTR20File(const std::string& tr20File, TProject& project, TImportProgress* progress) {
  const std::string extension = LowerCase(ExtractFileExt(tr20File));
  if (extension == ".dat") return ImportTR20Dos(tr20File, project, progress);
  if (extension == ".inp") return ImportTR20Win(tr20File, project, progress);
  throw Exception("Unkown TR-20 extension: " + ExtractFileExt(tr20File));
}

}  // namespace

TTR20ImportResult ImportTR20ToFile(const std::string& tr20File, const std::string& projectFile,
                                   TImportProgress* progress) {
  const std::string folder = IncludeTrailingSlash(ExtractFilePath(projectFile));
  TProject project;
  LoadProjectFromFile(project, IncludeTrailingSlash(Settings().DataFolder) + TR20TemplateName,
                      lmSkipDuplicates, lsAllSections);
  TImportFolder work(folder);
  project.Name = ChangeFileExt(ExtractFileName(projectFile), "");
  project.Path = work.Path();

  TTR20ImportResult result;
  {
    TSequentialNumbers sequential;
    try {
      const TImportReport report = ReadTR20File(tr20File, project, progress);
      result.Skipped = report.Skipped;
      result.Messages = report.Messages;
    } catch (const EImportCancelled&) {
      throw;
    } catch (const Exception& error) {
      result.FailureMessage = error.Message;
    }
  }
  project.Path = folder;
  DeleteProjectFiles(projectFile);
  work.MoveFilesTo(folder);
  SaveProjectToFile(project, projectFile);
  return result;
}
