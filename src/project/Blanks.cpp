// Blanks of every kind and characters nobody sees, told apart in text read from outside.
#include "project/Blanks.h"

#include <cctype>
#include <cstddef>

#include "project/Sutils.h"

namespace {

// One character of a text read from outside: a Windows-1252 byte, or the mark "<U+2009>" a reader
// left for a character that has no Windows-1252 form. Sets its code point (bytes 0x80 to 0x9F, which
// are neither blanks nor invisible, give U+FFFD) and returns its length in bytes.
std::size_t CharacterAt(const std::string& text, std::size_t pos, char32_t& code) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte == '<' && text.compare(pos, 3, "<U+") == 0) {
    std::size_t end = pos + 3;
    char32_t value = 0;
    while (end < text.size() && end - pos - 3 < 6 && std::isxdigit(static_cast<unsigned char>(text[end]))) {
      const char digit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
      value = value * 16 + static_cast<char32_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
      ++end;
    }
    if (end < text.size() && text[end] == '>' && end - pos - 3 >= 4) {
      code = value;
      return end + 1 - pos;
    }
  }
  code = byte >= 0x80 && byte < 0xA0 ? U'\uFFFD' : static_cast<char32_t>(byte);
  return 1;
}

// "U+00A0": the code point in at least four hexadecimal digits, as the readers' marks write it.
std::string CodePointName(char32_t code) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string digits;
  for (; code > 0 || digits.size() < 4; code >>= 4) digits.insert(digits.begin(), Hex[code & 0xF]);
  return "U+" + digits;
}

}  // namespace

bool IsUnicodeBlank(char32_t code) {
  return code <= 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
         code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

bool IsInvisibleCharacter(char32_t code) {
  return code == 0x7F || (code >= 0x80 && code <= 0x9F) || code == 0xAD || code == 0x34F || code == 0x61C ||
         code == 0x115F || code == 0x1160 || code == 0x17B4 || code == 0x17B5 || (code >= 0x180B && code <= 0x180F) ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x206F) || code == 0x3164 || (code >= 0xFE00 && code <= 0xFE0F) ||
         code == 0xFEFF || code == 0xFFA0 || (code >= 0xFFF0 && code <= 0xFFFB) ||
         (code >= 0x1D173 && code <= 0x1D17A) || (code >= 0xE0000 && code <= 0xE0FFF);
}

std::string TrimAllBlanks(const std::string& text) {
  // Nearly every cell begins and ends with a character that is neither a blank nor part of a
  // mark: it is what it shows, and a table of many lines spends no time looking at its characters.
  const auto plain = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0xA0 && c != '<' && c != '>';
  };
  if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
  std::size_t first = 0, last = 0;  // the shown part: [first, last)
  bool shown = false;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    const std::size_t length = CharacterAt(text, pos, code);
    if (!IsUnicodeBlank(code)) {
      if (!shown) first = pos;
      shown = true;
      last = pos + length;
    }
    pos += length;
  }
  return shown ? text.substr(first, last - first) : std::string();
}

std::string FirstHiddenCharacter(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    pos += CharacterAt(text, pos, code);
    if (IsInvisibleCharacter(code) || (code != ' ' && IsUnicodeBlank(code))) return CodePointName(code);
  }
  return {};
}

namespace {

// The text with its invisible characters taken out, its ASCII blanks made spaces and its other
// blanks made spaces or taken out, trimmed.
std::string VisibleText(const std::string& text, bool otherBlanksAsSpaces) {
  std::string visible;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    const std::size_t length = CharacterAt(text, pos, code);
    if (IsUnicodeBlank(code)) {
      if (code <= ' ' || otherBlanksAsSpaces) visible += ' ';
    } else if (!IsInvisibleCharacter(code)) {
      visible.append(text, pos, length);
    }
    pos += length;
  }
  return Trim(visible);
}

}  // namespace

std::string TextAsSeen(const std::string& text) { return VisibleText(text, true); }

std::string TextWithoutOtherBlanks(const std::string& text) { return VisibleText(text, false); }

std::string MarkHiddenCharacters(const std::string& text) {
  std::string shown;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    const std::size_t length = CharacterAt(text, pos, code);
    // A control character is a mark of its own (MarkControlCharacters); a mark stays as it stands.
    const bool hidden = code >= 0x80 && (IsInvisibleCharacter(code) || IsUnicodeBlank(code));
    if (hidden && length == 1)
      shown += "<" + CodePointName(code) + ">";
    else
      shown.append(text, pos, length);
    pos += length;
  }
  return shown;
}
