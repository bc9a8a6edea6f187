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
  // Every line end ends a line, whichever style it is: files pasted together or edited by hand
  // mix CR LF with lone LF (a table pasted in), and a lone LF kept inside a line would merge
  // rows. A quoted CSV cell spread over lines is joined again by the CSV reader.
  TStringList lines;
  // Sized once: growing step by step would move every line read so far, many times over in a
  // file of hundreds of thousands of lines.
  lines.reserve(static_cast<std::size_t>(
                    std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; })) +
                1);
  std::size_t start = 0;
  // A plain walk over the bytes: the library's search for either of two characters looks each
  // byte up among them with a call of its own.
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  for (std::size_t pos = 0; pos < size; ++pos) {
    if (data[pos] != '\r' && data[pos] != '\n') continue;
    lines.emplace_back(bytes.substr(start, pos - start));
    if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') ++pos;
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
