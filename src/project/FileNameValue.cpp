// Names of files and folders in key=value text: plain where model text holds them as they are,
// else quoted with escapes; and the table of the project text's keys that hold one.
#include "project/FileNameValue.h"

#include <string_view>

#include "platform/TextCodec.h"
#include "project/Sutils.h"

namespace {

// Whether the name comes back from its model text unchanged and stands on a line as it is.
bool PlainName(const std::string& name, std::string& modelText) {
  if (name.empty()) return true;
  if (name.front() == '"' || name.front() == ' ' || name.back() == ' ') return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  modelText = Utf8ToCp1252(name);
  // The C1 controls (and the five bytes Windows-1252 leaves unassigned) are controls too.
  for (const char c : modelText)
    if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0 &&
        Cp1252ToUtf8(std::string(1, c)).size() == 2)
      return false;
  // Read back as FileNameFromValue reads it: Windows-1252 letters that happen to form UTF-8
  // ("Ã¼") would come back as another name.
  return ModelTextToUtf8(modelText) == name;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a quoted value; false when it is not one as FileNameValue writes it.
bool Unquote(const std::string& value, std::string& name) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
  name.clear();
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') return false;
    if (c != '\\') {
      name += c;
      continue;
    }
    if (++i + 1 >= value.size()) return false;
    switch (value[i]) {
      case '\\': name += '\\'; break;
      case '"': name += '"'; break;
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      case 't': name += '\t'; break;
      case 'x': {
        if (i + 3 >= value.size()) return false;
        const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
        // No file system name holds a NUL: one would cut the name short where the file opens.
        if (high < 0 || low < 0 || high * 16 + low == 0) return false;
        name += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

constexpr TFileNameKey Keys[] = {
    {"[Pluvexis]", "Name"},           // the project's own name and folder
    {"[Pluvexis]", "Path"},
    {"[Pluvexis]", "InputUnits"},     // units sets: files of the data folders, without extension
    {"[Pluvexis]", "ReportUnits"},
    {"[Pluvexis]", "BGFile"},         // background picture
    {"[Pluvexis]", "UH"},             // unit hydrograph file, without extension
    {"[Pluvexis]", "IDFfile"},        // IDF file, without extension
    {"[Pluvexis]", "StormType"},      // rainfall file of a current event listed nowhere
    {"[Pluvexis]", "CNlookup"},       // ground-cover lookup and override files
    {"[Pluvexis]", "GroundOverride"},
    {"[Pluvexis]", "ImportAreas"},    // the drawing or sub-area table imported from
    {"[Pluvexis]", "ImportTc"},       // the flow-segment table imported from
    {"[EVENT]", "StormType"},         // rainfall file, without extension
    {"[NODE]", "UH"},                 // a subcatchment's own unit hydrograph file
    {"[NODE]", "File"},               // a link's external hydrograph file
    {"[NODE]", "ImageFile"},          // a text node's picture
    {"[NODE]", "Model"},              // a prefab chamber's definition file, without extension
};

// The length of the well-formed UTF-8 sequence of two bytes or more at the start of the text that
// a terminal shows as a character of its own; 0 for any other start. Not shown as such: the C1
// controls, and the characters that show nothing or turn the text around them (zero-width
// characters and joiners, direction marks and overrides, line and paragraph separators, the
// byte-order mark).
std::size_t PrintableSequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty() || byte(0) < 0xC2 || byte(0) > 0xF4) return 0;
  const std::size_t length = byte(0) < 0xE0 ? 2 : byte(0) < 0xF0 ? 3 : 4;
  if (text.size() < length) return 0;
  char32_t code = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed = code >= least[length] && code <= 0x10FFFF &&
                          !(code >= 0xD800 && code <= 0xDFFF);
  const bool shown = code >= 0xA0 && code != 0x061C && !(code >= 0x200B && code <= 0x200F) &&
                     !(code >= 0x2028 && code <= 0x202E) && !(code >= 0x2060 && code <= 0x206F) &&
                     code != 0xFEFF && !(code >= 0xFFF9 && code <= 0xFFFB);
  return wellFormed && shown ? length : 0;
}

// The name in double quotes, with escapes for what is no printable ASCII; with keepShown, the
// characters beyond ASCII that a terminal shows as they are (PrintableSequence) stay as they are.
std::string QuotedName(const std::string& name, bool keepShown = false) {
  std::string value = "\"";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t shown = keepShown ? PrintableSequence(std::string_view(name).substr(i)) : 0;
    if (shown > 0) {
      value.append(name, i, shown);
      i += shown - 1;
      continue;
    }
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '"': value += "\\\""; break;
      case '\n': value += "\\n"; break;
      case '\r': value += "\\r"; break;
      case '\t': value += "\\t"; break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          value += c;
        } else {
          static const char digits[] = "0123456789abcdef";
          value += "\\x";
          value += digits[byte >> 4];
          value += digits[byte & 15];
        }
    }
  }
  return value + "\"";
}

}  // namespace

std::string FileNameValue(const std::string& name) {
  std::string modelText;
  return PlainName(name, modelText) ? modelText : QuotedName(name);
}

std::string PrintedFileName(const std::string& name) {
  // UTF-8 prints as it is; a byte outside it would print as some other letter.
  bool plain = !name.starts_with('"') && !name.starts_with(' ') && !name.ends_with(' ');
  for (std::size_t i = 0; plain && i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const std::size_t shown = PrintableSequence(std::string_view(name).substr(i));
    plain = shown > 0 || (byte >= 0x20 && byte < 0x7F);
    i += shown > 0 ? shown : 1;
  }
  // Quoted, a name keeps the letters that show as they are: only the rest is escaped.
  return plain ? name : QuotedName(name, true);
}

std::string FileNameFromValue(const std::string& value) {
  std::string name;
  if (Unquote(value, name)) return name;
  return ModelTextToUtf8(value);
}

std::string FileNameLine(const std::string& key, const std::string& name) {
  return key + "=" + FileNameValue(name);
}

bool TakeFileName(TStringList& lines, const std::string& key, std::string& name) {
  std::string value;
  if (!TakeKeyValue(lines, key, value)) return false;
  name = FileNameFromValue(value);
  return true;
}

std::span<const TFileNameKey> FileNameKeys() { return Keys; }
