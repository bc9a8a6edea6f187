// The export save dialog on Qt, and the bookkeeping around it.
#include "reports/ExportDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "forms/FileDialogs.h"
#include "platform/MessageDialog.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// The 1-based number of the chosen filter; the dialog may report it without its patterns.
int FilterNumber(const QStringList& filters, const QString& chosen) {
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) return i + 1;
  return 1;
}

class TQtSaveDialog : public TSaveDialogHook {
public:
  std::optional<TSaveDialogChoice> Ask(const TSaveDialogRequest& request) override {
    QFileDialog dialog(nullptr, ModelTextToQt(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The name's extension is settled after the dialog, and replacing is confirmed then.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
      dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.InitialFolder.empty()) dialog.setDirectory(ModelTextToQt(request.InitialFolder));
    dialog.selectFile(ModelTextToQt(request.FileName));
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // A name is the file system's bytes, not text to convert.
    return TSaveDialogChoice{dialog.selectedFiles().first().toStdString(),
                             FilterNumber(filters, dialog.selectedNameFilter())};
  }
};

TQtSaveDialog QtSaveDialog;
TSaveDialogHook* InstalledSaveDialog = &QtSaveDialog;

}  // namespace

TSaveDialogHook& SaveDialogHook() { return *InstalledSaveDialog; }

std::string ExportFilter(const std::vector<std::pair<std::string, std::string>>& kinds) {
  std::string patterns;
  for (const auto& kind : kinds) patterns += (patterns.empty() ? "*" : ";*") + kind.second;
  std::string filter;
  for (const auto& [description, extension] : kinds)
    filter += (filter.empty() ? "" : "|") + description + " (*" + extension + ")|" + patterns;
  return filter;
}

void SetSaveDialogHook(TSaveDialogHook* hook) {
  InstalledSaveDialog = hook ? hook : &QtSaveDialog;
}

std::optional<TExportTarget> ChooseExportFile(const std::string& title, int helpContext,
                                              const std::string& filter,
                                              std::string& formatSetting,
                                              const std::string& folder,
                                              const std::string& defaultName) {
  std::string& exportPath = Settings().ExportPath;
  TSaveDialogRequest request;
  request.Title = title;
  request.HelpContext = helpContext;
  request.Filter = filter;
  request.FilterIndex = FilterIndex(filter, formatSetting, 1);
  request.InitialFolder = exportPath.empty() ? folder : exportPath;
  request.FileName = SafeFileName(defaultName);
  const std::optional<TSaveDialogChoice> choice = SaveDialogHook().Ask(request);
  if (!choice) return {};

  // Folder names are compared exactly: on this system they differ by case.
  exportPath = ExtractFilePath(choice->FileName);
  if (exportPath == IncludeTrailingSlash(folder)) exportPath.clear();
  const std::string extension = FilterExtension(filter, choice->FilterIndex);
  formatSetting = extension;
  const std::string fileName = ForceExtension(choice->FileName, extension);
  if (FileExists(fileName) &&
      ShowMessageDlg(fileName + " already exists.\r\rDo you want to replace it?", mtConfirmation,
                     mbYes | mbNo) != mrYes)
    return {};
  return TExportTarget{fileName, extension};
}

void WriteChosenExport(const std::function<void()>& write) {
  try {
    write();
  } catch (const ENonFatal&) {
    throw;
  } catch (const Exception& error) {
    throw ENonFatal(error.Message, error.HelpContext);
  }
}
