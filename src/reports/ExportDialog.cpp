// The export save dialog on Qt, and the bookkeeping around it.
#include "reports/ExportDialog.h"

#include <QFileDialog>
#include <QStringList>

#include <algorithm>

#include "forms/FileDialogs.h"
#include "platform/MessageDialog.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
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
  // The name typed is the file written: a name of one of the dialog's types is written as that
  // type, any other takes the chosen type's extension after whatever it has.
  std::vector<std::string> extensions;
  for (int n = 1; !FilterExtension(filter, n).empty(); ++n) extensions.push_back(FilterExtension(filter, n));
  std::size_t kind = 0;
  const std::string fileName = FileToWrite(
      choice->FileName, extensions, static_cast<std::size_t>(std::max(choice->FilterIndex, 1) - 1), kind, "an export");
  // The type is remembered even where the user declines to replace the file.
  formatSetting = extensions.empty() ? std::string() : extensions[kind];
  if (fileName.empty()) return {};
  return TExportTarget{fileName, formatSetting};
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
