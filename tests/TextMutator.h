// Seeded random damage to the bytes of a text file, for the reader robustness loops: lines lost,
// doubled and swapped, bytes flipped, the text cut short, hostile numbers and very long lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Exception.h"

class TTextMutator {
public:
  explicit TTextMutator(uint32_t seed) : Random(seed) {}

  // The text with one to three mutations applied.
  std::string Mutate(const std::string& text) {
    std::vector<std::string> lines = SplitKeepingEnds(text);
    const int count = 1 + Below(3);
    for (int i = 0; i < count; ++i) MutateOnce(lines);
    std::string result;
    for (const std::string& line : lines) result += line;
    return result;
  }

  // Numbers and words that readers are likely to trust: overflowing, non-finite, negative counts,
  // empty values and section marks.
  static const std::vector<std::string>& HostileTokens() {
    static const std::vector<std::string> tokens = {
        "1e308", "-1e308", "1e309", "nan", "NaN", "inf", "-inf", "Infinity", "", "-1", "-0",
        "-2147483648", "2147483647", "4294967296", "99999999999999999999999", "1e-320", "0",
        "0x10", "1,5", "1.2.3", "--1", "+", ".", "e5", "[", "=", "\"", "\"\"\"", "True", "-5e5"};
    return tokens;
  }

private:
  int Below(int n) { return static_cast<int>(Random() % static_cast<uint32_t>(n)); }

  // Lines with their own line ends, so that the ends themselves can be damaged.
  static std::vector<std::string> SplitKeepingEnds(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      lines.push_back(text.substr(start, end - start));
      start = end;
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
  }

  std::string& AnyLine(std::vector<std::string>& lines) { return lines[Below(int(lines.size()))]; }

  // A token (between blanks, commas, quotes, "=" or line ends) of the line replaced.
  void ReplaceToken(std::string& line, const std::string& token) {
    const std::string separators = " \t,=\"\r\n";
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < line.size();) {
      if (separators.find(line[i]) != std::string::npos) {
        ++i;
        continue;
      }
      const std::size_t end = std::min(line.find_first_of(separators, i), line.size());
      spans.emplace_back(i, end - i);
      i = end;
    }
    if (spans.empty()) {
      line.insert(0, token);
      return;
    }
    const auto [position, length] = spans[Below(int(spans.size()))];
    line.replace(position, length, token);
  }

  void MutateOnce(std::vector<std::string>& lines) {
    const std::vector<std::string>& hostile = HostileTokens();
    // The huge lines cost the most under the sanitizers: they come less often.
    const int kind = Below(200) == 0 ? 100 + Below(2) : Below(11);
    switch (kind) {
    case 0:
      if (lines.size() > 1) lines.erase(lines.begin() + Below(int(lines.size())));
      break;
    case 1: {
      const int at = Below(int(lines.size()));
      lines.insert(lines.begin() + at, lines[at]);
      break;
    }
    case 2:
      std::swap(AnyLine(lines), AnyLine(lines));
      break;
    case 3: {
      std::string& line = AnyLine(lines);
      if (!line.empty()) line[Below(int(line.size()))] = static_cast<char>(Random() & 0xFF);
      break;
    }
    case 4: {
      const int at = Below(int(lines.size()));
      lines.resize(at + 1);
      lines[at].resize(Below(int(lines[at].size()) + 1));
      break;
    }
    case 5:
    case 6:
    case 7:
      ReplaceToken(AnyLine(lines), hostile[Below(int(hostile.size()))]);
      break;
    case 8: {
      static const std::vector<std::string> strays = {"[\r\n", "[NODE]\r\n", "=\r\n", "==\r\n",
                                                      "[EVENT]\r\n", "[UNITS]\r\n", "]\r\n",
                                                      "x=\r\n", "\r\n",
                                                      std::string("\0\r\n", 3)};
      lines.insert(lines.begin() + Below(int(lines.size()) + 1), strays[Below(int(strays.size()))]);
      break;
    }
    case 9: {
      // Line ends of another kind: lone CR, lone LF, CR CR LF.
      static const std::vector<std::string> ends = {"\r", "\n", "\r\r\n", "\n\r"};
      std::string& line = AnyLine(lines);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      line += ends[Below(int(ends.size()))];
      break;
    }
    case 10: {
      // A key's value repeated into a line of many values.
      std::string& line = AnyLine(lines);
      const std::string value = hostile[Below(int(hostile.size()))];
      std::string repeated;
      for (int i = 0; i < 2000; ++i) repeated += " " + (value.empty() ? "1" : value);
      line.insert(line.find_first_of("\r\n") == std::string::npos ? line.size()
                                                                  : line.find_first_of("\r\n"),
                  repeated);
      break;
    }
    case 100:  // a very long line
      AnyLine(lines).insert(0, std::string(200'000, 'x'));
      break;
    default: {  // a line of a million values after the line's own key
      std::string& line = AnyLine(lines);
      const std::size_t equals = line.find('=');
      std::string values;
      values.reserve(2'000'000);
      for (int i = 0; i < 1'000'000; ++i) values += "1 ";
      line = (equals == std::string::npos ? std::string() : line.substr(0, equals + 1)) + values +
             "\r\n";
      break;
    }
    }
  }

  std::mt19937 Random;
};

// Runs the reader on the text; passes when it returns or raises Exception. Any other exception
// fails the case with its type; a crash or hang shows in the sanitizers and the test's time.
inline void ExpectReturnsOrRaisesException(const std::function<void()>& reader,
                                           bool* accepted = nullptr) {
  if (accepted) *accepted = false;
  try {
    reader();
    if (accepted) *accepted = true;
  } catch (const Exception&) {
  } catch (const std::exception& error) {
    ADD_FAILURE() << "raised " << typeid(error).name() << ": " << error.what();
  } catch (...) {
    ADD_FAILURE() << "raised something that is not an exception";
  }
}

// The seed of the case, so that a failure reproduces; cases of one loop differ only by it.
inline uint32_t CaseSeed(uint32_t loopSeed, int caseNumber) {
  return loopSeed * 1'000'003u + static_cast<uint32_t>(caseNumber);
}

// Every case of a loop: the text (named in the trace) damaged under the case's seed.
inline void ForEachMutatedText(const std::string& text, const std::string& name,
                               uint32_t loopSeed, int cases,
                               const std::function<void(const std::string&)>& check) {
  ASSERT_FALSE(text.empty()) << name;
  for (int caseNumber = 0; caseNumber < cases; ++caseNumber) {
    const uint32_t seed = CaseSeed(loopSeed, caseNumber);
    SCOPED_TRACE(name + " seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
    check(TTextMutator(seed).Mutate(text));
  }
}
