// The program's base exception: a message for the user and the help topic that explains it.
#pragma once

#include <exception>
#include <new>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message, int helpContext = 0)
      : Message(std::move(message)), HelpContext(helpContext) {}

  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;  // Windows-1252 text, shown as it stands
  int HelpContext = 0;  // 0: no help topic
};

// The text a failure shows the user: an Exception's message; memory that ran out said as such,
// with what was being done (doing: "while merging X: the project is as it was"), where the
// library's own text would be only "std::bad_alloc"; any other exception's own text.
inline std::string FailureMessage(const std::exception& error, const std::string& doing = {}) {
  if (const auto* known = dynamic_cast<const Exception*>(&error)) return known->Message;
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return "Out of memory" + (doing.empty() ? std::string() : " " + doing) + ".";
  return error.what();
}
