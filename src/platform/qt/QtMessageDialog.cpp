// The message dialog on screen.
#include "platform/qt/QtMessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/EndSignals.h"
#include "platform/Services.h"
#include "platform/qt/DialogPlacement.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/Attendance.h"

namespace {

// Captions of the buttons in bit order; Ignore and Yes to all may be replaced by the request's.
const char* const standardCaptions[MsgDlgButtonCount] = {
    "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
constexpr int ignoreIndex = 6;
constexpr int yesToAllIndex = 9;
constexpr int helpIndex = 10;
constexpr int widestUnwrappedText = 600;  // pixels; longer lines wrap

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
    case mtCustom:
      return QStyle::SP_MessageBoxCritical;
    case mtInformation:
      return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
      return QStyle::SP_MessageBoxQuestion;
  }
  return QStyle::SP_MessageBoxInformation;
}

// The model leaves blank lines for the check box; this layout gives the box a row of its own.
QString DisplayText(const TMessageDialogRequest& request) {
  QString text = ModelTextToQt(request.Text);
  if (request.HasCheckBox())
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

TMessageDialogForm::TMessageDialogForm(const TMessageDialogRequest& request, QWidget* parent)
    : QDialog(parent), buttons(request.Buttons), helpContext(request.HelpContext) {
  setWindowTitle(ModelTextToQt(request.Caption));
  setModal(true);
  // F1 finds the box's own topic here before that of the window it stands over.
  if (helpContext > 0) setProperty("helpContext", helpContext);
  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);

  auto* icon = new QLabel(this);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(IconOf(request.Kind), nullptr, this).pixmap(iconSize, iconSize));
  grid->addWidget(icon, 0, 0, Qt::AlignTop);

  lblMessage = new QLabel(DisplayText(request), this);
  lblMessage->setTextFormat(Qt::PlainText);
  lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const QFontMetrics metrics(lblMessage->font());
  int widest = 0;
  for (const QString& line : lblMessage->text().split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  if (widest > widestUnwrappedText) {
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(widestUnwrappedText);
  }
  grid->addWidget(lblMessage, 0, 1);

  if (request.HasCheckBox()) {
    chkDontShow = new QCheckBox(ModelTextToQt(request.CheckBoxCaption), this);
    grid->addWidget(chkDontShow, 1, 1);
  }

  auto* row = new QHBoxLayout;
  row->addStretch();
  AddButtons(request, row);
  row->addStretch();
  grid->addLayout(row, 2, 0, 1, 2);
}

void TMessageDialogForm::AddButtons(const TMessageDialogRequest& request, QHBoxLayout* row) {
  const int defaultResult =
      request.DefaultButton != mrNone ? request.DefaultButton : DefaultResult(buttons);
  for (int i = 0; i < MsgDlgButtonCount; ++i) {
    if (!(buttons & (1 << i))) continue;
    QString caption = QString::fromLatin1(standardCaptions[i]);
    if (i == ignoreIndex && !request.IgnoreCaption.empty()) caption = ModelTextToQt(request.IgnoreCaption);
    if (i == yesToAllIndex && !request.CopyCaption.empty()) caption = ModelTextToQt(request.CopyCaption);
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    if (i == yesToAllIndex && !request.CopyHint.empty()) button->setToolTip(ModelTextToQt(request.CopyHint));
    row->addWidget(button);
    if (i == helpIndex) {
      btnHelp = button;
      connect(button, &QPushButton::clicked, this, &TMessageDialogForm::HelpClick);
      continue;
    }
    const int result = ButtonResult(i);
    resultButtons[result] = button;
    connect(button, &QPushButton::clicked, this, [this, result] { ButtonClick(result); });
    if (result == defaultResult) {
      button->setDefault(true);
      button->setFocus();
    }
  }
}

QPushButton* TMessageDialogForm::ButtonFor(int result) const {
  const auto found = resultButtons.find(result);
  return found == resultButtons.end() ? nullptr : found->second;
}

TMessageDialogAnswer TMessageDialogForm::Answer() const {
  return {result(), chkDontShow && chkDontShow->isChecked()};
}

void TMessageDialogForm::CenterOnScreen() {
  adjustSize();
  KeepDialogTitleWhole(*this);
  PlaceDialogOnOwnerScreen(*this, true);
}

void TMessageDialogForm::ButtonClick(int result) { done(result); }

void TMessageDialogForm::HelpClick() {
  if (helpContext > 0) PlatformServices().Help->ShowHelpContext(helpContext);
}

void TMessageDialogForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    HelpClick();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape presses the cancelling button; a dialog without one stays open.
    if (const int result = CancelResult(buttons)) done(result);
    return;
  }
  if (QPushButton* button = MnemonicButton(*event)) {
    button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// A message box has no field to type into, so a button's underlined letter pressed alone presses
// it, as users of message boxes expect: Y and N answer a question.
QPushButton* TMessageDialogForm::MnemonicButton(const QKeyEvent& event) const {
  if (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return nullptr;
  const QString text = event.text();
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return nullptr;
  const QKeySequence pressed = QKeySequence::mnemonic(QLatin1Char('&') + text.at(0));
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == pressed) return button;
  return nullptr;
}

// Closing the window by its frame cancels.
void TMessageDialogForm::reject() { done(mrCancel); }

TMessageDialogAnswer TQtMessageDialog::Show(const TMessageDialogRequest& request) {
  // Asked to end, the program waits for no one: the message goes where an unattended run's go.
  if (TEndSignals::Requested()) return DefaultMessageDialog().Show(request);
  // Over the modal dialog that asks, when one runs: a window elsewhere may hold the focus, and the
  // box belongs to the dialog (F1 in it finds the dialog's topic).
  QWidget* owner = QApplication::activeModalWidget();
  TMessageDialogForm form(request, owner ? owner : QApplication::activeWindow());
  form.CenterOnScreen();
  form.show();
  RaiseWindow(&form);
  form.activateWindow();
  form.exec();
  return form.Answer();
}
