// The program's one copy of each shared text.
#include "project/SharedText.h"

#include <mutex>
#include <unordered_set>

namespace {

// Series are named on calculation threads too, so the copies are looked up under a lock. A set's
// elements never move, so the pointers handed out stay valid as it grows.
const std::string* Intern(const std::string& text) {
  static std::mutex lock;
  static std::unordered_set<std::string> texts;
  const std::lock_guard<std::mutex> guard(lock);
  return &*texts.insert(text).first;
}

const std::string* EmptyText() {
  static const std::string* const empty = Intern({});
  return empty;
}

}  // namespace

TSharedText::TSharedText() : FText(EmptyText()) {}

TSharedText::TSharedText(const std::string& text)
    : FText(text.empty() ? EmptyText() : Intern(text)) {}

TSharedText::TSharedText(const char* text) : TSharedText(std::string(text)) {}

TSharedText& TSharedText::operator=(const std::string& text) {
  if (*FText != text) FText = text.empty() ? EmptyText() : Intern(text);
  return *this;
}
