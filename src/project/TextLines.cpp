// Text files and buffers into lines.
#include "project/TextLines.h"

#include <algorithm>

#include "project/Futils.h"

TStringList SplitTextLines(std::string_view bytes) {
  if (!LooksLikeUtf8(bytes)) return SplitCp1252Lines(bytes);
  return SplitCp1252Lines(Utf8ToCp1252(bytes));
}

void JoinCrRunsBeforeLf(std::string& bytes) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\r') {
      bytes[kept++] = bytes[i++];
      continue;
    }
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] == '\r') ++end;
    // Before an LF the run is one line end; lone CRs (a file of CR line ends) each end a line.
    if (end < bytes.size() && bytes[end] == '\n') i = end - 1;
    while (i < end) bytes[kept++] = bytes[i++];
  }
  bytes.resize(kept);
}

namespace {

// Calls found(start, length, code) for each well-formed multi-byte UTF-8 sequence of the bytes
// (a byte-order mark aside) that Windows-1252 has no form for; stops when it returns false.
template <class Found>
void ForEachUnmapped(std::string_view bytes, Found found) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string_view sequence = bytes.substr(i, length);
    const std::size_t start = i;
    i += sequence.size();
    // A byte-order mark goes as SplitTextLines drops it; malformed bytes become "?" there too.
    const bool wellFormed = sequence.size() == length && std::all_of(sequence.begin() + 1, sequence.end(), [](char c) {
                              return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
                            });
    if (length == 1 || !wellFormed || sequence == "\xEF\xBB\xBF" || Utf8ToCp1252(sequence) != "?") continue;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < sequence.size(); ++k) code = (code << 6) | (sequence[k] & 0x3F);
    if (!found(start, sequence.size(), code)) return;
  }
}

// "U+2212": the code point in at least four hexadecimal digits.
std::string CodePointText(char32_t code) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string digits;
  for (; code > 0 || digits.size() < 4; code >>= 4) digits.insert(digits.begin(), Hex[code & 0xF]);
  return "U+" + digits;
}

}  // namespace

void MarkUnmappedCharacters(std::string& bytes) {
  if (!LooksLikeUtf8(bytes)) return;
  std::string marked;
  marked.reserve(bytes.size());
  std::size_t copied = 0;
  ForEachUnmapped(bytes, [&](std::size_t start, std::size_t length, char32_t code) {
    marked.append(bytes, copied, start - copied);
    marked += "<" + CodePointText(code) + ">";
    copied = start + length;
    return true;
  });
  marked.append(bytes, copied, std::string::npos);
  bytes = std::move(marked);
}

bool FindUnmappedCharacter(std::string_view bytes, std::size_t& line, std::string& codePoint) {
  if (!LooksLikeUtf8(bytes)) return false;
  bool found = false;
  ForEachUnmapped(bytes, [&](std::size_t start, std::size_t, char32_t code) {
    // Lines counted as TTextLineWalker counts them: CR LF, a lone CR and a lone LF each end one.
    line = 0;
    for (std::size_t i = 0; i < start; ++i)
      if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    codePoint = CodePointText(code);
    found = true;
    return false;
  });
  return found;
}

TStringList SplitCp1252Lines(std::string_view text) {
  // Every line end ends a line, whichever style it is: files pasted together or edited by hand
  // mix CR LF with lone LF (a table pasted in), and a lone LF kept inside a line would merge
  // rows. A quoted CSV cell spread over lines is joined again by the CSV reader.
  TStringList lines;
  // Sized once, by a first walk: growing step by step would move every line read so far, many
  // times over in a file of hundreds of thousands of lines.
  std::size_t count = 0;
  std::string_view line;
  for (TTextLineWalker counter(text); counter.Next(line);) ++count;
  lines.reserve(count);
  for (TTextLineWalker walker(text); walker.Next(line);) lines.emplace_back(line);
  return lines;
}

std::string TextAsCp1252(std::string bytes) {
  if (!LooksLikeUtf8(bytes)) return bytes;
  return Utf8ToCp1252(bytes);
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

bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  // Without a mark: two characters of text, each with its zero byte (a NUL before a line is no
  // such pattern).
  if (bytes.size() < 4) return false;
  const auto isAscii = [](char c) { return c >= ' ' && c < '\x7F'; };
  const bool little = isAscii(bytes[0]) && bytes[1] == '\0' && isAscii(bytes[2]) && bytes[3] == '\0';
  const bool big = bytes[0] == '\0' && isAscii(bytes[1]) && bytes[2] == '\0' && isAscii(bytes[3]);
  return little || big;
}

TStringList ReadTextLines(const std::string& fileName) {
  return SplitTextLines(ReadFileToString(fileName));
}
