// Finds the help contexts the program's sources use, so that a test can ask for a help page for
// each: wherever a context is written down as a number (a constant or member named for help, a
// "helpContext" property, an argument of a function whose parameter is a help context, a field of a
// table whose member is one, a numbered message "[NN]" whose topic is 9000 + NN, or a comment
// "help NNNN"). A new dialog that follows these habits is found without changing the scan.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace helpscan {

// Context -> where it is used ("src/editors/PondEdit.cpp:28").
using TContexts = std::map<int, std::set<std::string>>;

// The text with the contents of string and character literals (and, unless kept, of comments)
// blanked out, line breaks kept, so that offsets and line numbers stay those of the file.
inline std::string Blank(const std::string& text, bool keepComments) {
  std::string out = text;
  size_t i = 0;
  const size_t n = text.size();
  const auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    if (text.compare(i, 2, "//") == 0) {
      const size_t end = std::min(text.find('\n', i), n);
      if (!keepComments) blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t close = text.find("*/", i + 2);
      const size_t end = close == std::string::npos ? n : close + 2;
      if (!keepComments) blank(i, end);
      i = end;
    } else if (text[i] == '"' || (text[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      const char quote = text[i];
      size_t k = i + 1;
      while (k < n && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// The offset of the bracket closing the one at open; npos when it is not closed.
inline size_t Closing(const std::string& code, size_t open) {
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']')
      if (--depth == 0) return i;
  }
  return std::string::npos;
}

// The parts of a bracketed list split at its top-level commas, each with its offset.
inline std::vector<std::pair<std::string, size_t>> TopLevelParts(const std::string& code, size_t open, size_t close) {
  std::vector<std::pair<std::string, size_t>> parts;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open + 1; i <= close; ++i) {
    const char c = code[i];
    if (i == close || (c == ',' && depth == 0)) {
      parts.emplace_back(code.substr(start, i - start), start);
      start = i + 1;
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      --depth;
    }
  }
  return parts;
}

// The integer a part holds when it is nothing but a decimal literal.
inline bool IntegerLiteral(const std::string& part, int& value) {
  static const std::regex literal(R"(^\s*(\d{1,6})\s*$)");
  std::smatch match;
  if (!std::regex_match(part, match, literal)) return false;
  value = std::stoi(match[1].str());
  return true;
}

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline bool NamesHelp(std::string_view name) {
  return name.find("Help") != std::string_view::npos || name.find("help") != std::string_view::npos;
}

inline size_t SkipBlanks(const std::string& text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The decimal literal at i (after blanks), its end in end; false when there is none.
inline bool NumberAt(const std::string& text, size_t i, int& value, size_t& end) {
  i = SkipBlanks(text, i);
  size_t k = i;
  while (k < text.size() && k - i < 7 && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
  if (k == i || (k < text.size() && IsWordChar(text[k]))) return false;
  value = std::stoi(text.substr(i, k - i));
  end = k;
  return true;
}

// Calls f(name, start, end) for every identifier of the text, in order.
template <class F>
void ForEachIdentifier(const std::string& text, F f) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t k = i + 1;
      while (k < text.size() && IsWordChar(text[k])) ++k;
      f(std::string_view(text).substr(i, k - i), i, k);
      i = k;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < text.size() && IsWordChar(text[i])) ++i;
    } else {
      ++i;
    }
  }
}

struct TSource {
  std::string Name;  // relative to the source root
  std::string Text;
  std::string Code;          // literals and comments blanked
  std::string WithComments;  // literals blanked
  std::vector<size_t> LineStarts;
  int LineAt(size_t offset) const {
    return static_cast<int>(std::upper_bound(LineStarts.begin(), LineStarts.end(), offset) - LineStarts.begin());
  }
};

class TScanner {
public:
  explicit TScanner(const std::filesystem::path& root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      TSource source;
      source.Name = std::filesystem::relative(entry.path(), root).generic_string();
      source.Text = text.str();
      source.Code = Blank(source.Text, false);
      source.WithComments = Blank(source.Text, true);
      source.LineStarts.push_back(0);
      for (size_t i = 0; i < source.Text.size(); ++i)
        if (source.Text[i] == '\n') source.LineStarts.push_back(i + 1);
      Sources.push_back(std::move(source));
    }
    std::sort(Sources.begin(), Sources.end(), [](const TSource& a, const TSource& b) { return a.Name < b.Name; });
  }

  TContexts Scan() {
    TContexts found;
    for (const TSource& source : Sources) {
      FindHelpParameters(source);
      FindHelpFields(source);
    }
    for (const TSource& source : Sources) {
      ScanIdentifiers(source, found);
      ScanLiterals(source, found);
      ScanComments(source, found);
    }
    return found;
  }

