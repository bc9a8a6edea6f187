// The TR-20 import driver.
#include "exchange/TR20Import.h"

#include "exchange/Import20Dos.h"
#include "exchange/Import20Win.h"
#include "exchange/ImportFolder.h"
#include "exchange/ImportReadBack.h"
#include "exchange/TR20.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"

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

// The rainfall and unit-hydrograph files the import writes beside the project replace files of
// those names there only when the user says so: another project there may run on them. No, the
// default, ends the import with nothing written.
void AskBeforeReplacingDataFiles(const TImportFolder& work, const std::string& folder) {
  const std::vector<std::string> replaced = work.FilesReplacedIn(folder);
  if (replaced.empty()) return;
  std::string names;
  for (const std::string& file : replaced) names += "\r" + file;
  const std::string question =
      std::string(replaced.size() == 1 ? "The import writes this file beside the project, where a file of that name "
                                         "stands with other content:\r"
                                       : "The import writes these files beside the project, where files of those "
                                         "names stand with other content:\r") +
      names + "\r\rOther projects there may run on " + (replaced.size() == 1 ? "it" : "them") +
      ". Replace " + (replaced.size() == 1 ? "it" : "them") + "? No imports nothing.";
  if (ShowMessageDlg(question, mtWarning, mbYes | mbNo, {}, mrNone, 0, 0, mrNo) != mrYes)
    throw EImportCancelled();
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
  TImportReport report;
  const std::string refusal = "Cannot import " + tr20File + " as " + projectFile;
  try {
    RefuseReplacingUnsavedWork(projectFile, refusal);
    TSequentialNumbers sequential;
    report = ReadTR20File(tr20File, project, progress);
    // The events in the order the project keeps them, as the project reader lists them.
    project.RainEvents.Sort();
    project.Path = folder;
    const std::string bytes = ProjectFileBytes(project);
    // Read back as the project will be opened, beside the files the import wrote.
    ReadBackProject(bytes, projectFile, work.Path(),
                    [&](const std::string& header, const std::string& key) -> std::string {
                      if (header.empty()) return tr20File;
                      const auto found = report.Origins.find(SectionKey(header, key));
                      if (found == report.Origins.end() || found->second < 0) return {};
                      return tr20File + ", line " + IntToStr(found->second + 1);
                    });
    AskBeforeReplacingDataFiles(work, folder);
    // The data files first, as the project names them; the project replaced only by the whole new
    // file. A failure leaves no file the import made where none stood.
    ReplaceProjectFile(projectFile, refusal, [&] {
      const auto made = work.MoveFilesTo(folder);
      try {
        WriteFileAtomic(projectFile, bytes);
      } catch (const Exception&) {
        TImportFolder::RemoveMoved(made);
        throw;
      }
    });
  } catch (const EImportCancelled&) {
    throw;
  } catch (const Exception& error) {
    // Nothing is written: the user mends the file and imports it again.
    result.FailureMessage = error.Message;
    return result;
  }
  result.Skipped = report.Skipped;
  result.Messages = report.Messages;
  result.PassedOver = report.PassedOver;
  result.Origins = report.Origins;
  return result;
}
