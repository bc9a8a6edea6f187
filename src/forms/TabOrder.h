// Tab and Shift+Tab through a window's fields in the order they stand on its screen, whatever
// order they were built or rearranged in: a field the layout moved up is reached earlier.
#pragma once

#include <vector>

class QRect;
class QWidget;

// Whether a stands before b on screen: beside it to the left (their heights overlap) or above it
// (their widths overlap). Rectangles in one coordinate system.
bool StandsBefore(const QRect& a, const QRect& b);

// The widgets of the window that Tab stops at (shown, enabled, taking the focus by Tab and not
// handing it to a proxy), in screen order: the children of each container by StandsBefore,
// those unrelated to each other from the top down and then from the left, and a container's
// fields together at the container's place.
std::vector<QWidget*> TabStops(const QWidget& window);

// Moves the focus from the stop that holds it to the next (or previous) one, wrapping around,
// and scrolls the new one into view; false, with the focus unchanged, when the focus is on no stop.
bool FocusNextTabStop(QWidget& window, bool next);
