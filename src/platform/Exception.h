// The program's base exception: a message for the user and the help topic that explains it.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message, int helpContext = 0)
      : Message(std::move(message)), HelpContext(helpContext) {}

  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;  // Windows-1252 text, shown as it stands
  int HelpContext = 0;  // 0: no help topic
};
