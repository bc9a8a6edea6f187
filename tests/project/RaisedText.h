// The message of the Exception an action raises, or "no exception", for comparing error texts.
#pragma once

#include <functional>
#include <string>

#include "platform/Exception.h"

inline std::string RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no exception";
}
