// Dialog placement: the frame's place on the owner's screen, the title's width, and the filter
// that gives both to every dialog of the application.
#include "platform/qt/DialogPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace {

// The dynamic properties that mark a dialog placed, and one that places itself as it shows.
constexpr char PlacedProperty[] = "DialogPlaced";
constexpr char PlacesItselfProperty[] = "DialogPlacesItself";

QFont TitleFont() { return QFontDatabase::systemFont(QFontDatabase::TitleFont); }

// A title bar as window managers draw it: the title's text with room above and below it.
int TitleBarHeight() { return 2 * QFontMetrics(TitleFont()).height(); }

constexpr int BorderWidth = 4;  // the frame's thin sides and bottom, where none is known yet

// The frame's place: centred on around (none: the area's centre) and moved onto the area. The
// client area goes inside the frame's place, so that the frame a window manager adds later stands
// where it was counted.
void PlaceFrame(QWidget& dialog, const QRect& around, const QRect& area) {
  if (area.isEmpty()) return;
  const QMargins margins = DialogFrameMargins(dialog);
  const QRect placed = PlaceDialogFrame(dialog.geometry().marginsAdded(margins), around, area);
  dialog.setGeometry(QRect(placed.topLeft() + QPoint(margins.left(), margins.top()), dialog.size()));
  dialog.setProperty(PlacedProperty, true);
}

// A floor under the width of what the layout holds (margins not counted), so that a layout that
// sets its dialog's size keeps the dialog at least that wide.
void AddWidthFloor(QLayout& layout, int floor) {
  if (auto* box = qobject_cast<QBoxLayout*>(&layout)) {
    const bool vertical =
        box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
    if (vertical) {
      box->addStrut(floor);
    } else {
      const QMargins margins = box->contentsMargins();
      const int missing = floor - (box->minimumSize().width() - margins.left() - margins.right());
      box->addItem(new QSpacerItem(missing, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    }
  } else if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
    // A row of its own, spanning every column; a row holding only a spacer takes no spacing.
    grid->addItem(new QSpacerItem(floor, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  std::max(1, grid->columnCount()));
  }
}

bool IsDialogWindow(const QWidget& widget) {
  return widget.isWindow() && (widget.windowType() == Qt::Dialog || widget.windowType() == Qt::Sheet);
}

class TDialogPlacer : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::WindowTitleChange) return false;
    if (!watched->isWidgetType()) return false;
    auto& widget = static_cast<QWidget&>(*watched);
    if (!IsDialogWindow(widget)) return false;
    if (type == QEvent::Show) {
      if (IsDialogPlaced(widget) || widget.property(PlacesItselfProperty).toBool()) return false;
      KeepDialogTitleWhole(widget);
      PlaceDialogOnOwnerScreen(widget);
    } else if (IsDialogPlaced(widget)) {
      if (type == QEvent::WindowTitleChange) KeepDialogTitleWhole(widget);
      else if (widget.isVisible()) KeepDialogOnScreen(widget);
    }
    return false;
  }
};

}  // namespace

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

QWidget* DialogOwner(const QWidget& dialog) {
  const auto usable = [&dialog](QWidget* window) {
    return window != nullptr && window != &dialog && window->isVisible();
  };
  if (QWidget* parent = dialog.parentWidget(); parent != nullptr && usable(parent->window()))
    return parent->window();
  if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) != nullptr && usable(window)) return window;
  return nullptr;
}

void KeepDialogTitleWhole(QWidget& dialog) {
  const QMargins frame = DialogFrameMargins(dialog);
  const int wanted = DialogTitleWidth(dialog.windowTitle()) - frame.left() - frame.right();
  QLayout* layout = dialog.layout();
  if (layout != nullptr) {
    const QMargins margins = layout->contentsMargins();
    if (layout->minimumSize().width() < wanted) AddWidthFloor(*layout, wanted - margins.left() - margins.right());
    layout->activate();
  }
  if (dialog.width() < wanted) dialog.resize(wanted, dialog.height());
  const bool layoutSetsSize = layout != nullptr && (layout->sizeConstraint() == QLayout::SetFixedSize ||
                                                    layout->sizeConstraint() == QLayout::SetMinAndMaxSize);
  if (!layoutSetsSize && dialog.minimumWidth() < wanted) dialog.setMinimumWidth(wanted);
}

void PlaceDialogOnOwnerScreen(QWidget& dialog, bool centreOnScreen) {
  const QWidget* owner = DialogOwner(dialog);
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  PlaceFrame(dialog, owner != nullptr && !centreOnScreen ? owner->frameGeometry() : QRect(),
             screen->availableGeometry());
}

void KeepDialogOnScreen(QWidget& dialog) {
  const QScreen* screen = dialog.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = dialog.geometry().marginsAdded(DialogFrameMargins(dialog));
  if (!area.contains(frame)) PlaceFrame(dialog, frame, area);
}

bool IsDialogPlaced(const QWidget& dialog) { return dialog.property(PlacedProperty).toBool(); }

void PlacesItselfAsItShows(QWidget& dialog) {
  dialog.setProperty(PlacesItselfProperty, true);
  InstallDialogPlacement();
}

void InstallDialogPlacement() {
  static QPointer<TDialogPlacer> placer;
  if (placer != nullptr || qApp == nullptr) return;
  placer = new TDialogPlacer(qApp);
  qApp->installEventFilter(placer);
}
