// The plain modal dialog: buttons, centring, tool-tip setting, keys and the input-error box.
#include "forms/Dialog1.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "project/Settings.h"
#include "forms/AppException.h"
#include "forms/Input3.h"
#include "forms/InputError.h"
#include "forms/TabOrder.h"

namespace {

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  // No button takes Enter over as the focus passes it: Enter pressed elsewhere is OK's.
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
  // Enter answers as OK in every dialog, wherever the focus stands, unless a grid cell or a text
  // of many lines being edited keeps it (they take Enter before the dialog sees it).
  btnOK->setDefault(true);
  FMainLayout->addLayout(ButtonRow);
  connect(btnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { btnOKClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { RunHandler([this] { btnHelpClick(); }); });
  SetSizeable(false);
  // Placed as it shows, once FormShow has filled it; kept on its screen and its title whole after
  // that by the filter every dialog has.
  PlacesItselfAsItShows(*this);
  FormCreate();
}

TDialog1Form::~TDialog1Form() {
  // The descendant is gone: a table that loses the focus as the base deletes it must not call
  // the descendant's handlers.
  for (TInput3Frame* table : findChildren<TInput3Frame*>()) table->OnChange = nullptr;
}

void TDialog1Form::FormCreate() {
  FShowHint = Settings().EntryTips;
  // Tool tips of every control in the dialog are filtered here while the setting is off.
  qApp->installEventFilter(this);
}

void TDialog1Form::SetSizeable(bool sizeable) {
  FMainLayout->setSizeConstraint(sizeable ? QLayout::SetDefaultConstraint
                                          : QLayout::SetFixedSize);
}

void TDialog1Form::MakePicker(std::initializer_list<QAbstractItemView*> lists) {
  const auto take = [this] {
    if (btnOK->isEnabled()) btnOK->click();
  };
  // A list of items answers the item's own double click, the one signal it gives per item.
  for (QAbstractItemView* list : lists)
    if (auto* items = qobject_cast<QListWidget*>(list))
      connect(items, &QListWidget::itemDoubleClicked, this, take);
    else
      connect(list, &QAbstractItemView::doubleClicked, this, take);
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
  // A dialog opens on its first field as it stands on screen, unless FormShow chose another.
  if (focusWidget() == nullptr)
    if (const std::vector<QWidget*> stops = TabStops(*this); !stops.empty()) stops.front()->setFocus();
  // Placed once filled, so that what FormShow added is counted: wide enough for the whole title,
  // then wholly on the screen of the window it was opened from.
  KeepDialogTitleWhole(*this);
  WidenToFields();
  FitToScreen();
  PlaceDialogOnOwnerScreen(*this);
}

void TDialog1Form::WidenToFields() {
  // A fixed dialog takes its layout's size anyway.
  if (FMainLayout->sizeConstraint() == QLayout::SetFixedSize) return;
  const QWidget* owner = DialogOwner(*this);
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  FMainLayout->activate();
  const int room = screen->availableGeometry().width() - DialogFrameMargins(*this).left() -
                   DialogFrameMargins(*this).right();
  const int wanted = std::min(sizeHint().width(), room);
  if (width() < wanted) resize(wanted, height());
}

void TDialog1Form::FitToScreen() {
  const QWidget* owner = DialogOwner(*this);
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr || FScroller != nullptr) return;
  const QMargins frame = DialogFrameMargins(*this);
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  FMainLayout->activate();
  const QSize wanted = size();
  if (wanted.width() <= room.width() && wanted.height() <= room.height()) return;
  // The fields go into a scrolling area; the buttons stay below it, always in view.
  QPointer<QWidget> focus = focusWidget();
  FScroller = new QScrollArea(this);
  FScroller->setFrameShape(QFrame::NoFrame);
  FScroller->setFocusPolicy(Qt::NoFocus);
  FScroller->setWidgetResizable(true);
  delete FMainLayout->replaceWidget(ClientArea, FScroller);
  FMainLayout->setStretchFactor(FScroller, 1);
  FScroller->setWidget(ClientArea);
  FScroller->show();  // made while the dialog is being shown: not shown with it
  if (focus != nullptr) focus->setFocus();
  FMainLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
  // As wide as the fields ask once they scroll, whatever the window it came from, with room
  // beside them for the scroll bar that now runs down them: cut only where the screen cuts it.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FScroller);
  const QMargins margins = FMainLayout->contentsMargins();
  const int fields = ClientArea->sizeHint().width() + margins.left() + margins.right();
  const QSize fitted = QSize(std::max(wanted.width(), fields) + scrollBar, wanted.height()).boundedTo(room);
  setMinimumSize(minimumSize().boundedTo(fitted));
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(fitted);
  // Laid out at once: the dialog shows with its fields in the scrolling area, not as it stood.
  FMainLayout->activate();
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
  // Enter presses a push button that has the focus (not a toggle button, which is a check box in
  // a button's shape); else OK, the default, unless a descendant took that from it. A grid or a
  // text of many lines keeps the Enter it is given, so it never comes here.
  if (auto* button = qobject_cast<QPushButton*>(focusWidget());
      button != nullptr && button->isEnabled() && !button->isCheckable())
    button->click();
  else if (btnOK->isDefault() && btnOK->isEnabled() && btnOK->isVisible())
    btnOK->click();
  event->accept();
}

bool TDialog1Form::focusNextPrevChild(bool next) {
  return FocusNextTabStop(*this, next) || QDialog::focusNextPrevChild(next);
}

bool TDialog1Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && !FShowHint) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == this || isAncestorOf(widget))) return true;
  }
  return QDialog::eventFilter(watched, event);
}
