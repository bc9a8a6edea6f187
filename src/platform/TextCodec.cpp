// The Windows-1252 / UTF-8 conversions at the edges of the program: files, the screen, the terminal.
#include "platform/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Unicode of the Windows-1252 bytes 0x80..0x9F; the five unassigned bytes keep their C1 value.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToUnicode(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? HighControls[byte - 0x80] : byte;
}

// The Windows-1252 byte of a code point, or '?' when it has none.
char UnicodeToCp1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (std::size_t i = 0; i < HighControls.size(); ++i)
    if (HighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one well-formed UTF-8 sequence at pos (no overlong forms, no surrogates, at most
// U+10FFFF): its length, or 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool LooksLikeUtf8(std::string_view bytes) {
  if (bytes.substr(0, Utf8Bom.size()) == Utf8Bom) return true;
  bool multiByte = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Plain ASCII, nearly all of a project file, is passed over eight bytes a step: every file
    // opened is asked.
    std::uint64_t word = 0;
    if (pos + sizeof word <= bytes.size()) {
      std::memcpy(&word, bytes.data() + pos, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(bytes, pos, code);
    if (length == 0) return false;
    multiByte = multiByte || length > 1;
    pos += length;
  }
  return multiByte;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  if (utf8.substr(0, Utf8Bom.size()) == Utf8Bom) utf8.remove_prefix(Utf8Bom.size());
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(utf8, pos, code);
    out += length == 0 ? '?' : UnicodeToCp1252(code);
    pos += length == 0 ? 1 : length;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (char c : cp1252) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string ModelTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(text, pos, code);
    if (length > 1) {
      out.append(text.substr(pos, length));
      pos += length;
    } else {
      AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(text[pos])));
      ++pos;
    }
  }
  return out;
}

std::string ModelTextToTerminal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return ModelTextToUtf8(out);
}
