// Finding the line of a project file that a reader's error speaks of.
#include "project/LoadTrace.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "project/Sutils.h"

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

// A line or a message's line as they are compared: trimmed, tabs as blanks (as a value is read),
// upper case.
std::string Compared(const std::string& text) {
  std::string compared = UpperCase(Trim(text));
  std::replace(compared.begin(), compared.end(), '\t', ' ');
  return compared;
}

std::vector<std::string> MessageLines(const std::string& message) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\r', start);
    parts.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The value of a compared line: after its first "=", trimmed; nullopt without "=".
std::optional<std::string> ComparedValue(const std::string& compared) {
  const std::size_t equals = compared.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return Trim(compared.substr(equals + 1));
}

// The texts a message quotes between single quotes: a value a parser could not read.
std::vector<std::string> QuotedValues(const std::string& message) {
  std::vector<std::string> values;
  for (std::size_t open = message.find('\''); open != std::string::npos;) {
    const std::size_t close = message.find('\'', open + 1);
    if (close == std::string::npos) break;
    values.push_back(Compared(message.substr(open + 1, close - open - 1)));
    open = message.find('\'', close + 1);
  }
  return values;
}

// What a line left over is said to be, by readers: "Unknown item:" or "Repeated item:" and the
// line on the next line of the message, or the event reader's "Unknown line: " and the line.
std::optional<std::string> LeftOverLine(const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if ((parts[i] == "Unknown item:" || parts[i] == "Repeated item:") && i + 1 < parts.size()) return parts[i + 1];
    if (parts[i].rfind("Unknown line: ", 0) == 0) return parts[i].substr(14);
  }
  return std::nullopt;
}

// The message with the left-over line called what it is: a key given a second time.
std::string AsRepeated(std::string message) {
  for (const auto& [said, meant] : {std::pair<std::string, std::string>{"Unknown item:\r", "Repeated item:\r"},
                                    {"Unknown line: ", "Repeated item:\r"}})
    if (const std::size_t at = message.find(said); at != std::string::npos) {
      message.replace(at, said.size(), meant);
      break;
    }
  return message;
}

}  // namespace

std::string LineKeyUpper(const std::string& line) {
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : UpperCase(Trim(line.substr(0, equals)));
}

bool FindRepeatedKey(const TStringList& lines, const std::function<bool(const std::string&)>& readOnce,
                     std::size_t& first, std::size_t& second) {
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string key = LineKeyUpper(lines[i]);
    if (key.empty() || !readOnce(key)) continue;
    const auto [found, added] = seen.try_emplace(key, i);
    if (added) continue;
    first = found->second;
    second = i;
    return true;
  }
  return false;
}

std::string LinesText(const std::vector<std::size_t>& indexes) {
  if (indexes.size() == 2) return "lines " + std::to_string(indexes[0] + 1) + " and " + std::to_string(indexes[1] + 1);
  return indexes.empty() ? std::string() : "line " + std::to_string(indexes.front() + 1);
}

TSectionTrace::TSectionTrace(TStringList lines, std::vector<std::size_t> indexes)
    : Lines(std::move(lines)), Indexes(std::move(indexes)) {
  Indexes.resize(Lines.size(), Indexes.empty() ? 0 : Indexes.back());
  Texts.reserve(Lines.size());
  for (const std::string& line : Lines) Texts.push_back(Compared(line));
}

std::size_t TSectionTrace::EarlierOfKey(std::size_t position) const {
  const std::string key = LineKeyUpper(Lines[position]);
  if (key.empty()) return None;
  for (std::size_t i = position; i-- > 0;) {
    if (!Lines[i].empty() && Lines[i][0] == '[') return None;  // the record ends at its header
    if (LineKeyUpper(Lines[i]) == key) return i;
  }
  return None;
}

std::size_t TSectionTrace::FirstQuoted(const std::string& text) const {
  const std::string compared = Compared(text);
  const auto found = std::find(Texts.begin(), Texts.end(), compared);
  return found == Texts.end() ? None : static_cast<std::size_t>(found - Texts.begin());
}

TLoadFault TSectionTrace::Find(const std::string& message, const TStringList& left) const {
  // Of the lines of one text, the first ones are those the reader took.
  std::unordered_map<std::string, int> leftCount, seen, total;
  for (const std::string& line : left) ++leftCount[Compared(line)];
  for (const std::string& text : Texts) ++total[text];
  std::vector<bool> taken(Texts.size());
  for (std::size_t i = 0; i < Texts.size(); ++i)
    taken[i] = seen[Texts[i]]++ < total[Texts[i]] - leftCount[Texts[i]];
  const auto at = [&](std::size_t i) { return TLoadFault{{Indexes[i]}, message}; };
  // The last line taken that the test holds for, else the first line it holds for.
  const auto lastTakenOr = [&](auto holds) -> std::size_t {
    std::size_t first = None, last = None;
    for (std::size_t i = 0; i < Texts.size(); ++i) {
      if (!holds(i)) continue;
      if (first == None) first = i;
      if (taken[i]) last = i;
    }
    return last != None ? last : first;
  };

  const std::vector<std::string> parts = MessageLines(message);
  if (const std::optional<std::string> leftOver = LeftOverLine(parts)) {
    const std::string text = Compared(*leftOver);
    std::size_t position = None;
    for (std::size_t i = 0; i < Texts.size() && position == None; ++i)
      if (Texts[i] == text && !taken[i]) position = i;
    if (position == None) position = FirstQuoted(*leftOver);
    if (position != None) {
      if (const std::size_t earlier = EarlierOfKey(position); earlier != None)
        return {{Indexes[earlier], Indexes[position]}, AsRepeated(message)};
      return at(position);
    }
  }
  for (const std::string& part : parts) {
    const std::string text = Compared(part);
    if (text.empty()) continue;
    if (const std::size_t i = lastTakenOr([&](std::size_t k) { return Texts[k] == text; }); i != None) return at(i);
  }
  for (const std::string& value : QuotedValues(message)) {
    const std::size_t i = lastTakenOr([&](std::size_t k) { return ComparedValue(Texts[k]) == value; });
    if (i != None) return at(i);
  }
  // A line quoted inside a longer text of the message ("Illegal loop involving Subcat 1S:
  // Outflow=1S"), the longest such; then a line whose key and value the message both names, then
  // one whose value it names (a bad flag or keyword).
  // Shorter texts (a lone "0" or "n=") turn up in messages by chance; the node's own "in Subcat
  // 1S" would match its Type and Number lines.
  const std::string reason = Compared(message.substr(0, message.rfind("\rin ")));
  const auto names = [&](const std::string& text) { return text.size() >= 3 && reason.find(text) != std::string::npos; };
  std::size_t longest = None;
  for (std::size_t i = 0; i < Texts.size(); ++i)
    if (names(Texts[i]) && (longest == None || Texts[i].size() > Texts[longest].size())) longest = i;
  if (longest != None) return at(lastTakenOr([&](std::size_t k) { return Texts[k] == Texts[longest]; }));
  const std::size_t keyed = lastTakenOr([&](std::size_t k) {
    const std::optional<std::string> value = ComparedValue(Texts[k]);
    const std::string key = LineKeyUpper(Texts[k]);
    return value && !key.empty() && names(*value) && reason.find(key) != std::string::npos;
  });
  if (keyed != None) return at(keyed);
  const std::size_t valued = lastTakenOr([&](std::size_t k) {
    const std::optional<std::string> value = ComparedValue(Texts[k]);
    return value && names(*value);
  });
  if (valued != None) return at(valued);
  return {{}, message};
}
