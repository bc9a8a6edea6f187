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

// The texts a message quotes between single quotes (a value a parser could not read), and the
// empty value of a message line that ends at its colon ("Unknown Tc method: ").
std::vector<std::string> QuotedValues(const std::string& message) {
  std::vector<std::string> values;
  for (const std::string& part : MessageLines(message))
    if (const std::string text = Trim(part); text.size() > 1 && text.back() == ':' && part.back() == ' ') values.push_back({});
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

std::string LineKeyUpper(const std::string& line) { return UpperCase(ExtractKey(line)); }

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
  if (indexes.empty()) return {};
  std::string text = indexes.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < indexes.size(); ++i)
    text += (i == 0 ? "" : i + 1 == indexes.size() ? " and " : ", ") + std::to_string(indexes[i] + 1);
  return text;
}

TSectionTrace::TSectionTrace(TStringList lines, std::vector<std::size_t> indexes)
    : Lines(std::move(lines)), Indexes(std::move(indexes)) {
  Indexes.resize(Lines.size(), Indexes.empty() ? 0 : Indexes.back());
  Texts.reserve(Lines.size());
  for (const std::string& line : Lines) Texts.push_back(Compared(line));
}

std::vector<std::size_t> TSectionTrace::LinesOfKey(std::size_t position) const {
  const std::string key = LineKeyUpper(Lines[position]);
  if (key.empty()) return {position};
  const auto isHeader = [&](std::size_t i) { return !Lines[i].empty() && Lines[i][0] == '['; };
  std::size_t first = position, end = position + 1;
  while (first > 0 && !isHeader(first - 1)) --first;
  while (end < Lines.size() && !isHeader(end)) ++end;
  std::vector<std::size_t> found;
  for (std::size_t i = first; i < end; ++i)
    if (LineKeyUpper(Lines[i]) == key) found.push_back(i);
  return found;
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
    // The line left over: one its reader did not take, else any of its text. Where its record
    // holds its key on other lines too, the key is given more often than it is read: all of them
    // are named, as any may be the one too many.
    // The line as it stands first: a blank or tab before it may be all that tells it apart.
    const std::string text = Compared(*leftOver);
    std::vector<std::size_t> candidates;
    for (const bool exact : {true, false})
      for (const bool wantTaken : {false, true})
        for (std::size_t i = 0; i < Texts.size(); ++i)
          if ((exact ? Lines[i] == *leftOver : Texts[i] == text) && taken[i] == wantTaken) candidates.push_back(i);
    for (std::size_t candidate : candidates)
      if (const std::vector<std::size_t> keyed = LinesOfKey(candidate); keyed.size() > 1) {
        TLoadFault fault{{}, AsRepeated(message)};
        for (std::size_t i : keyed) fault.Lines.push_back(Indexes[i]);
        return fault;
      }
    if (!candidates.empty()) return at(candidates.front());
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
  // Outflow=1S"); then a line whose key and value the message both names, then one whose value
  // it names (a bad flag or keyword): the longest such. Shorter texts (a lone "0" or "n=") turn
  // up in messages by chance; the node's own "in Subcat 1S" would match its Type and Number lines.
  const std::string reason = Compared(message.substr(0, message.rfind("\rin ")));
  const auto names = [&](const std::string& text) { return text.size() >= 3 && reason.find(text) != std::string::npos; };
  const auto longest = [&](auto measure) {
    std::size_t best = None, length = 0;
    for (std::size_t i = 0; i < Texts.size(); ++i)
      if (const std::size_t size = measure(i); size > length || (size == length && size > 0 && taken[i])) {
        best = i;
        length = size;
      }
    return best == None ? None : lastTakenOr([&](std::size_t k) { return Texts[k] == Texts[best]; });
  };
  if (const std::size_t i = longest([&](std::size_t k) { return names(Texts[k]) ? Texts[k].size() : 0; }); i != None)
    return at(i);
  const auto valueNamed = [&](std::size_t k, bool withKey) -> std::size_t {
    const std::optional<std::string> value = ComparedValue(Texts[k]);
    if (!value || !names(*value)) return 0;
    if (withKey && (LineKeyUpper(Texts[k]).empty() || reason.find(LineKeyUpper(Texts[k])) == std::string::npos)) return 0;
    return value->size();
  };
  if (const std::size_t i = longest([&](std::size_t k) { return valueNamed(k, true); }); i != None) return at(i);
  if (const std::size_t i = longest([&](std::size_t k) { return valueNamed(k, false); }); i != None) return at(i);
  // A word of a value a message quotes after its colon ("Unknown import mode: ,9"): the last line
  // taken whose value holds it.
  for (const std::string& part : parts)
    if (const std::size_t colon = part.rfind(": "); colon != std::string::npos) {
      const std::string word = Compared(part.substr(colon + 2));
      if (word.empty()) continue;
      const std::size_t i = lastTakenOr([&](std::size_t k) {
        const std::optional<std::string> value = ComparedValue(Texts[k]);
        return value && value->find(word) != std::string::npos;
      });
      if (i != None) return at(i);
    }
  // Nothing quoted: the sub-section being read, the last whose header its reader took.
  const std::size_t header = lastTakenOr([&](std::size_t k) { return taken[k] && !Lines[k].empty() && Lines[k][0] == '['; });
  if (header != None && taken[header]) return at(header);
  return {{}, message};
}
