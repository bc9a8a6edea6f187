// Switches the C locale to one that writes "1,5" for one and a half, for the life of the object,
// so tests can show that number text never follows the locale.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

class TCommaLocale {
public:
  TCommaLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous ? previous : "C";
#ifdef PLUVEXIS_LOCALE_DIR
    setenv("LOCPATH", PLUVEXIS_LOCALE_DIR, 1);
#endif
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~TCommaLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    unsetenv("LOCPATH");
  }
  TCommaLocale(const TCommaLocale&) = delete;
  TCommaLocale& operator=(const TCommaLocale&) = delete;

  // False when the machine could not build the locale; callers then skip the comparison.
  bool Active() const { return active_; }

private:
  std::string saved_;
  bool active_ = false;
};
