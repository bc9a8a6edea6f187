// A text held once for the whole program however many objects carry it: the names and event
// names of series repeat a few texts across every node of a network.
#pragma once

#include <string>

// A text read as a std::string, stored as a pointer to the program's one copy of it. Copies
// never allocate and two shared texts are equal exactly when they point at the same copy. The
// copies stay for the life of the program: only texts of which there are few (names, not data)
// belong here.
class TSharedText {
public:
  TSharedText();  // the empty text
  TSharedText(const std::string& text);  // NOLINT: stands in for a std::string
  TSharedText(const char* text);         // NOLINT
  TSharedText& operator=(const std::string& text);
  TSharedText& operator=(const char* text) { return *this = std::string(text); }

  const std::string& str() const { return *FText; }
  operator const std::string&() const { return *FText; }  // NOLINT
  bool empty() const { return FText->empty(); }

  friend bool operator==(const TSharedText& a, const TSharedText& b) { return a.FText == b.FText; }
  friend bool operator==(const TSharedText& a, const std::string& b) { return *a.FText == b; }
  friend bool operator==(const TSharedText& a, const char* b) { return *a.FText == b; }
  friend std::string operator+(const TSharedText& a, const std::string& b) { return *a.FText + b; }
  friend std::string operator+(const TSharedText& a, const char* b) { return *a.FText + b; }
  friend std::string operator+(const std::string& a, const TSharedText& b) { return a + *b.FText; }
  friend std::string operator+(const char* a, const TSharedText& b) { return a + *b.FText; }

private:
  const std::string* FText;  // never null
};
