// The network settings dialog.
#include "shell/NetSet.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/NetworkFolder.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

TFolderPicker InstalledPicker;

bool PickFolder(const std::string& prompt, const std::string& start, std::string& folder) {
  if (InstalledPicker) return InstalledPicker(prompt, start, folder);
  const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), ModelTextToQt(prompt),
                                                           QString::fromStdString(start));
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

}  // namespace

TFolderPicker SetFolderPicker(TFolderPicker picker) { return std::exchange(InstalledPicker, std::move(picker)); }

TNetSetForm::TNetSetForm(QWidget* parent) : TDialog1Form(parent) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Network Settings"));
  auto* layout = new QGridLayout(ClientArea);
  layout->addWidget(new QLabel(QStringLiteral("Network file location:"), ClientArea), 0, 0, 1, 2);
  NetPathEdit = new QLineEdit(ClientArea);
  NetPathEdit->setReadOnly(true);
  NetPathEdit->setMinimumWidth(NetPathEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
  NetPathEdit->setToolTip(QStringLiteral("Folder of a shared Pluvexis installation (empty: none)"));
  layout->addWidget(NetPathEdit, 1, 0, 1, 2);
  btnBrowse = new QPushButton(QStringLiteral("Select Folder"), ClientArea);
  btnReset = new QPushButton(QStringLiteral("Reset Folder"), ClientArea);
  btnBrowse->setToolTip(QStringLiteral("Choose the folder of the shared installation"));
  btnReset->setToolTip(QStringLiteral("Use no shared installation"));
  layout->addWidget(btnBrowse, 2, 0);
  layout->addWidget(btnReset, 2, 1);
  connect(btnBrowse, &QPushButton::clicked, this, &TNetSetForm::btnBrowseClick);
  connect(btnReset, &QPushButton::clicked, this, &TNetSetForm::btnResetClick);
}

void TNetSetForm::FormShow() {
  TDialog1Form::FormShow();
  NetPathEdit->setText(ModelTextToQt(Settings().NetProgPath));
}

void TNetSetForm::btnBrowseClick() {
  std::string folder;
  if (!PickFolder("Select location of shared Pluvexis installation",
                                QtTextToModel(NetPathEdit->text()), folder))
    return;
  folder = IncludeTrailingSlash(folder);
  // A folder counts as an installation only when it holds this very program.
  if (!FileExists(folder + RunningProgramName())) {
    ShowMessageDlg("Network files not found at\r\r" + folder, mtError, mbOK, {}, mrNone, 0, NotFoundHelp);
    return;
  }
  NetPathEdit->setText(ModelTextToQt(folder));
}

void TNetSetForm::btnResetClick() { NetPathEdit->clear(); }

void TNetSetForm::btnOKClick() {
  const std::string chosen = QtTextToModel(NetPathEdit->text());
  if (!SameText(chosen, Settings().NetProgPath))
    ShowMessageDlg("New location will be implemented\rthe next time you run Pluvexis.", mtInformation, mbOK);
  Settings().NetProgPath = chosen;
  accept();
}
