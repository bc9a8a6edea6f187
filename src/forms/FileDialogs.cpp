// The file dialogs service and its Qt default.
#include "forms/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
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
  FitFileDialog(dialog);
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

namespace {

// The columns after the name as wide as the folder's entries need (never narrower than they are),
// then the dialog as wide as the columns, within the screen it stands on.
void FitColumnsToFolder(QFileDialog& dialog, QTreeView& view) {
  QHeaderView* header = view.header();
  int columns = 0;
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    if (i > 0) {
      const int before = header->sectionSize(i);
      view.resizeColumnToContents(i);
      if (header->sectionSize(i) < before) header->resizeSection(i, before);
    }
    columns += header->sectionSize(i);
  }
  const int missing = columns + view.verticalScrollBar()->sizeHint().width() - view.viewport()->width();
  const QScreen* screen = dialog.screen();
  if (missing <= 0 || screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = dialog.geometry();
  frame.setWidth(std::min(frame.width() + missing, area.width()));
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  dialog.setGeometry(frame);
}

// Fits the detail view's columns as it comes into sight (the detail view chosen, or the dialog
// shown in it) and as each folder is listed while it is in sight.
class TColumnFitter : public QObject {
public:
  TColumnFitter(QFileDialog& dialog, QTreeView& view) : QObject(&dialog), FDialog(dialog), FView(view) {
    view.installEventFilter(this);
    if (auto* model = dialog.findChild<QFileSystemModel*>())
      connect(model, &QFileSystemModel::directoryLoaded, this, [this] { FitInSight(); });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FView && event->type() == QEvent::Show) FitInSight();
    return false;
  }

private:
  void FitInSight() {
    if (FView.isVisible()) FitColumnsToFolder(FDialog, FView);
  }

  QFileDialog& FDialog;
  QTreeView& FView;
};

}  // namespace

void FitFileDialog(QFileDialog& dialog) {
  constexpr int SizeColumn = 1;  // after the name
  QTreeView* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr || view->header()->count() <= SizeColumn) return;
  QHeaderView* header = view->header();
  // The text's width with the room a cell leaves on either side of it.
  const int widest = view->fontMetrics().horizontalAdvance(QStringLiteral("1023 bytes")) +
                     2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
  if (header->sectionSize(SizeColumn) < widest) header->resizeSection(SizeColumn, widest);
  // The type and date columns are cut at the width the dialog opens with: each folder listed
  // widens them to its entries, and the dialog with them.
  new TColumnFitter(dialog, *view);
}
