/*
 * Checks that an input error carries its message, help context and cell, and that focusing through
 * it passes the cell on to a grid but not to a plain control. A fake control records what reached
 * it, and its row and column start at -1, so an untouched cell reads -1.
 */
#include "project/PXTypes.h"

#include <gtest/gtest.h>

namespace {

// A stand-in control that records what focusing did to it.
struct FakeControl : TFocusTarget {
  bool focusable = true;
  bool grid = false;
  bool focused = false;
  int row = -1;
  int col = -1;
  bool CanFocus() const override { return focusable; }
  void SetFocus() override { focused = true; }
  bool IsGridFrame() const override { return grid; }
  void SetCurrentDataRow(int r) override { row = r; }
  void SetCol(int c) override { col = c; }
};

TEST(EInputError, CarriesItsFieldsAndHelpContext) {
  FakeControl control;
  EInputError error("Depth must be positive", &control, 3, -1, 9447);
  EXPECT_EQ(error.Message, "Depth must be positive");
  EXPECT_EQ(error.HelpContext, 9447);
  EXPECT_EQ(error.Row, 3);
  EXPECT_EQ(error.Col, -1);
}

TEST(EInputError, FocusControlCases) {
  struct Case {
    const char* name;
    bool focusable, grid;
    int row, col;
    bool expectFocused;
    int expectRow, expectCol;
  };
  const Case cases[] = {
      {"grid row only keeps column", true, true, 3, -1, true, 3, -1},
      {"hidden grid still moves its cursor", false, true, 2, 4, false, 2, 4},
      {"plain control ignores cells", true, false, 5, 6, true, -1, -1},
      {"hidden plain control does nothing", false, false, -1, -1, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeControl control;
    // Focus and cell are set independently: the hidden grid gets row 2 and column 4 while focused
    // stays false.
    control.focusable = c.focusable;
    control.grid = c.grid;
    // The error is a temporary that lives to the end of this statement; the control outlives it,
    // so the results can be read below.
    EInputError(c.name, &control, c.row, c.col, 0).FocusControl();
    EXPECT_EQ(control.focused, c.expectFocused);
    EXPECT_EQ(control.row, c.expectRow);
    EXPECT_EQ(control.col, c.expectCol);
  }
  EInputError("no control", nullptr, 1, 1, 0).FocusControl();  // must simply return
}

}  // namespace
