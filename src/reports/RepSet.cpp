// The page settings dialog, built in code on a plain dialog.
#include "reports/RepSet.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <optional>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/forms/FormUtils.h"

namespace {

// A margin in inches as typed (thousands separators ignored); none when it is not a number or
// is negative.
std::optional<double> ReadMargin(const QLineEdit* edit) {
  try {
    const double value = StrToFloatLoose(QtTextToModel(edit->text()));
    if (value < 0) return {};
    return value;
  } catch (const Exception&) {
    return {};
  }
}

QCheckBox* NewCheckBox(const char* caption, QWidget* parent) {
  return new QCheckBox(QString::fromLatin1(caption), parent);
}

}  // namespace

TRepSetForm::TRepSetForm(QWidget* parent) : QDialog(parent) {
  setObjectName("RepSetForm");
  setWindowTitle("Report Page Settings");

  EditCompany = new QLineEdit(this);
  auto* companyLabel = new QLabel("Company &Name", this);
  companyLabel->setBuddy(EditCompany);

  MarginsBox = new QGroupBox(" &Margins (inches) ", this);
  EditLeft = new QLineEdit(MarginsBox);
  EditRight = new QLineEdit(MarginsBox);
  EditTop = new QLineEdit(MarginsBox);
  EditBottom = new QLineEdit(MarginsBox);
  auto* margins = new QFormLayout(MarginsBox);
  margins->addRow("Left", EditLeft);
  margins->addRow("Right", EditRight);
  margins->addRow("Top", EditTop);
  margins->addRow("Bottom", EditBottom);

  PrintColorsBox = NewCheckBox("Print in &Color (when available)", this);
  PrintPathBox = NewCheckBox("Print Project &Path", this);
  PrintDateBox = NewCheckBox("Print Today's &Date", this);
  PrintTimeBox = NewCheckBox("Print Current &Time", this);
  ResetPageBox = NewCheckBox("Reset Page &Number", this);

  btnFont = new QPushButton("&Font...", this);
  btnOK = new QPushButton("OK", this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnHelp = new QPushButton("&Help", this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(companyLabel);
  layout->addWidget(EditCompany);
  layout->addWidget(MarginsBox);
  for (QWidget* box : {static_cast<QWidget*>(PrintColorsBox), static_cast<QWidget*>(PrintPathBox),
                       static_cast<QWidget*>(PrintDateBox), static_cast<QWidget*>(PrintTimeBox),
                       static_cast<QWidget*>(ResetPageBox)})
    layout->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnFont);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);

  connect(btnFont, &QPushButton::clicked, this, &TRepSetForm::btnFontClick);
  connect(btnOK, &QPushButton::clicked, this, &TRepSetForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TRepSetForm::btnHelpClick);
}

void TRepSetForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TRepSetForm::FormShow() {
  const TProgramSettings& settings = Settings();
  EditCompany->setText(ModelTextToQt(settings.Company));
  EditLeft->setText(QString::fromStdString(FloatToStrG(settings.MargL)));
  EditRight->setText(QString::fromStdString(FloatToStrG(settings.MargR)));
  EditTop->setText(QString::fromStdString(FloatToStrG(settings.MargT)));
  EditBottom->setText(QString::fromStdString(FloatToStrG(settings.MargB)));
  SetCheckedSilently(PrintColorsBox, settings.PrintColors);
  SetCheckedSilently(PrintPathBox, settings.PrintPath);
  SetCheckedSilently(PrintDateBox, settings.PrintDate);
  SetCheckedSilently(PrintTimeBox, settings.PrintTime);
  SetCheckedSilently(ResetPageBox, settings.ResetPage);
}

void TRepSetForm::btnFontClick() {
  TProgramSettings& settings = Settings();
  QFont font(ModelTextToQt(settings.PrinterFontName.empty() ? "Arial" : settings.PrinterFontName));
  font.setPointSize(std::max(1, std::abs(settings.PrinterFontSize)));
  bool chosen = false;
  const QFont result = QFontDialog::getFont(&chosen, font, this, "Font",
                                            QFontDialog::ScalableFonts);
  if (!chosen) return;
  settings.PrinterFontName = QtTextToModel(result.family());
  // Stored negated: the size is the cell height the printer font is made with.
  settings.PrinterFontSize = -std::max(1, result.pointSize());
}

void TRepSetForm::btnOKClick() {
  const std::optional<double> left = ReadMargin(EditLeft);
  const std::optional<double> right = ReadMargin(EditRight);
  const std::optional<double> top = ReadMargin(EditTop);
  const std::optional<double> bottom = ReadMargin(EditBottom);
  if (!left || !right || !top || !bottom) {
    ShowMessageDlg("Invalid margin(s)", mtCustom, mbOK);
    EditTop->setFocus();
    return;
  }
  TProgramSettings& settings = Settings();
  settings.MargL = *left;
  settings.MargR = *right;
  settings.MargT = *top;
  settings.MargB = *bottom;
  settings.Company = QtTextToModel(EditCompany->text());
  settings.PrintColors = PrintColorsBox->isChecked();
  settings.PrintPath = PrintPathBox->isChecked();
  settings.PrintDate = PrintDateBox->isChecked();
  settings.PrintTime = PrintTimeBox->isChecked();
  settings.ResetPage = ResetPageBox->isChecked();
  accept();
}

void TRepSetForm::btnHelpClick() { PlatformServices().Help->ShowHelpContext(HelpContext); }
