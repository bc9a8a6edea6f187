// The storage wizard base: report, sketch, print, copy and export.
#include "editors/PondWiz.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Gutils.h"
#include "project/Utils.h"
#include "project/Project.h"
#include "project/forms/FormUtils.h"
#include "reports/ExportDialog.h"
#include "reports/Print.h"
#include "reports/Printer.h"
#include "routing/Pond.h"
#include "forms/AppException.h"

namespace {

const char* const WaitingText = "Waiting for data...";
constexpr int ExportHelpContext = 5606;

}  // namespace

TPondWizForm::TPondWizForm(TPond* pond, const std::string& placementName)
    : TDialog1Form(nullptr, pond != nullptr ? pond->Project : nullptr),
      MyPond(pond),
      FPlacementName(placementName) {
  auto* layout = new QHBoxLayout(ClientArea);
  InputArea = new QWidget(ClientArea);
  layout->addWidget(InputArea);
  auto* right = new QVBoxLayout();
  SketchPanel = new QGroupBox(QStringLiteral("System Diagram"), ClientArea);
  auto* panel = new QVBoxLayout(SketchPanel);
  pbSketch = new QWidget(SketchPanel);
  pbSketch->setMinimumSize(320, 180);
  pbSketch->installEventFilter(this);
  panel->addWidget(pbSketch);
  right->addWidget(SketchPanel, 2);
  Report = new QPlainTextEdit(ClientArea);
  Report->setReadOnly(true);
  Report->setLineWrapMode(QPlainTextEdit::NoWrap);
  Report->setMinimumWidth(420);
  right->addWidget(Report, 3);
  layout->addLayout(right, 1);
  btnPrint = new QPushButton(QStringLiteral("Print"), this);
  btnExport = new QPushButton(QStringLiteral("Export"), this);
  for (QPushButton* button : {btnPrint, btnExport}) {
    button->setAutoDefault(false);
    ButtonRow->insertWidget(0, button);
  }
  connect(btnPrint, &QPushButton::clicked, this, [this] { RunHandler([this] { btnPrintClick(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { RunHandler([this] { btnExportClick(); }); });
  SetSizeable(true);
  RestoreFormPlacement(this, FPlacementName, QSize(980, 640));
}

TPondWizForm::~TPondWizForm() = default;

void TPondWizForm::done(int result) {
  if (isVisible()) SaveFormPlacement(this, FPlacementName);
  TDialog1Form::done(result);
}

void TPondWizForm::FormShow() {
  TDialog1Form::FormShow();
  RefreshReport();
  FReady = true;
  FLayoutUpdates = true;
}

void TPondWizForm::RefreshReport() {
  Report->clear();
  SketchPanel->setTitle(QString());
  pbSketch->update();
  if (!Calculate()) {
    ShowWaiting();
    return;
  }
  TStringList lines;
  GetReportLines(lines, false);
  QString text;
  for (const std::string& line : lines) text += ModelTextToQt(line) + QLatin1Char('\n');
  Report->setPlainText(text);
  Report->moveCursor(QTextCursor::Start);
  Report->ensureCursorVisible();
  for (QPushButton* button : {btnOK, btnPrint, btnExport}) button->setEnabled(true);
}

void TPondWizForm::ShowWaiting() {
  Report->setPlainText(QString::fromUtf8(WaitingText));
  SketchPanel->setTitle(QString::fromUtf8(WaitingText));
  for (QPushButton* button : {btnOK, btnPrint, btnExport}) button->setEnabled(false);
  pbSketch->update();
}

bool TPondWizForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pbSketch && event->type() == QEvent::Paint) {
    PaintSketch();
    return true;
  }
  return TDialog1Form::eventFilter(watched, event);
}

void TPondWizForm::PaintSketch() {
  if (!btnOK->isEnabled()) return;
  QPainter painter(pbSketch);
  painter.fillRect(pbSketch->rect(), Qt::white);
  TQtCanvas canvas(painter);
  const TRect client{0, 0, pbSketch->width(), pbSketch->height()};
  DrawSketch(canvas, InflateRectBy(client, -5));
}

void TPondWizForm::PrintReport(TPondWizForm& wizard, bool standalone) {
  try {
    if (standalone) {
      if (!BeginPrintJob(wizard.MyProject, "Wizard")) return;
      // A wizard printed on its own is one sheet: no page number in its header.
      PrintState().PageNumber = 0;
    }
    FinishPage(false);
    PrintText(QtTextToModel(wizard.windowTitle()), paCentre, TFontStyles().set(fsBold), 2, true);
    PrintText({}, paLeft, {}, 0, true);
    TStringList lines;
    wizard.GetReportLines(lines, true);
    for (const std::string& line : lines) PrintWrapped(line, {}, 0);
    PrintText({}, paLeft, {}, 0, true);
    TRect free;
    GetFreeRect(0, free);
    wizard.DrawSketch(PrintCanvas(), free);
    MarkPageUsed();
    FinishPage(false);
    if (standalone) EndPrintJob();
  } catch (const EPrinter& error) {
    AbortPrintJob();
    ApplicationException(error);
  }
}

void TPondWizForm::CopyReport(TPondWizForm& wizard) {
  TStringList lines;
  wizard.GetReportLines(lines, true);
  PlatformServices().Clipboard->SetText(JoinLinesCRLF(lines));
}

void TPondWizForm::ExportReport(TPondWizForm& wizard) {
  std::string format = ".txt";
  const std::string folder = wizard.MyProject != nullptr ? wizard.MyProject->Path : std::string();
  const std::optional<TExportTarget> target =
      ChooseExportFile("Export Report to File", ExportHelpContext, "Text File (*.txt)|*.txt", format,
                       folder, QtTextToModel(wizard.windowTitle()));
  if (!target) return;
  TStringList lines;
  wizard.GetReportLines(lines, true);
  try {
    WriteFileAtomic(target->FileName, JoinLinesCRLF(lines));
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
  }
}

void TPondWizForm::btnPrintClick() { PrintReport(*this, true); }
void TPondWizForm::btnExportClick() { ExportReport(*this); }