private:
  static void Add(TContexts& found, int context, const TSource& source, size_t offset) {
    found[context].insert(source.Name + ":" + std::to_string(source.LineAt(offset)));
  }

  // Functions and constructors with a parameter named for help: name -> parameter positions.
  // Parameter names left in comments ("int /*helpContext*/") count.
  void FindHelpParameters(const TSource& source) {
    const std::string& text = source.WithComments;
    ForEachIdentifier(text, [&](std::string_view name, size_t, size_t end) {
      const size_t open = SkipBlanks(text, end);
      if (open >= text.size() || text[open] != '(') return;
      const size_t close = Closing(text, open);
      if (close == std::string::npos) return;
      const std::string inside = text.substr(open, close - open);
      if (inside.find("elp") == std::string::npos || inside.find("int") == std::string::npos) return;
      static const std::regex helpParameter(R"(^\s*(const\s+)?int\s+(/\*\s*)?\w*[Hh]elp\w*)");
      const auto parts = TopLevelParts(text, open, close);
      for (size_t i = 0; i < parts.size(); ++i)
        if (std::regex_search(parts[i].first, helpParameter)) Parameters[std::string(name)].insert(i);
    });
  }

  // Structures with an int member named for help: type -> member positions.
  void FindHelpFields(const TSource& source) {
    const std::string& code = source.Code;
    for (size_t at = code.find("struct"); at != std::string::npos; at = code.find("struct", at + 6)) {
      if ((at > 0 && IsWordChar(code[at - 1])) || (at + 6 < code.size() && IsWordChar(code[at + 6]))) continue;
      size_t i = SkipBlanks(code, at + 6);
      size_t k = i;
      while (k < code.size() && IsWordChar(code[k])) ++k;
      const std::string type = code.substr(i, k - i);
      const size_t open = SkipBlanks(code, k);
      if (type.empty() || open >= code.size() || code[open] != '{') continue;
      const size_t close = Closing(code, open);
      if (close == std::string::npos) continue;
      size_t field = 0;
      std::stringstream members(code.substr(open + 1, close - open - 1));
      std::string member;
      while (std::getline(members, member, ';')) {
        if (member.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        // Member functions are no fields; pointers to functions are.
        if (member.find('(') != std::string::npos && member.find("(*") == std::string::npos &&
            member.find("::*") == std::string::npos)
          continue;
        static const std::regex helpField(R"(^\s*(const\s+)?int\s+\w*[Hh]elp\w*\s*(=.*)?$)");
        if (NamesHelp(member) && std::regex_match(member, helpField)) Fields[type].insert(field);
        ++field;
      }
    }
  }

  void ScanIdentifiers(const TSource& source, TContexts& found) const {
    const std::string& code = source.Code;
    ForEachIdentifier(code, [&](std::string_view name, size_t, size_t end) {
      const size_t next = SkipBlanks(code, end);
      if (next >= code.size()) return;
      if (name.find("Help") != std::string_view::npos || name.find("helpContext") != std::string_view::npos)
        ScanNamedValue(source, found, next);
      const std::string key(name);
      if (const auto known = Parameters.find(key); known != Parameters.end() && (code[next] == '(' || code[next] == '{'))
        ScanArguments(source, found, next, known->second);
      if (const auto fields = Fields.find(key); fields != Fields.end()) ScanInstance(source, found, next, fields->second);
    });
  }

  // FormHelpContext = 4510; GeneralHelp{4410}; HelpContext = a ? 6010 : 6020; MethodHelp[] = {4150, ...};
  // tabHelp[] = {{&Tab, 6310}, ...}.
  static void ScanNamedValue(const TSource& source, TContexts& found, size_t next) {
    const std::string& code = source.Code;
    int value = 0;
    size_t end = 0;
    if (code[next] == '[') {
      const size_t close = Closing(code, next);
      if (close == std::string::npos) return;
      next = SkipBlanks(code, close + 1);
      if (next < code.size() && code[next] == '=') next = SkipBlanks(code, next + 1);
      if (next >= code.size() || code[next] != '{') return;
      const size_t listEnd = Closing(code, next);
      if (listEnd == std::string::npos) return;
      // A plain list holds nothing but topics; a list of pairs has its topic last.
      const bool pairs = code.find('{', next + 1) < listEnd;
      for (size_t i = next + 1; i < listEnd; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(code[i])) || IsWordChar(code[i - 1])) continue;
        if (NumberAt(code, i, value, end)) {
          if (!pairs || code[SkipBlanks(code, end)] == '}') Add(found, value, source, i);
          i = end;
        }
      }
      return;
    }
    const bool assigns = code[next] == '=' && code.compare(next, 2, "==") != 0;
    if (!assigns && code[next] != '{') return;
    if (NumberAt(code, next + 1, value, end)) {
      const size_t after = SkipBlanks(code, end);
      if (after < code.size() && std::string_view(";,})").find(code[after]) != std::string_view::npos)
        Add(found, value, source, next);
      return;
    }
    if (!assigns) return;
    const size_t semicolon = code.find(';', next);
    const std::string expression = code.substr(next + 1, semicolon - next - 1);
    static const std::regex choice(R"(\?\s*(\d+)\s*:\s*(\d+)\s*$)");
    std::smatch match;
    if (expression.find('?') != std::string::npos && std::regex_search(expression, match, choice))
      for (int group : {1, 2}) Add(found, std::stoi(match[group].str()), source, next);
  }

  // ShowMessageDlg(..., 9187), throw Exception("...", 9750), AddTab(..., 5710).
  static void ScanArguments(const TSource& source, TContexts& found, size_t open, const std::set<size_t>& indexes) {
    const size_t close = Closing(source.Code, open);
    if (close == std::string::npos) return;
    const auto parts = TopLevelParts(source.Code, open, close);
    for (size_t index : indexes) {
      int value = 0;
      if (index < parts.size() && IntegerLiteral(parts[index].first, value)) Add(found, value, source, parts[index].second);
    }
  }

  // A table of structures with a help member: "TImportKind Watershed{..., 1093, ...}" or
  // "TActionSpec Table[] = {{...}, {...}}".
  static void ScanInstance(const TSource& source, TContexts& found, size_t next, const std::set<size_t>& fields) {
    const std::string& code = source.Code;
    size_t k = next;
    while (k < code.size() && IsWordChar(code[k])) ++k;
    if (k == next) return;  // no variable name follows the type
    size_t i = SkipBlanks(code, k);
    bool array = false;
    if (i < code.size() && code[i] == '[') {
      const size_t close = Closing(code, i);
      if (close == std::string::npos) return;
      array = true;
      i = SkipBlanks(code, close + 1);
    }
    if (i < code.size() && code[i] == '=') i = SkipBlanks(code, i + 1);
    if (i >= code.size() || code[i] != '{') return;
    const size_t close = Closing(code, i);
    if (close == std::string::npos) return;
    std::vector<std::pair<size_t, size_t>> rows;
    if (array) {
      for (const auto& [row, offset] : TopLevelParts(code, i, close)) {
        const size_t rowOpen = row.find('{');
        if (rowOpen != std::string::npos) rows.emplace_back(offset + rowOpen, Closing(code, offset + rowOpen));
      }
    } else {
      rows.emplace_back(i, close);
    }
    for (const auto& [rowOpen, rowClose] : rows) {
      if (rowClose == std::string::npos) continue;
      const auto parts = TopLevelParts(code, rowOpen, rowClose);
      for (size_t index : fields) {
        int value = 0;
        if (index < parts.size() && IntegerLiteral(parts[index].first, value)) Add(found, value, source, parts[index].second);
      }
    }
  }

  // setProperty("helpContext", 5210); "[28] Note: ..." and NumberedMessage(28, ...), whose topic is
  // 9000 + NN.
  static void ScanLiterals(const TSource& source, TContexts& found) {
    const std::string& text = source.Text;
    int value = 0;
    size_t end = 0;
    const std::string property = "\"helpContext\"";
    for (size_t at = text.find(property); at != std::string::npos; at = text.find(property, at + 1)) {
      const size_t comma = SkipBlanks(text, at + property.size());
      if (comma < text.size() && text[comma] == ',' && NumberAt(text, comma + 1, value, end)) Add(found, value, source, at);
    }
    for (size_t at = text.find("\"["); at != std::string::npos; at = text.find("\"[", at + 1))
      if (at + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2])) &&
          std::isdigit(static_cast<unsigned char>(text[at + 3])) && text[at + 4] == ']')
        Add(found, 9000 + std::stoi(text.substr(at + 2, 2)), source, at);
    const std::string numbered = "NumberedMessage(";
    for (size_t at = source.Code.find(numbered); at != std::string::npos; at = source.Code.find(numbered, at + 1))
      if (NumberAt(source.Code, at + numbered.size(), value, end) && source.Code[SkipBlanks(source.Code, end)] == ',')
        Add(found, 9000 + value, source, at);
  }

  // Comments that name a topic: "(help 9510)", "help context 9900".
  static void ScanComments(const TSource& source, TContexts& found) {
    const std::string& text = source.WithComments;
    for (const char* word : {"help ", "Help "}) {
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // Only inside comments: the code copy has blanks there.
        if (source.Code[at] != ' ' || (at > 0 && IsWordChar(text[at - 1]))) continue;
        size_t i = at + 5;
        for (const char* filler : {"context ", "topic "})
          if (text.compare(i, std::strlen(filler), filler) == 0) i += std::strlen(filler);
        int value = 0;
        size_t end = 0;
        if (NumberAt(text, i, value, end) && end - i >= 3) Add(found, value, source, at);
      }
    }
  }

  std::vector<TSource> Sources;
  std::map<std::string, std::set<size_t>> Parameters;
  std::map<std::string, std::set<size_t>> Fields;
};

}  // namespace helpscan
