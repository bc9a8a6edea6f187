// The exception an action raises, and its message, for comparing error texts in tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Exception.h"

// The exception of kind E the action raises, or none; an exception of another kind passes on.
template <class E = Exception>
std::optional<E> RaisedException(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& error) {
    return error;
  }
  return std::nullopt;
}

// The message of the exception of kind E the action raises, or `none` when it raises nothing.
template <class E = Exception>
std::string RaisedMessage(const std::function<void()>& action,
                          const std::string& none = "no exception") {
  const std::optional<E> error = RaisedException<E>(action);
  return error ? error->Message : none;
}
