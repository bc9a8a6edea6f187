// The check of a dialog as it opens: its frame, title bar included, stands wholly on the screen
// of the window it came from, its title is not cut, and it would fit a 1366x768 laptop screen.
#pragma once

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/qt/DialogPlacement.h"

// 1366x768 less a 40-pixel panel: the smallest screen the program is used on.
inline const QRect LaptopScreenArea(0, 0, 1366, 728);

inline void ExpectWholeOnScreen(const QWidget& dialog) {
  SCOPED_TRACE(dialog.metaObject()->className());
  const QRect frame = dialog.geometry().marginsAdded(DialogFrameMargins(dialog));
  EXPECT_LE(frame.height(), LaptopScreenArea.height()) << "taller than a laptop screen holds";
  EXPECT_LE(frame.width(), LaptopScreenArea.width()) << "wider than a laptop screen holds";
  EXPECT_GE(frame.width(), DialogTitleWidth(dialog.windowTitle())) << "its title is cut";
  // The tests' screen may be smaller than a laptop's: there a larger dialog shows its top left
  // corner, with the title bar and the system menu.
  if (const QScreen* screen = dialog.screen()) {
    const QRect area = screen->availableGeometry();
    const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
    EXPECT_TRUE(fits ? area.contains(frame) : area.contains(frame.topLeft()))
        << "off the screen: " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  }
}
