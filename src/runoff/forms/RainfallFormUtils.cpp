// The pieces the rainfall dialogs share.
#include "runoff/forms/RainfallFormUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/IDF.h"

namespace {

TIdfViewer& InstalledIdfViewer() {
  static TIdfViewer viewer;
  return viewer;
}

// "Storm D&uration:" reads "Storm Duration".
std::string PlainCaption(const QString& caption) {
  QString text = caption;
  text.remove(QLatin1Char('&'));
  while (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return QtTextToModel(text.trimmed());
}

}  // namespace

bool TWidgetFocus::CanFocus() const { return Widget && Widget->isEnabled() && Widget->isVisible(); }

void TWidgetFocus::SetFocus() {
  if (Widget) Widget->setFocus(Qt::OtherFocusReason);
}

TUnitField::TUnitField(const QString& caption, TProject* project, const std::string& unitName,
                       QWidget* parent)
    : QWidget(parent), Project(project), UnitName(unitName) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Caption = new QLabel(caption, this);
  Edit = new QLineEdit(this);
  Caption->setBuddy(Edit);
  // A narrow side panel must still show a value such as "24.00" whole, never its last digits.
  Edit->setMinimumWidth(Edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 12);
  UnitLabel = new QLabel(ModelTextToQt(Unit().ShortLabel()), this);
  btnUp = new QToolButton(this);
  btnUp->setArrowType(Qt::UpArrow);
  btnDown = new QToolButton(this);
  btnDown->setArrowType(Qt::DownArrow);
  for (QWidget* widget : {static_cast<QWidget*>(Caption), static_cast<QWidget*>(Edit),
                          static_cast<QWidget*>(UnitLabel), static_cast<QWidget*>(btnUp),
                          static_cast<QWidget*>(btnDown)})
    layout->addWidget(widget);
  Focus.Widget = Edit;
  connect(Edit, &QLineEdit::textChanged, this, &TUnitField::Changed);
  connect(btnUp, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(btnDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

const TUnit& TUnitField::Unit() const { return Project->GetIOUnit(UnitName); }

double TUnitField::GetValue() const {
  try {
    return Unit().ParseInput(QtTextToModel(Edit->text()));
  } catch (const Exception& error) {
    throw EInputError(PlainCaption(Caption->text()) + " " + error.Message, &Focus, -1, -1,
                      error.HelpContext);
  }
}

void TUnitField::SetValue(double value) {
  Edit->setText(ModelTextToQt(Unit().FormatValue(value, false)));
  Edit->setCursorPosition(0);  // a value wider than the box shows its leading digits
}

void TUnitField::StepBy(int steps) {
  try {
    const double step = Step > 0 ? Step : Unit().Resolution();
    SetValue(GetValue() + steps * step);
  } catch (const Exception&) {
    // Text that cannot be read is left for the user to mend.
  }
}

void ShowDialogError(const Exception& error) {
  if (const auto* inputError = dynamic_cast<const EInputError*>(&error)) inputError->FocusControl();
  ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
}

bool RunShowingErrors(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const Exception& error) {
    ShowDialogError(error);
  } catch (const std::exception& error) {
    ShowDialogError(Exception(error.what()));
  }
  return false;
}

namespace {

void FillPicker(QComboBox* picker, const TStringList& names, const std::string& current) {
  const QSignalBlocker blocker(picker);
  picker->clear();
  for (const std::string& name : names) {
    const QString text = FileNameToQt(name);
    if (picker->findText(text, Qt::MatchFixedString) < 0) picker->addItem(text);
  }
  picker->setCurrentIndex(
      current.empty() ? -1 : picker->findText(FileNameToQt(current), Qt::MatchFixedString));
}

}  // namespace

void FillIdfPicker(QComboBox* picker, const TProject& project, const std::string& current) {
  FillPicker(picker, project.IdfFileChoices(current), current);
}

void SetupRainfallFilePicker(QComboBox* picker, const TProject& project, const std::string& current) {
  FillPicker(picker, project.RainfallFileChoices(current), current);
}

std::string PickerText(const QComboBox* picker) {
  // A listed name stands as it is, blanks at its ends included; only typed text is trimmed.
  const QString text = picker->currentText();
  return FileNameFromQt(picker->findText(text, Qt::MatchExactly) >= 0 ? text : text.trimmed());
}

void ShowLabelText(QLabel* label, const std::string& text, bool isError) {
  label->setStyleSheet(isError ? QStringLiteral("color: red;") : QString());
  label->setText(ModelTextToQt(text));
}

bool IsErrorShown(const QLabel* label) { return !label->styleSheet().isEmpty(); }

std::unique_ptr<TIDFdata> SelectIdfInto(QComboBox* picker, QListWidget* events, QLabel* comment,
                                        const TProject& project, const std::string& name,
                                        const std::function<std::string(const TIDFdata&)>& extra) {
  events->clear();
  std::string fileName = name;
  if (!fileName.empty())
    FillIdfPicker(picker, project, fileName);
  else
    fileName = PickerText(picker);
  if (fileName.empty()) return nullptr;
  try {
    auto idf = std::make_unique<TIDFdata>(fileName, project);
    ShowLabelText(comment, idf->Comment + (extra ? extra(*idf) : std::string()), false);
    for (int i = 0; i < idf->EventCount(); ++i) {
      auto* item = new QListWidgetItem(ModelTextToQt(idf->EventName(i)), events);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
    return idf;
  } catch (const Exception& error) {
    ShowLabelText(comment, error.Message, true);
  }
  return nullptr;
}

TStringList CheckedItems(const QListWidget* list) {
  TStringList texts;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      texts.push_back(QtTextToModel(list->item(i)->text()));
  return texts;
}

void SetIdfViewer(TIdfViewer viewer) { InstalledIdfViewer() = std::move(viewer); }

void ViewIdfFile(TProject* project, const std::string& idfFile) {
  if (InstalledIdfViewer()) InstalledIdfViewer()(project, idfFile);
}
