// Text files and buffers into lines.
#include "project/TextLines.h"

#include <algorithm>

#include "project/Futils.h"

TStringList SplitTextLines(std::string_view bytes) {
  std::string converted;
  if (LooksLikeUtf8(bytes)) {
    converted = Utf8ToCp1252(bytes);
    bytes = converted;
  }
  // Without any CR the file uses lone LF line ends; with CR, an LF on its own is part of a line
  // (a quoted CSV heading spread over two lines).
  const bool hasCR = bytes.find('\r') != std::string_view::npos;
  TStringList lines;
  // Sized once: growing step by step would move every line read so far, many times over in a
  // file of hundreds of thousands of lines.
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), hasCR ? '\r' : '\n')) + 1);
  const char end = hasCR ? '\r' : '\n';
  std::size_t start = 0;
  // Each line end found by the library's block search rather than a byte at a time.
  for (std::size_t pos; (pos = bytes.find(end, start)) != std::string_view::npos;) {
    lines.emplace_back(bytes.substr(start, pos - start));
    if (hasCR && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
    start = pos + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string JoinLinesCRLF(const TStringList& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TStringList ReadTextLines(const std::string& fileName) {
  return SplitTextLines(ReadFileToString(fileName));
}
