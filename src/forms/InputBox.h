// The one-line question box ("Pollutant name?") as a replaceable service, so forms can be driven
// without a person at the screen (tests install their own answers).
#pragma once

#include <string>

class TInputBoxService {
public:
  virtual ~TInputBoxService() = default;
  // Shows the box with value preset; false when the user cancels, else value holds the answer.
  virtual bool InputQuery(const std::string& title, const std::string& prompt, std::string& value);
};

// The installed box (Qt's input dialog while none is installed).
TInputBoxService& InputBoxes();
// Installs a box (not owned; null puts Qt's back) and returns the previous one.
TInputBoxService* SetInputBoxes(TInputBoxService* service);

class TInputBoxesScope {
public:
  explicit TInputBoxesScope(TInputBoxService* service) : FPrevious(SetInputBoxes(service)) {}
  ~TInputBoxesScope() { SetInputBoxes(FPrevious); }
  TInputBoxesScope(const TInputBoxesScope&) = delete;
  TInputBoxesScope& operator=(const TInputBoxesScope&) = delete;

private:
  TInputBoxService* FPrevious;
};
