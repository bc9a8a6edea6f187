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
#include <string>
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

inline bool NamesHelp(const std::string& text) {
  return text.find("Help") != std::string::npos || text.find("help") != std::string::npos;
}

struct TSource {
  std::string Name;  // relative to the source root
  std::string Text;
  std::string Code;         // literals and comments blanked
  std::string WithComments;  // literals blanked
  int LineAt(size_t offset) const {
    return 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<long>(offset), '\n'));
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
      Sources.push_back(std::move(source));
    }
    std::sort(Sources.begin(), Sources.end(), [](const TSource& a, const TSource& b) { return a.Name < b.Name; });
  }

  TContexts Scan() {
    TContexts found;
    FindHelpParameters();
    FindHelpFields();
    for (const TSource& source : Sources) {
      ScanNamedValues(source, found);
      ScanProperties(source, found);
      ScanCalls(source, found);
      ScanTables(source, found);
      ScanMessages(source, found);
      ScanComments(source, found);
    }
    return found;
  }

private:
  static void Add(TContexts& found, int context, const TSource& source, size_t offset) {
    found[context].insert(source.Name + ":" + std::to_string(source.LineAt(offset)));
  }

  // Functions and constructors with a parameter named for help: name -> parameter positions.
  void FindHelpParameters() {
    static const std::regex head(R"(\b([A-Za-z_]\w*)\s*\()");
    static const std::set<std::string> keywords = {"if", "for", "while", "switch", "return", "sizeof", "catch",
                                                   "static_cast", "decltype", "void"};
    for (const TSource& source : Sources) {
      const std::string& text = source.WithComments;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), head); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (keywords.count(name)) continue;
        const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
        const size_t close = Closing(text, open);
        if (close == std::string::npos) continue;
        const auto parts = TopLevelParts(text, open, close);
        for (size_t i = 0; i < parts.size(); ++i) {
          static const std::regex helpParameter(R"(^\s*(const\s+)?int\s+(/\*\s*)?\w*[Hh]elp\w*)");
          if (std::regex_search(parts[i].first, helpParameter)) Parameters[name].insert(i);
        }
      }
    }
  }

  // Structures with an int member named for help: type -> member positions.
  void FindHelpFields() {
    static const std::regex head(R"(\bstruct\s+(\w+)\s*\{)");
    for (const TSource& source : Sources) {
      const std::string& code = source.Code;
      for (auto it = std::sregex_iterator(code.begin(), code.end(), head); it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
        const size_t close = Closing(code, open);
        if (close == std::string::npos) continue;
        const std::string body = code.substr(open + 1, close - open - 1);
        size_t field = 0;
        std::stringstream members(body);
        std::string member;
        while (std::getline(members, member, ';')) {
          if (member.find_first_not_of(" \t\r\n") == std::string::npos) continue;
          // Member functions are no fields; pointers to functions are.
          if (member.find('(') != std::string::npos && member.find("(*") == std::string::npos &&
              member.find("::*") == std::string::npos)
            continue;
          static const std::regex helpField(R"(^\s*(const\s+)?int\s+\w*[Hh]elp\w*\s*(=.*)?$)");
          if (std::regex_match(member, helpField)) Fields[(*it)[1].str()].insert(field);
          ++field;
        }
      }
    }
  }

  // FormHelpContext = 4510; constexpr int GeneralHelp = 4410; HelpContext = 4620; int help{5}.
  static void ScanNamedValues(const TSource& source, TContexts& found) {
    static const std::regex named(R"(\b\w*(Help|helpContext|HelpContext)\w*\s*(=|\{)\s*(\d+)\s*[;,})])");
    const std::string& code = source.Code;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), named); it != std::sregex_iterator(); ++it)
      Add(found, std::stoi((*it)[3].str()), source, static_cast<size_t>(it->position(0)));
    // Ternaries and lists assigned to a help name: every literal of the expression.
    static const std::regex choice(R"(\b\w*[Hh]elp\w*\s*=\s*[^;=]*\?\s*(\d+)\s*:\s*(\d+)\s*;)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), choice); it != std::sregex_iterator(); ++it)
      for (int group : {1, 2}) Add(found, std::stoi((*it)[group].str()), source, static_cast<size_t>(it->position(0)));
  }

  // setProperty("helpContext", 5210)
  static void ScanProperties(const TSource& source, TContexts& found) {
    static const std::regex property(R"|("helpContext"\s*,\s*(\d+)\s*\))|");
    const std::string& text = source.Text;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), property); it != std::sregex_iterator(); ++it)
      Add(found, std::stoi((*it)[1].str()), source, static_cast<size_t>(it->position(0)));
  }

  // ShowMessageDlg(..., 9187), throw Exception("...", 9750), AddTab(..., 5710).
  void ScanCalls(const TSource& source, TContexts& found) const {
    static const std::regex head(R"(\b([A-Za-z_]\w*)\s*[\(\{])");
    const std::string& code = source.Code;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), head); it != std::sregex_iterator(); ++it) {
      const auto known = Parameters.find((*it)[1].str());
      if (known == Parameters.end()) continue;
      const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
      const size_t close = Closing(code, open);
      if (close == std::string::npos) continue;
      const auto parts = TopLevelParts(code, open, close);
      for (size_t index : known->second) {
        int value = 0;
        if (index < parts.size() && IntegerLiteral(parts[index].first, value)) Add(found, value, source, parts[index].second);
      }
    }
  }

  // Tables of structures with a help member, and arrays named for help ({&Tab, 6310}, ...).
  void ScanTables(const TSource& source, TContexts& found) const {
    const std::string& code = source.Code;
    static const std::regex instance(R"(\b(\w+)\s+\w+\s*(\[\w*\])?\s*=?\s*\{)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), instance); it != std::sregex_iterator(); ++it) {
      const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
      const size_t close = Closing(code, open);
      if (close == std::string::npos) continue;
      const auto fields = Fields.find((*it)[1].str());
      if (fields != Fields.end()) {
        std::vector<std::pair<size_t, size_t>> rows;
        if ((*it)[2].matched) {
          for (const auto& [row, offset] : TopLevelParts(code, open, close)) {
            const size_t rowOpen = row.find('{');
            if (rowOpen == std::string::npos) continue;
            rows.emplace_back(offset + rowOpen, Closing(code, offset + rowOpen));
          }
        } else {
          rows.emplace_back(open, close);
        }
        for (const auto& [rowOpen, rowClose] : rows) {
          if (rowClose == std::string::npos) continue;
          const auto parts = TopLevelParts(code, rowOpen, rowClose);
          for (size_t index : fields->second) {
            int value = 0;
            if (index < parts.size() && IntegerLiteral(parts[index].first, value))
              Add(found, value, source, parts[index].second);
          }
        }
      }
    }
    static const std::regex helpArray(R"(\b\w*[Hh]elp\w*\s*\[\w*\]\s*=\s*\{)");
    static const std::regex pairValue(R"(,\s*(\d+)\s*\})");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), helpArray); it != std::sregex_iterator(); ++it) {
      const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
      const size_t close = Closing(code, open);
      if (close == std::string::npos) continue;
      const std::string body = code.substr(open, close - open + 1);
      // A plain list holds nothing but topics; a list of pairs has its topic last.
      const bool pairs = body.find('{', 1) != std::string::npos;
      static const std::regex anyValue(R"(\b(\d+)\b)");
      const std::regex& value = pairs ? pairValue : anyValue;
      for (auto v = std::sregex_iterator(body.begin(), body.end(), value); v != std::sregex_iterator(); ++v)
        Add(found, std::stoi((*v)[1].str()), source, open + static_cast<size_t>(v->position(0)));
    }
  }

  // "[28] Note: ..." and NumberedMessage(28, ...): topic 9000 + NN.
  static void ScanMessages(const TSource& source, TContexts& found) {
    static const std::regex literal(R"|("\[(\d\d)\])|");
    static const std::regex numbered(R"(\bNumberedMessage\s*\(\s*(\d+)\s*,)");
    for (const std::regex* pattern : {&literal, &numbered}) {
      const std::string& text = pattern == &literal ? source.Text : source.Code;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern); it != std::sregex_iterator(); ++it)
        Add(found, 9000 + std::stoi((*it)[1].str()), source, static_cast<size_t>(it->position(0)));
    }
  }

  // Comments that name a topic: "(help 9510)", "help context 9900".
  static void ScanComments(const TSource& source, TContexts& found) {
    static const std::regex mention(R"(\b[Hh]elp (context |topic )?(\d{3,5})\b)");
    const std::string& text = source.WithComments;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mention); it != std::sregex_iterator(); ++it) {
      const size_t offset = static_cast<size_t>(it->position(0));
      // Only inside comments: the code copy has blanks there.
      if (source.Code.compare(offset, 4, "    ") == 0) Add(found, std::stoi((*it)[2].str()), source, offset);
    }
  }

  std::vector<TSource> Sources;
  std::map<std::string, std::set<size_t>> Parameters;
  std::map<std::string, std::set<size_t>> Fields;
};

}  // namespace helpscan
