// Shared set-up of the rainfall and unit-hydrograph tests: the program data folder pointed at a
// test folder, and the exception text and help context a call raises.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "platform/Exception.h"
#include "project/Settings.h"

inline const std::string RunoffFixtures = std::string(PLUVEXIS_FIXTURES) + "/runoff/";
inline const std::string ProgramData = std::string(PLUVEXIS_DATA) + "/";

struct TRaised {
  std::string Message;
  int HelpContext = -1;  // -1: nothing was raised
};

// What the call raised, as an Exception.
inline TRaised RaisedBy(const std::function<void()>& call) {
  const std::optional<Exception> error = RaisedException(call);
  return error ? TRaised{error->Message, error->HelpContext} : TRaised{};
}
