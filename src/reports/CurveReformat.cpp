// The Reformat command of the data-file editor, on plain text.
#include "reports/CurveReformat.h"

#include <algorithm>

#include "project/Sutils.h"

namespace {

// A value line longer than this (after its key) continues on a new line.
constexpr int MaxValueWidth = 64;

bool IsSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ','; }

}  // namespace

int ReformatKeyLines(std::string& text, int start, int end) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  end = std::min(end, static_cast<int>(text.size()));
  std::string key;        // the current line's key, "=" included
  int lineStart = start;  // where the current key line begins
  int word = -1;          // start of the current word; -1 when none
  bool afterBlank = false;
  int i = start;
  while (i < end) {
    char c = text[i];
    if (IsSeparator(c)) c = text[i] = ' ';
    if (c == '=' && word >= 0) {
      const std::string token = text.substr(word, i - word + 1);
      if (word == lineStart) {
        key = token;
        i += 1;
      } else if (SameText(token, key)) {
        // The values of a repeated key join the current line.
        text.erase(word, token.size());
        end -= static_cast<int>(token.size());
        i = word;
      } else {
        if (word - lineStart == static_cast<int>(key.size())) {
          // The line holds nothing but its key: the new key takes its place.
          text.erase(lineStart, key.size());
          end -= static_cast<int>(key.size());
          word = lineStart;
        } else {
          text.insert(word, "\r\n");
          end += 2;
          word += 2;
          lineStart = word;
        }
        key = token;
        i = word + static_cast<int>(token.size());
      }
      word = -1;
      afterBlank = true;  // a blank right after a key goes
      continue;
    }
    if (c != ' ') {
      if (word < 0) word = i;
      afterBlank = false;
      ++i;
      continue;
    }
    word = -1;
    if (afterBlank) {
      text.erase(i, 1);
      --end;
      continue;
    }
    if (i - lineStart - static_cast<int>(key.size()) > MaxValueWidth) {
      text[i] = '\r';
      text.insert(i + 1, "\n" + key);
      end += 1 + static_cast<int>(key.size());
      lineStart = i + 2;
      i = lineStart + static_cast<int>(key.size());
      afterBlank = true;
      continue;
    }
    afterBlank = true;
    ++i;
  }
  return end;
}
