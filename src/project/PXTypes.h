// Types every part of the model shares: the program-wide exceptions and the dynamic arrays.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"

// Growable zero-based arrays with value semantics (copies are independent).
using TDynamicRealArray = std::vector<double>;
using TDynamicStringArray = std::vector<std::string>;

// Suppressed pop-up messages: bit i set means message i is not shown again (bit 0 is unused).
using TSkipMessages = std::bitset<56>;

// An exception that is shown to the user but does not end the program.
class ENonFatal : public Exception {
public:
  using Exception::Exception;
};

// A dialog control as the model sees it: the UI layer hands in its own widgets behind this
// interface, so validation code can name the field to focus without knowing about Qt.
class TFocusTarget {
public:
  virtual ~TFocusTarget() = default;
  virtual bool CanFocus() const = 0;  // enabled and visible
  virtual void SetFocus() = 0;
  // Grid input frames answer true and move their cursor; other controls keep the defaults.
  virtual bool IsGridFrame() const { return false; }
  virtual void SetCurrentDataRow(int /*row*/) {}
  virtual void SetCol(int /*col*/) {}
};

// A bad value typed into a dialog: names the control to focus and, for grids, the cell.
class EInputError : public Exception {
public:
  EInputError(std::string message, TFocusTarget* control, int32_t row, int32_t col, int helpContext)
      : Exception(std::move(message), helpContext), Control(control), Row(row), Col(col) {}

  // Moves the keyboard focus (and a grid's cursor) to the offending field; never throws.
  void FocusControl() const noexcept;

  TFocusTarget* Control = nullptr;  // may be none
  int32_t Row = -1;                 // data row of a grid frame, -1 for none
  int32_t Col = -1;                 // column of a grid frame, -1 for none
};
