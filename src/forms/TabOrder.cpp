// Tab through a window in screen order.
#include "forms/TabOrder.h"

#include <QAbstractItemView>
#include <QRect>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

// Pixels two neighbours' frames may share and still stand one beside or above the other.
constexpr int SharedEdge = 2;

// The length two ranges [first, last] have in common; 0 or less when they do not meet.
int Common(int first1, int last1, int first2, int last2) {
  return std::min(last1, last2) - std::max(first1, first2) + 1;
}

bool IsStop(const QWidget& widget, const QWidget& window) {
  return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.focusProxy() == nullptr &&
         widget.isEnabled() && widget.isVisibleTo(&window);
}

struct TPart {
  QRect Place;                 // in the container's coordinates
  std::vector<QWidget*> Stops; // the part's own stops, in order
};

// The parts in screen order: each goes as soon as no part still waiting stands before it, the
// highest (then leftmost) of those that may go first. Parts that stand before each other in a
// ring, which no layout makes, go by the same rule.
std::vector<TPart> InScreenOrder(std::vector<TPart> waiting) {
  std::vector<TPart> ordered;
  const auto higher = [](const TPart& a, const TPart& b) {
    return std::pair(a.Place.top(), a.Place.left()) < std::pair(b.Place.top(), b.Place.left());
  };
  while (!waiting.empty()) {
    auto next = waiting.end();
    for (auto part = waiting.begin(); part != waiting.end(); ++part) {
      const bool free = std::none_of(waiting.begin(), waiting.end(), [&](const TPart& other) {
        return &other != &*part && StandsBefore(other.Place, part->Place);
      });
      if (free && (next == waiting.end() || higher(*part, *next))) next = part;
    }
    if (next == waiting.end()) next = std::min_element(waiting.begin(), waiting.end(), higher);
    ordered.push_back(std::move(*next));
    waiting.erase(next);
  }
  return ordered;
}

void CollectStops(const QWidget& container, const QWidget& window, std::vector<QWidget*>& stops) {
  std::vector<TPart> parts;
  for (QObject* object : container.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child == nullptr || child->isWindow() || !child->isVisibleTo(&window)) continue;
    TPart part{child->geometry(), {}};
    if (IsStop(*child, window)) part.Stops.push_back(child);
    // A list or grid moves among its own cells; what its cells hold is its own affair.
    if (qobject_cast<QAbstractItemView*>(child) == nullptr) CollectStops(*child, window, part.Stops);
    if (!part.Stops.empty()) parts.push_back(std::move(part));
  }
  for (TPart& part : InScreenOrder(std::move(parts)))
    stops.insert(stops.end(), part.Stops.begin(), part.Stops.end());
}

}  // namespace

bool StandsBefore(const QRect& a, const QRect& b) {
  const bool sideBySide = Common(a.top(), a.bottom(), b.top(), b.bottom()) > SharedEdge;
  const bool oneAboveOther = Common(a.left(), a.right(), b.left(), b.right()) > SharedEdge;
  return (sideBySide && a.right() <= b.left() + SharedEdge) ||
         (oneAboveOther && a.bottom() <= b.top() + SharedEdge);
}

std::vector<QWidget*> TabStops(const QWidget& window) {
  std::vector<QWidget*> stops;
  CollectStops(window, window, stops);
  return stops;
}

bool FocusNextTabStop(QWidget& window, bool next) {
  const std::vector<QWidget*> stops = TabStops(window);
  auto at = stops.end();
  for (QWidget* widget = window.focusWidget(); widget != nullptr && widget != &window && at == stops.end();
       widget = widget->parentWidget())
    at = std::find(stops.begin(), stops.end(), widget);
  if (at == stops.end()) return false;
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  const std::ptrdiff_t index = (at - stops.begin() + (next ? 1 : count - 1)) % count;
  QWidget* target = stops[static_cast<std::size_t>(index)];
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  for (QWidget* widget = target->parentWidget(); widget != nullptr; widget = widget->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(widget)) area->ensureWidgetVisible(target);
  return true;
}
