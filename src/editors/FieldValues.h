// Reading a field back without disturbing a value the user left alone: a field that still shows
// the stored value's text gives the stored value itself, unrounded, so confirming a dialog
// without edits changes nothing.
#pragma once

#include "forms/Input1.h"
#include "forms/InputError.h"

// The stored value when the field still shows it, else the field's value (required).
inline double KeptValue(TInput1Frame& field, double stored) {
  return field.SameAsValue(stored) ? stored : field.GetValue();
}

// The same, a blank field giving 0.
inline double KeptValueOrZero(TInput1Frame& field, double stored) {
  return field.SameAsValue(stored) ? stored : field.GetValueOrZero();
}

// A node's area multiplier: the share of its inflow area credited to the primary outflow. The
// project file keeps shares up to 1 only, so a larger typed value (a project's own unit
// definition may allow one) is refused on its field rather than lost when the project is saved.
inline double AreaShareValue(TInput1Frame& field, double stored) {
  if (field.SameAsValue(stored)) return stored;
  const double value = field.GetValue();
  if (value > 1) RaiseInputError(field.CaptionText() + " can't exceed 1", &field);
  return value;
}
