// Numbers to and from text with "." as decimal point and "," grouping thousands, whatever the
// C locale: every conversion goes through std::to_chars / std::from_chars.
#include "project/Sutils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void RaiseNotFloat(const std::string& text) {
  throw Exception("'" + text + "' is not a valid floating point value");
}

// Thousands separators are accepted only where they group: inside the integer digits, the first
// group of one to three digits, not starting with 0, and every later group of exactly three. A
// comma anywhere else (a decimal comma as in "1,5", "0,005" or "1.234,5") would silently change
// the value by powers of ten.
bool ThousandsWellPlaced(const std::string& number) {
  std::size_t start = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
  const std::size_t integerEnd = std::min(number.find_first_of(".eE", start), number.size());
  if (number.find(',', integerEnd) != std::string::npos) return false;
  if (number.find(',', start) == std::string::npos) return true;
  std::size_t groupStart = start;
  bool firstGroup = true;
  for (std::size_t i = start; i <= integerEnd; ++i) {
    if (i < integerEnd && number[i] != ',') {
      if (!IsDigit(number[i])) return false;
      continue;
    }
    const std::size_t length = i - groupStart;
    if (firstGroup ? (length < 1 || length > 3 || number[groupStart] == '0') : length != 3) return false;
    firstGroup = false;
    groupStart = i + 1;
  }
  return true;
}

template <class Number>
Number ParseOr(Number (*parse)(const std::string&), const std::string& text, Number fallback) {
  try {
    return parse(text);
  } catch (const Exception&) {
    return fallback;
  }
}

}  // namespace

double StrToFloatLoose(const std::string& text) {
  std::string number = Trim(text);
  if (number.empty() || !ThousandsWellPlaced(number)) RaiseNotFloat(text);
  number.erase(std::remove(number.begin(), number.end(), ','), number.end());
  std::size_t start = 0;
  if (number[0] == '+') {  // from_chars takes only "-"
    start = 1;
    if (start == number.size() || number[start] == '-' || number[start] == '+') RaiseNotFloat(text);
  }
  const char* first = number.data() + start;
  const char* last = number.data() + number.size();
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // A non-finite value from a file would poison every calculation it reaches.
  if (error != std::errc() || end != last || !std::isfinite(value)) RaiseNotFloat(text);
  return value;
}

double StrToFloatDef(const std::string& text, double defaultValue) {
  return ParseOr(StrToFloatLoose, text, defaultValue);
}

double StrToFraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos && slash >= 1) {
    const double numerator = StrToFloatLoose(text.substr(0, slash));
    const double denominator = StrToFloatLoose(text.substr(slash + 1, 99));
    if (denominator == 0) throw Exception("'" + text + "': floating point division by zero");
    return numerator / denominator;
  }
  const std::size_t star = text.find('*');
  if (star != std::string::npos && star >= 1)
    return StrToFloatLoose(text.substr(0, star)) * StrToFloatLoose(text.substr(star + 1, 99));
  return StrToFloatLoose(text);
}

int StrToInt(const std::string& text) {
  const std::string number = Trim(text);
  std::size_t start = (!number.empty() && number[0] == '+') ? 1 : 0;
  int value = 0;
  const char* first = number.data() + start;
  const char* last = number.data() + number.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || (start == 1 && *first == '-') || error != std::errc() || end != last)
    throw Exception("'" + text + "' is not a valid integer value");
  return value;
}

int StrToIntDef(const std::string& text, int defaultValue) {
  return ParseOr(StrToInt, text, defaultValue);
}

std::string SignStr(double x) { return x >= 0 ? "+" : "-"; }

namespace {

// "NAN", "INF", "-INF", or empty for a finite value.
std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  return {};
}

}  // namespace

std::string FloatToStrG(double x, int digits) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  if (x == 0) return "0";  // also -0
  digits = std::clamp(digits, 1, 17);
  // Scientific form rounded to `digits` significant digits: "-d.ddde-05".
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                    std::chars_format::scientific, digits - 1);
  const std::string scientific(buffer.data(), result.ptr);
  const std::size_t exponentMark = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + exponentMark + 1 + (scientific[exponentMark + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  std::string significant;
  for (std::size_t i = 0; i < exponentMark; ++i)
    if (IsDigit(scientific[i])) significant += scientific[i];
  while (significant.size() > 1 && significant.back() == '0') significant.pop_back();

  std::string text = x < 0 ? "-" : "";
  const int count = static_cast<int>(significant.size());
  if (exponent <= -5 || exponent >= digits) {
    text += significant.substr(0, 1);
    if (count > 1) text += "." + significant.substr(1);
    return text + "E" + IntToStr(exponent);
  }
  if (exponent < 0) return text + "0." + std::string(-exponent - 1, '0') + significant;
  if (count <= exponent + 1) return text + significant + std::string(exponent + 1 - count, '0');
  return text + significant.substr(0, exponent + 1) + "." + significant.substr(exponent + 1);
}

std::string FloatToStrF(double x, int decimals, bool thousands) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  decimals = std::clamp(decimals, 0, 30);
  std::array<char, 400> buffer{};  // 309 integer digits, sign, point and 30 decimals
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer.data(), result.ptr);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  if (thousands) {
    const std::size_t integerEnd = std::min(text.find('.'), text.size());
    for (std::size_t i = integerEnd; i > 3; i -= 3) text.insert(i - 3, ",");
  }
  // A value that rounds to zero shows no sign ("-0.00" reads as a fault on a report).
  const bool allZero = text.find_first_of("123456789") == std::string::npos;
  return (negative && !allZero ? "-" : "") + text;
}

std::string IntToStr(int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}
