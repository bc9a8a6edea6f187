// The input-error protocol every dialog follows: a field that cannot be read raises EInputError
// naming the control (and grid cell) to focus; the dialog catches it, focuses the control and
// shows the message in one error box.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "project/PXTypes.h"

class QWidget;

// The control an EInputError names, for any widget: the widget itself when it is a focus target
// (the input frames are), else an adapter that lives as long as the widget. It takes the focus
// only when it is enabled and visible.
TFocusTarget* FocusTargetOf(QWidget* widget);

// A dialog's own cross-field check failing on a control: help context 0, no grid cell.
[[noreturn]] void RaiseInputError(const std::string& message, QWidget* control);

// Shows any exception as an input error: an EInputError first focuses its control (and moves a
// grid's cursor to its cell); then the message, unchanged, in an error box with the plain beep,
// OK, Help when the help context is above 0, and Copy; never suppressible. Returns the box's
// result, which callers ignore.
int ShowInputErrorBox(const std::exception& error);

// Runs a block that reads and checks fields. An exception (of the std::exception family) is
// passed to show and the result is false; other objects are not caught.
bool RunInputBlock(const std::function<void()>& block,
                   const std::function<void(const std::exception&)>& show);
