// The file dialogs service and its Qt default.
#include "forms/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>

#include <utility>

#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "project/Sutils.h"

namespace {

TFileDialogService QtDialogs;
TFileDialogService* Installed = nullptr;

QString ToPath(const std::string& name) { return FileNameToQt(name); }

// The extension of a filter of one plain pattern ("RCN File (*.rcn)": "rcn"); else empty.
QString SingleExtension(const QString& filter) {
  static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
  const QRegularExpressionMatch match = single.match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

bool RunDialog(const TFileDialogRequest& request, bool save, std::string& fileName) {
  QFileDialog dialog(QApplication::activeWindow(), ModelTextToQt(request.Title), ToPath(request.Folder));
  dialog.setNameFilters(QtNameFilters(request.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile
                          : (request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (!request.DefaultExt.empty()) {
    dialog.setDefaultSuffix(ToPath(request.DefaultExt));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      const QString extension = SingleExtension(filter);
      if (!extension.isEmpty()) dialog.setDefaultSuffix(extension);
    });
  }
  if (request.FilterIndex > 0 && request.FilterIndex <= dialog.nameFilters().size())
    dialog.selectNameFilter(dialog.nameFilters().at(request.FilterIndex - 1));
  if (!request.AcceptLabel.empty()) dialog.setLabelText(QFileDialog::Accept, ModelTextToQt(request.AcceptLabel));
  if (!request.FileName.empty()) dialog.selectFile(FileNameToQt(request.FileName));
  FitFileSizeColumn(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().front().toStdString();
  return true;
}

}  // namespace

bool TFileDialogService::OpenFile(const TFileDialogRequest& request, std::string& fileName) {
  return RunDialog(request, false, fileName);
}

bool TFileDialogService::SaveFile(const TFileDialogRequest& request, std::string& fileName) {
  return RunDialog(request, true, fileName);
}

TFileDialogService& FileDialogs() { return Installed ? *Installed : QtDialogs; }

TFileDialogService* SetFileDialogs(TFileDialogService* service) {
  return std::exchange(Installed, service);
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  const QStringList parts = ModelTextToQt(filter).split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    const int parenthesis = description.indexOf(QLatin1Char('('));
    if (parenthesis >= 0) description = description.left(parenthesis).trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  return filters;
}

std::string NewProjectFolder() {
  const TProgramSettings& settings = Settings();
  const std::string folder =
      settings.ProjPath.empty() ? std::string() : IncludeTrailingSlash(settings.ProjPath);
  const bool samples =
      !settings.ProjDir1.empty() && SameText(folder, IncludeTrailingSlash(settings.ProjDir1));
  if (!folder.empty() && !samples && FolderExists(folder)) return folder;
  return IncludeTrailingSlash(QtTextToModel(QDir::homePath()));
}

void FitFileSizeColumn(QFileDialog& dialog) {
  constexpr int SizeColumn = 1;  // after the name
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    if (header->count() <= SizeColumn) continue;
    // The text's width with the room a cell leaves on either side of it.
    const int widest = view->fontMetrics().horizontalAdvance(QStringLiteral("1023 bytes")) +
                       2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
    if (header->sectionSize(SizeColumn) < widest) header->resizeSection(SizeColumn, widest);
  }
}
