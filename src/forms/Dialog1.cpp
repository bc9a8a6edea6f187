// The plain modal dialog: buttons, centring, tool-tip setting, keys and the input-error box.
#include "forms/Dialog1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "project/Settings.h"
#include "forms/AppException.h"
#include "forms/InputError.h"

namespace {

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  // No button answers Enter from elsewhere: Enter belongs to the field or cell being edited.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

TDialog1Form::TDialog1Form(QWidget* parent, TProject* project)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      MyProject(project) {
  setModal(true);
  FMainLayout = new QVBoxLayout(this);
  ClientArea = new QWidget(this);
  FMainLayout->addWidget(ClientArea, 1);
  ButtonRow = new QHBoxLayout();
  ButtonRow->addStretch(1);
  btnOK = NewButton("OK", this);
  btnCancel = NewButton("Cancel", this);
  btnHelp = NewButton("&Help", this);
  for (QPushButton* button : {btnOK, btnCancel, btnHelp}) ButtonRow->addWidget(button);
  FMainLayout->addLayout(ButtonRow);
  connect(btnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { btnOKClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { RunHandler([this] { btnHelpClick(); }); });
  SetSizeable(false);
  FormCreate();
}

TDialog1Form::~TDialog1Form() = default;

void TDialog1Form::FormCreate() {
  FShowHint = Settings().EntryTips;
  // Tool tips of every control in the dialog are filtered here while the setting is off.
  qApp->installEventFilter(this);
}

void TDialog1Form::SetSizeable(bool sizeable) {
  FMainLayout->setSizeConstraint(sizeable ? QLayout::SetDefaultConstraint
                                          : QLayout::SetFixedSize);
}

void TDialog1Form::btnHelpClick() { PlatformServices().Help->ShowHelpContext(HelpContext); }

int TDialog1Form::ShowInputError(const std::exception& error) { return ShowInputErrorBox(error); }

bool TDialog1Form::TryInput(const std::function<void()>& block) {
  return RunInputBlock(block, [this](const std::exception& error) { ShowInputError(error); });
}

void TDialog1Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShown) return;
  FShown = true;
  RunHandler([this] { FormShow(); });
  KeepTitleWhole();
  PlaceOnOwnerScreen();
}

void TDialog1Form::KeepTitleWhole() {
  const QMargins frame = DialogFrameMargins(*this);
  const int wanted = DialogTitleWidth(windowTitle()) - frame.left() - frame.right();
  // A floor under the client area, so that a dialog of fixed size grows as one that may be sized
  // does, and keeps the width when its fields change later.
  const int around = width() - ClientArea->width();
  if (ClientArea->minimumWidth() < wanted - around) ClientArea->setMinimumWidth(wanted - around);
  FMainLayout->activate();
  if (width() < wanted) resize(wanted, height());
  if (minimumWidth() < wanted) setMinimumWidth(wanted);
}

void TDialog1Form::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange && FShown) KeepTitleWhole();
}
void TDialog1Form::PlaceOnOwnerScreen() {
  // The dialog has no owner of its own: the window the user was working in stands for it.
  QWidget* owner = QApplication::activeWindow();
  if (owner == this || (owner != nullptr && !owner->isVisible())) owner = nullptr;
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  PlaceFrame(owner != nullptr ? owner->frameGeometry() : QRect(), screen->availableGeometry());
  FPlaced = true;
}

void TDialog1Form::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!FPlaced || !isVisible()) return;
  const QScreen* shownOn = screen();
  if (shownOn == nullptr) return;
  const QRect area = shownOn->availableGeometry();
  if (!area.contains(geometry().marginsAdded(DialogFrameMargins(*this))))
    PlaceFrame(geometry().marginsAdded(DialogFrameMargins(*this)), area);
}

void TDialog1Form::PlaceFrame(const QRect& around, const QRect& area) {
  if (area.isEmpty()) return;
  const QMargins margins = DialogFrameMargins(*this);
  const QRect placed = PlaceDialogFrame(geometry().marginsAdded(margins), around, area);
  // The client area goes inside the frame's place, so that the frame a window manager adds later
  // stands where it was counted.
  setGeometry(QRect(placed.topLeft() + QPoint(margins.left(), margins.top()), size()));
}

QRect PlaceDialogFrame(const QRect& frame, const QRect& owner, const QRect& area) {
  QRect placed = frame;
  placed.moveCenter(owner.isValid() && !owner.isEmpty() ? owner.center() : area.center());
  // The far edges first, then the near ones: a frame too large for the area keeps its top left
  // corner inside it.
  if (placed.right() > area.right()) placed.moveRight(area.right());
  if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
  if (placed.left() < area.left()) placed.moveLeft(area.left());
  if (placed.top() < area.top()) placed.moveTop(area.top());
  return placed;
}

namespace {

QFont TitleFont() { return QFontDatabase::systemFont(QFontDatabase::TitleFont); }

// A title bar as window managers draw it: the title's text with room above and below it.
int TitleBarHeight() { return 2 * QFontMetrics(TitleFont()).height(); }

constexpr int BorderWidth = 4;  // the frame's thin sides and bottom, where none is known yet

}  // namespace

QMargins DialogFrameMargins(const QWidget& dialog) {
  const QRect frame = dialog.frameGeometry();
  const QRect client = dialog.geometry();
  if (frame != client)
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
  return {BorderWidth, TitleBarHeight(), BorderWidth, BorderWidth};
}

int DialogTitleWidth(const QString& title) {
  return QFontMetrics(TitleFont()).horizontalAdvance(title) + 3 * TitleBarHeight() + 2 * BorderWidth;
}

void TDialog1Form::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    RunHandler([this] { btnHelpClick(); });
    event->accept();
    return;
  }
  const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!isEnter || event->modifiers() & ~Qt::KeypadModifier) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Enter presses a push button that has the focus; else only an OK that a dialog of a few plain
  // fields made its default (a focused radio or check box is no reason to withhold it): in the
  // others Enter belongs to the field or cell being edited.
  if (auto* button = qobject_cast<QPushButton*>(focusWidget());
      button != nullptr && button->isEnabled())
    button->click();
  else if (btnOK->isDefault() && btnOK->isEnabled() && btnOK->isVisible())
    btnOK->click();
  event->accept();
}

bool TDialog1Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && !FShowHint) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == this || isAncestorOf(widget))) return true;
  }
  return QDialog::eventFilter(watched, event);
}
