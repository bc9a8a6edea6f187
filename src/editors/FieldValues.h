// Reading a field back without disturbing a value the user left alone: a field that still shows
// the stored value's text gives the stored value itself, unrounded, so confirming a dialog
// without edits changes nothing.
#pragma once

#include "shell/Input1.h"

// The stored value when the field still shows it, else the field's value (required).
inline double KeptValue(TInput1Frame& field, double stored) {
  return field.SameAsValue(stored) ? stored : field.GetValue();
}

// The same, a blank field giving 0.
inline double KeptValueOrZero(TInput1Frame& field, double stored) {
  return field.SameAsValue(stored) ? stored : field.GetValueOrZero();
}
