// The about box and the system facts it lists.
#include "shell/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Settings.h"
#include "routing/ChamberPrefabTrans.h"
#include "shell/ProgramIcon.h"

std::vector<std::string> AboutLines(const std::string& programTitle, int screenDpi) {
  const TProgramSettings& settings = Settings();
  return {programTitle,
          "Copyright (c) the Pluvexis authors",
          "",
          "Default Folder:   " + settings.ProjPath,
          "Samples Folder:  " + settings.ProjDir1,
          "Program Folder:   " + settings.ProgramFolder,
          "Prog.Data Folder: " + settings.DataFolder,
          "App.Data Folder:  " + settings.DataDir1,
          "",
          "Chamber translations: " + std::to_string(PrefabTransUseCount()) +
              "  Table size: " + std::to_string(PrefabTransCount()),
          "",
          "Screen DPI: " + std::to_string(screenDpi) +
              "   Resize Grids: " + (settings.ResizeGrids ? "True" : "False")};
}

TAboutBox::TAboutBox(QWidget* owner, const std::string& programTitle) : QDialog(owner) {
  setWindowTitle("About Pluvexis");
  setProperty("helpContext", HelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QHBoxLayout;
  ProgramIconLabel = new QLabel(this);
  ProgramIconLabel->setPixmap(ProgramIcon().pixmap(64, 64));
  title->addWidget(ProgramIconLabel);
  ProductName = new QLabel(ModelTextToQt(programTitle), this);
  QFont bold = ProductName->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.5);
  ProductName->setFont(bold);
  title->addWidget(ProductName, 1);
  layout->addLayout(title);
  URL = new QLabel("<a href=\"#\">Pluvexis on the web</a>", this);
  URL->setCursor(Qt::PointingHandCursor);
  connect(URL, &QLabel::linkActivated, this, &TAboutBox::URLClick);
  layout->addWidget(URL);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumSize(420, 220);
  for (const std::string& line : AboutLines(programTitle, logicalDpiY()))
    Memo1->appendPlainText(ModelTextToQt(line));
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  btnCopy = new QPushButton("Copy to Clipboard", this);
  connect(btnCopy, &QPushButton::clicked, this, &TAboutBox::btnCopyClick);
  btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(btnCopy);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  layout->addLayout(buttons);
}

void TAboutBox::URLClick() { PlatformServices().Help->ShowHelpContext(URLHelpContext); }

void TAboutBox::btnCopyClick() {
  Memo1->selectAll();
  PlatformServices().Clipboard->SetText(QtTextToModel(Memo1->toPlainText()));
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  btnOK->setFocus();
}
