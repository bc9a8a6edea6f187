// The text viewer: read-only fixed-pitch text with find and print.
#include "reports/TextView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "project/PrintJob.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "forms/AppException.h"

QString LinesAsText(const std::vector<std::string>& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << ModelTextToQt(line);
  return texts.join(QLatin1Char('\n'));
}

TTextViewForm::TTextViewForm(QWidget* owner) : TDialog1Form(owner) {
  setObjectName(QStringLiteral("TextViewForm"));
  setWindowTitle(QStringLiteral("Pluvexis Text Viewer"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  SetSizeable(true);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  TextBox = new QPlainTextEdit(ClientArea);
  TextBox->setObjectName(QStringLiteral("TextBox"));
  TextBox->setReadOnly(true);
  TextBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Courier"));
  font.setStyleHint(QFont::TypeWriter);
  TextBox->setFont(font);
  layout->addWidget(TextBox, 1);

  auto* row = new QHBoxLayout();
  cbWordWrap = new QCheckBox(QStringLiteral("Word Wrap"), ClientArea);
  FindBox = new QLineEdit(ClientArea);
  FindBox->setObjectName(QStringLiteral("FindBox"));
  FindButton = new QPushButton(QStringLiteral("&Find"), ClientArea);
  btnPrint = new QPushButton(QStringLiteral("&Print"), ClientArea);
  for (QPushButton* button : {FindButton, btnPrint}) button->setAutoDefault(false);
  row->addWidget(cbWordWrap);
  row->addWidget(FindBox, 1);
  row->addWidget(FindButton);
  row->addWidget(btnPrint);
  layout->addLayout(row);

  btnOK->hide();
  btnCancel->setText(QStringLiteral("Close"));
  disconnect(btnCancel, nullptr, this, nullptr);
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(cbWordWrap, &QCheckBox::toggled, this, [this] { RunHandler([this] { cbWordWrapClick(); }); });
  connect(FindBox, &QLineEdit::textChanged, this, [this] { FindBoxChange(); });
  connect(FindButton, &QPushButton::clicked, this, [this] { RunHandler([this] { FindButtonClick(); }); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { RunHandler([this] { btnPrintClick(); }); });
  resize(640, 480);
}

void TTextViewForm::FormShow() { btnHelp->setVisible(HelpContext != 0); }

void TTextViewForm::LoadFile(const std::string& fileName) {
  TextBox->setPlainText(LinesAsText(ReadTextLines(fileName)));
}

void TTextViewForm::cbWordWrapClick() {
  TextBox->setLineWrapMode(cbWordWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                   : QPlainTextEdit::NoWrap);
}

void TTextViewForm::SetFound(int position) {
  FFound = position;
  FindButton->setText(position < 0 ? QStringLiteral("&Find") : QStringLiteral("&Find Next"));
}

void TTextViewForm::FindBoxChange() { SetFound(-1); }

void TTextViewForm::FindButtonClick() {
  const QString wanted = FindBox->text();
  if (wanted.isEmpty()) {
    FindBox->setFocus();
    ShowMessageDlg("Please enter text to find ", mtInformation, mbOK);
    return;
  }
  const int found =
      TextBox->toPlainText().indexOf(wanted, FFound < 0 ? 0 : FFound + 1, Qt::CaseInsensitive);
  SetFound(found);
  if (found < 0) {
    ShowMessageDlg("Text not found: " + QtTextToModel(wanted), mtInformation, mbOK);
    return;
  }
  TextBox->setFocus();
  QTextCursor cursor(TextBox->document());
  cursor.setPosition(found);
  cursor.setPosition(found + static_cast<int>(wanted.size()), QTextCursor::KeepAnchor);
  TextBox->setTextCursor(cursor);
  TextBox->ensureCursorVisible();
}

void TTextViewForm::btnPrintClick() {
  TPrintJobService& job = PrintJobService();
  try {
    if (!job.BeginPrintJob(QtTextToModel(windowTitle()), nullptr)) return;
    for (QTextBlock block = TextBox->document()->begin(); block.isValid(); block = block.next())
      job.PrintText(QtTextToModel(block.text()), TPrintAlign::Left, {}, 0);
    job.EndPrintJob();
  } catch (const Exception& error) {
    job.AbortPrintJob();
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
}

TTextViewForm* ShowTextFile(QWidget* owner, const std::string& fileName, bool wordWrap) {
  if (fileName.empty()) return nullptr;
  auto* viewer = new TTextViewForm(owner);
  viewer->cbWordWrap->setChecked(wordWrap);
  viewer->cbWordWrapClick();
  try {
    viewer->LoadFile(fileName);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    delete viewer;
    return nullptr;
  }
  viewer->show();
  return viewer;
}
