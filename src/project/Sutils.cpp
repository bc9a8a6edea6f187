// Text, key/value and word helpers of the program's text files. Number conversion lives in
// NumberText.cpp and data file listing in DataFiles.cpp; all three implement Sutils.h.
#include "project/Sutils.h"

#include <algorithm>
#include <iterator>

#include "project/Blanks.h"

namespace {

// Control characters count as blanks, so tabs, returns and NULs are trimmed like spaces. Without
// the cast, bytes from 0x80 up would be negative where char is signed and would be taken for
// blanks, cutting UTF-8 letters from the ends of a text.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only the 26 ASCII letters change, by the fixed distance of 32 ('A' is 65, 'a' is 97), so the
// result depends on no locale and the bytes of a UTF-8 letter pass through.
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A line that starts a section or sub-section: "[" in its first column.
bool IsHeaderLine(const std::string& line) { return !line.empty() && line[0] == '['; }

// The first header line at or after i, or lines.size().
std::size_t SectionEnd(const TStringList& lines, std::size_t i) {
  while (i < lines.size() && !IsHeaderLine(lines[i])) ++i;
  return i;
}

std::string TabsToBlanks(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// The line's text before its first "=" is the key, in any case.
bool HasKey(const std::string& line, const std::string& key) {
  // The size test comes first so that line[key.size()] exists. "Name=" matches the key "Name" and
  // has an empty value, while "Name =x" does not match, as the "=" must follow the key directly.
  if (line.size() <= key.size() || line[key.size()] != '=') return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (ToLowerAscii(line[i]) != ToLowerAscii(key[i])) return false;
  // A "=" inside the key would make an earlier "=" the line's first.
  return key.find('=') == std::string::npos;
}

// The text after the "=" at equals, trimmed, with tabs turned into blanks.
std::string ValueAfterKey(const std::string& line, std::size_t equals) {
  // Both ends are narrowed by index before the single substr. A value of nothing but blanks leaves
  // first equal to last and gives an empty text.
  std::size_t first = equals + 1;
  std::size_t last = line.size();
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  return TabsToBlanks(line.substr(first, last - first));
}

// Cuts text[0, end) off the front and returns it; end may be npos (all of it).
std::string CutFront(std::string& text, std::size_t end, std::size_t extra = 0) {
  // npos is the largest std::size_t, so a separator that was not found takes this branch as well.
  // The clear is needed because a string that has been moved from may hold anything.
  if (end >= text.size()) {
    std::string whole = std::move(text);
    text.clear();
    return whole;
  }
  std::string front = text.substr(0, end);
  // The extra characters are the separator, dropped from both parts: "a,b" cut at 1 with extra 1
  // returns "a" and leaves "b".
  text.erase(0, std::min(text.size(), end + extra));
  return front;
}

}  // namespace

std::string TrimLeft(const std::string& text) {
  auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  return std::string(first, text.end());
}

std::string TrimRight(const std::string& text) {
  // The base of the reverse iterator stands just past the last character that is not blank, so it
  // serves directly as the end of the kept text. For an all-blank text it equals begin() and the
  // result is empty.
  auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank);
  return std::string(text.begin(), last.base());
}

std::string Trim(const std::string& text) { return TrimRight(TrimLeft(text)); }

std::string LowerCase(const std::string& text) {
  std::string result = text;
  std::transform(result.begin(), result.end(), result.begin(), ToLowerAscii);
  return result;
}

std::string UpperCase(const std::string& text) {
  std::string result = text;
  std::transform(result.begin(), result.end(), result.begin(), ToUpperAscii);
  return result;
}

bool SameText(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

bool ContainsText(const TStringList& list, const std::string& text) {
  return std::any_of(list.begin(), list.end(),
                     [&text](const std::string& item) { return SameText(item, text); });
}

// ---- Key/value lines ----

void SplitKeyValue(const std::string& line, std::string& lowerKey, std::string& value,
                   std::string& key) {
  // Splitting at the first "=" keeps later ones in the value: "A=b=c" gives the key "A" and the
  // value "b=c". Blanks around the key stay in both key results, unlike in ExtractKey.
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) {
    // All three results are emptied, so a caller that reuses its strings from line to line does
    // not see the previous line's key or value.
    lowerKey.clear();
    value.clear();
    key.clear();
    return;
  }
  key = line.substr(0, equals);
  lowerKey = LowerCase(key);
  value = TabsToBlanks(Trim(line.substr(equals + 1)));
}

std::string ExtractKey(const std::string& line) {
  const std::size_t equals = line.find('=');
  // An empty result means either that the line has no "=" or that only blanks stand before it.
  return equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
}

int FindKeyValue(const TStringList& lines, const std::string& key, std::string& value,
                 int startIndex) {
  // Emptied before the search, so a key that is not found leaves no value from an earlier call.
  value.clear();
  for (std::size_t i = static_cast<std::size_t>(std::max(startIndex, 0)); i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The search stays within the current section: a key below the next header belongs to that
    // sub-section. For the same reason a startIndex that points at a header line finds nothing.
    if (IsHeaderLine(line)) return -1;
    if (HasKey(line, key)) {
      value = ValueAfterKey(line, key.size());
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool TakeKeyValue(TStringList& lines, const std::string& key, std::string& value) {
  // Only the first match is taken; a repeated key stays in the list for a further call, or for
  // TakeKeyValues, which takes them all in one pass.
  const int index = FindKeyValue(lines, key, value, 0);
  if (index < 0) return false;
  lines.erase(lines.begin() + index);
  return true;
}

TStringList TakeKeyValues(TStringList& lines, const std::string& key) {
  TStringList values;
  // The lines are closed up in place, with i reading and kept writing. For the key "A", the lines
  // "A=1", "B=2", "A=3", "[S]" give the values "1" and "3"; "B=2" moves to place 0, the loop stops
  // at i = 3 with kept = 1, and "[S]" then moves to place 1.
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (IsHeaderLine(line)) break;
    if (HasKey(line, key)) {
      values.push_back(ValueAfterKey(line, key.size()));
      continue;
    }
    if (kept != i) lines[kept] = std::move(line);
    ++kept;
  }
  // The lines from the first sub-section on close the gap (moving a line onto itself would
  // empty it).
  if (kept != i)
    lines.erase(std::move(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end(),
                          lines.begin() + static_cast<std::ptrdiff_t>(kept)),
                lines.end());
  return values;
}

bool CheckSectionEnd(TStringList& lines, bool tolerate) {
  // Lines are dropped in one erase at the end, so a long run of blank lines costs linear time.
  std::size_t dropped = 0;
  bool sectionFollows = false;
  for (; dropped < lines.size(); ++dropped) {
    const std::string& line = lines[dropped];
    // The header itself is not dropped: when the result is true, it is the first line of the list.
    if (IsHeaderLine(line)) {
      sectionFollows = true;
      break;
    }
    if (!tolerate && !Trim(line).empty()) {
      // The copy has to be made before the erase, which shifts the lines and leaves the reference
      // naming another one. The unknown line stays in the list as its first; just the lines before
      // it go.
      std::string item = line;
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(dropped));
      throw Exception("Unknown item:\r" + item);
    }
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(dropped));
  return sectionFollows;
}

void ReadSubSections(TStringList& lines, const std::string& header,
                     const std::function<void(TStringList&)>& read) {
  // Counts the lines already taken. They are erased together on the way out, normal or by
  // exception, so no index shifts during the loop and many sections cost linear time.
  std::size_t position = 0;
  TStringList section;
  try {
    for (;;) {
      // CheckSectionEnd: blank lines go, anything else before a header is an unknown item.
      while (position < lines.size() && !IsHeaderLine(lines[position])) {
        if (!Trim(lines[position]).empty()) throw Exception("Unknown item:\r" + lines[position]);
        ++position;
      }
      // Just the line is put in upper case, so the header must be passed in upper case and make up
      // the whole line. A different header ends the loop and stays in the list for the caller.
      if (position >= lines.size() || UpperCase(lines[position]) != header) break;
      const std::size_t end = SectionEnd(lines, position + 1);
      section.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(position + 1)),
                     std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(end)));
      // Advanced before the reader runs: the section's lines have been moved from, and if the
      // reader throws, the handler below must erase them with the rest.
      position = end;
      read(section);
      // What the section's reader left is what the next CheckSectionEnd would find.
      for (const std::string& line : section)
        if (!Trim(line).empty()) throw Exception("Unknown item:\r" + line);
    }
  } catch (...) {
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(position));
    throw;
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(position));
}

void ReadEachSubSection(TStringList& lines,
                        const std::function<void(const std::string&, TStringList&)>& read,
                        const std::string& nestedHeader) {
  // The first line at this position is taken as a header without a check, so the list must begin
  // with one when the function is called.
  std::size_t position = 0;  // lines before it are taken
  TStringList section;
  // Puts what the reader left back in front of the lines not yet taken, into the places its own
  // lines and header came from (more when it added lines).
  const auto putBack = [&](std::size_t first) {
    // The room is the header's place plus those of its lines. With the header at 4 and three lines
    // after it, position is 8 and the room 4; if the reader leaves two lines, position goes back
    // to 6 and they fill places 6 and 7.
    const std::size_t room = position - first;
    if (section.size() > room) {
      // Only a reader that added lines comes here. The list is widened in front of the lines not
      // yet taken, which keep their order, and position moves along with them.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), section.size() - room,
                   std::string());
      position += section.size() - room;
    }
    position -= section.size();
    std::move(section.begin(), section.end(),
              lines.begin() + static_cast<std::ptrdiff_t>(position));
    section.clear();
  };
  std::size_t first = 0;
  try {
    while (position < lines.size()) {
      // Remembered for putBack, both after the reader returns and when it throws. A line left by
      // the reader becomes the header of the next pass. As the header is used up on every pass,
      // the loop ends unless the reader keeps adding lines.
      first = position;
      const std::string header = std::move(lines[position]);
      std::size_t end = SectionEnd(lines, position + 1);
      // Sections under the nested header are handed over inside the section they follow. With
      // "[N]" nested, the lines "[A]", "x", "[N]", "y", "[B]" move end from 2 to 4, and the reader
      // of "[A]" gets "x", "[N]", "y". The nested header must be passed in upper case.
      if (!nestedHeader.empty())
        while (end < lines.size() && UpperCase(lines[end]) == nestedHeader)
          end = SectionEnd(lines, end + 1);
      const auto at = [&lines](std::size_t i) {
        return std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i));
      };
      section.assign(at(first + 1), at(end));
      position = end;
      read(header, section);
      putBack(first);
    }
  } catch (...) {
    // What the reader had not used when it threw goes back first, so that after the erase the list
    // starts with those lines, followed by the sections not yet reached. The header of the failed
    // section is gone.
    putBack(first);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(position));
    throw;
  }
  lines.clear();
}

void DeleteLines(TStringList& list, int first, int last) {
  const int count = static_cast<int>(list.size());
  // Both ends are clamped, and last is included: in a list of five lines, 3 to 9 becomes 3 to 4
  // and removes two. For an empty list last becomes -1, which the next test turns away.
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (last < first) return;
  list.erase(list.begin() + first, list.begin() + last + 1);
}

void UnquoteLines(TStringList& list) {
  // A line needs two characters, or a lone quote would count as both its opening and its closing
  // one. Just the outer pair goes; quotes inside the line stay as they are.
  for (std::string& line : list)
    if (line.size() > 1 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
}

// ---- Words and fields ----

std::string TakeWord(std::string& text) {
  // The same as trimming the text and cutting off what stands before its first space, but
  // trimmed in place: readers take many words from one line.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  // Only a space ends a word, although any blank is trimmed at the ends: "a\tb c" gives "a\tb". A
  // space at or after last is part of the trimmed tail, and npos is larger still, so both mean
  // that one word is left.
  const std::size_t space = text.find(' ', first);
  if (space >= last) {
    std::string word = text.substr(first, last - first);
    text.clear();
    return word;
  }
  std::string word = text.substr(first, space - first);
  // The tail goes first, since last is an index into the uncut text. For " ab cd " first is 1,
  // space 3 and last 6: the word is "ab" and " cd" is left, its leading space to be trimmed by the
  // next call.
  text.erase(last);
  text.erase(0, space);
  return word;
}

bool NextWord(const std::string& text, std::size_t& pos, std::string& word) {
  const std::size_t size = text.size();
  while (pos < size && IsBlank(text[pos])) ++pos;
  // Nothing but blanks was left: pos now stands at the end and word keeps what it held before.
  if (pos >= size) return false;
  std::size_t end = text.find(' ', pos);
  std::size_t next = end;
  if (end == std::string::npos) {
    // The last word: TakeWord trims the whole text first.
    end = size;
    while (end > pos && IsBlank(text[end - 1])) --end;
    next = size;
  }
  // The text itself is not changed, and assign can reuse the memory of word, so a loop over a long
  // line neither shifts characters nor needs a new string for each word.
  word.assign(text, pos, end - pos);
  pos = next;
  return true;
}

std::string FirstWord(const std::string& text) {
  // TakeWord cuts its argument, so it is given a copy.
  std::string copy = text;
  return TakeWord(copy);
}

std::string TakeLastWord(std::string& text, bool trimFirst) {
  if (trimFirst) text = Trim(text);
  // Without trimFirst a text that ends in a space has an empty last word: "a b " returns "" and
  // becomes "a b".
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) {
    std::string word = Trim(text);
    text.clear();
    return word;
  }
  std::string word = text.substr(blank + 1);
  text.erase(blank);
  return word;
}

// In these three the word has left the text before it is converted, so a conversion that throws
// does not put it back.
double TakeNumber(std::string& text) { return StrToFloatLoose(TakeWord(text)); }
int TakeInteger(std::string& text) { return StrToInt(TakeWord(text)); }
double TakeFraction(std::string& text) { return StrToFraction(TakeWord(text)); }

// Without a comma the whole text is the field. The text is empty afterwards for both "a" and "a,",
// so an empty field after a last comma cannot be told from no field. Blanks are kept.
std::string TakeCommaField(std::string& text) { return CutFront(text, text.find(','), 1); }

std::string FirstCommaField(const std::string& text) { return text.substr(0, text.find(',')); }

bool NextCommaField(const std::string& text, std::size_t& pos, std::string& field) {
  // A comma at the very end starts no further field: "a,,b" gives "a", "" and "b", but "a," gives
  // just "a".
  if (pos >= text.size()) return false;
  const std::size_t comma = text.find(',', pos);
  const std::size_t end = comma == std::string::npos ? text.size() : comma;
  field.assign(text, pos, end - pos);
  pos = comma == std::string::npos ? text.size() : comma + 1;
  return true;
}

std::string TakeQuoted(std::string& text) {
  const std::size_t opening = text.find('"');
  // Whatever stands before the opening quote is lost. Without any quote the whole text is
  // returned, and with only one, everything after it.
  if (opening != std::string::npos) text.erase(0, opening + 1);
  return CutFront(text, text.find('"'), 1);
}

std::string TakeCsvField(std::string& text, bool skipLeading) {
  if (skipLeading) text = TrimLeft(text);
  if (text.empty()) return {};
  // A quote counts only as the first character, so without skipLeading a field with a blank before
  // its quote is read as plain text up to the next comma.
  if (text[0] != '"') return TakeCommaField(text);
  std::string field = TakeQuoted(text);
  // Drops the rest of the field with its comma: "a,b" in quotes followed by " x,c" returns "a,b"
  // and leaves "c".
  TakeCommaField(text);
  return field;
}

TDynamicStringArray SplitCsvFields(const std::string& text) {
  TDynamicStringArray fields;
  const std::size_t size = text.size();
  std::size_t pos = 0;
  while (pos < size) {
    while (pos < size && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    if (pos >= size) break;
    std::size_t end = 0;
    if (text[pos] == '"') {
      // A missing closing quote gives npos, which min turns into the end of the text, so the field
      // runs to the end.
      end = std::min(text.find('"', pos + 1), size);
      fields.push_back(Trim(text.substr(pos + 1, end - pos - 1)));
    } else {
      end = std::min(text.find(',', pos), size);
      fields.push_back(Trim(text.substr(pos, end - pos)));
    }
    // For a quoted field end is the closing quote, so commas within the quotes are passed over;
    // for a plain one it is the comma itself. Empty fields in the middle are kept and hold their
    // column, while those at the end are removed below.
    const std::size_t comma = text.find(',', end);
    pos = comma == std::string::npos ? size : comma + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

double TakeCsvNumber(std::string& text) { return StrToFloatLoose(TakeCsvField(text, true)); }

double TakeCsvNumberOrZero(std::string& text) {
  const std::string field = TakeCsvField(text, true);
  // An empty or blank field is settled here and never reaches the conversion.
  return Trim(field).empty() ? 0.0 : StrToFloatLoose(field);
}

std::string TakeCurrencyMark(std::string& text) {
  // The text comes back trimmed even when it has no mark. Blanks after the mark stay: "$ 5" leaves
  // " 5".
  text = Trim(text);
  if (text.empty() || text[0] != '$') return {};
  text.erase(0, 1);
  return "$";
}

namespace {
// Positions of the first "(" and the first ")" after it; false when either is missing.
bool FindParens(const std::string& text, std::size_t& opening, std::size_t& closing) {
  opening = text.find('(');
  if (opening == std::string::npos) return false;
  // The first ")" closes, whatever was opened in between: "a(b(c)d)" yields "b(c". Nested
  // parentheses are not matched up.
  closing = text.find(')', opening + 1);
  return closing != std::string::npos;
}
}  // namespace

std::string ExtractParens(const std::string& text) {
  std::size_t opening = 0, closing = 0;
  // An empty result stands for "()" as well as for no parentheses at all.
  if (!FindParens(text, opening, closing)) return {};
  return text.substr(opening + 1, closing - opening - 1);
}

std::string TakeParens(std::string& text) {
  std::size_t opening = 0, closing = 0;
  if (!FindParens(text, opening, closing)) return {};
  std::string inside = text.substr(opening + 1, closing - opening - 1);
  // The parts on either side are joined as they stand, so "ab (x) cd" keeps both spaces between
  // "ab" and "cd".
  text.erase(opening, closing - opening + 1);
  return inside;
}

void AppendWords(TDynamicStringArray& words, const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of spaces give no empty words, and other blanks such as tabs stay inside a word. Words
    // already in the array are kept.
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
}

std::string TakeSwitches(std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return {};
  // At most 99 characters are returned, the slash included, while the text loses everything from
  // the slash on.
  std::string switches = UpperCase(text.substr(slash, 99));
  text.erase(slash);
  return switches;
}

std::size_t ScanParam(const std::string& text, std::size_t pos, std::string& parameter) {
  constexpr std::size_t MaxParameter = 4096;
  const std::size_t size = text.size();
  // Reads past the end give NUL, so the looks ahead for a second quote need no bounds test of
  // their own.
  auto at = [&](std::size_t i) { return i < size ? text[i] : '\0'; };
  // An empty quote pair standing alone is no parameter; one that goes on is part of one.
  for (;;) {
    while (pos < size && IsBlank(text[pos])) ++pos;
    if (at(pos) == '"' && at(pos + 1) == '"' && (pos + 2 >= size || IsBlank(text[pos + 2])))
      pos += 2;
    else
      break;
  }
  parameter.clear();
  // Characters beyond the limit are dropped but still scanned, so the position returned lies after
  // the whole parameter, not in the middle of it.
  auto append = [&](char c) {
    if (parameter.size() < MaxParameter) parameter += c;
  };
  // Quotes may open and close anywhere in a parameter and only shield the blanks between them: a"b
  // c"d is read as the one parameter ab cd.
  while (pos < size && !IsBlank(text[pos])) {
    if (text[pos] != '"') {
      append(text[pos++]);
      continue;
    }
    ++pos;
    // Within quotes a doubled quote is one quote of the parameter.
    for (; pos < size; ++pos) {
      if (text[pos] != '"') {
        append(text[pos]);
      } else if (at(pos + 1) == '"') {
        append('"');
        ++pos;
      } else {
        break;
      }
    }
    // Steps over the closing quote; if it is missing, the inner loop has already reached the end.
    if (pos < size) ++pos;
  }
  return pos;
}

double TakeYears(std::string& text) {
  // Changing the case keeps the length, so positions found in the upper-case copy hold for the
  // text too.
  const std::string upper = UpperCase(text);
  std::size_t word = upper.find("YR");
  std::size_t wordLength = 2;
  if (word == std::string::npos) {
    word = upper.find("YEAR");
    wordLength = 4;
  }
  if (word == std::string::npos) return 0;
  std::size_t numberEnd = word;
  // One space or hyphen may stand between number and word. In "Storm 10-yr rain" the word is at 9,
  // the number runs from 6 to 8, and five characters are erased from 6 on; the blanks on both
  // sides stay.
  if (numberEnd > 0 && (text[numberEnd - 1] == ' ' || text[numberEnd - 1] == '-')) --numberEnd;
  std::size_t numberStart = numberEnd;
  while (numberStart > 0 && (IsDigit(text[numberStart - 1]) || text[numberStart - 1] == '.'))
    --numberStart;
  const double years = StrToFloatDef(text.substr(numberStart, numberEnd - numberStart), 0);
  // With no number before the word, or a number of zero, the text is left whole and the result is
  // 0.
  if (years != 0) text.erase(numberStart, word + wordLength - numberStart);
  return years;
}

// ---- Small string utilities ----

std::string JoinWithSpace(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

std::string AddTrailingSpace(const std::string& text) { return text.empty() ? text : text + " "; }

std::string RemoveReturns(const std::string& text) {
  std::string result = text;
  // Returns are removed, not replaced by a blank, so words parted only by a return run together.
  result.erase(std::remove(result.begin(), result.end(), '\r'), result.end());
  return Trim(result);
}

std::string MarkControlCharacters(const std::string& text) {
  std::string shown;
  for (char c : MarkHiddenCharacters(text)) {
    // Unsigned, so that bytes from 0x80 up do not compare as below ' ' and get marked. A code
    // without a name of its own is shown as two hexadecimal digits, 0x1B as <1B>.
    const auto code = static_cast<unsigned char>(c);
    if (c == '\t')
      shown += "<TAB>";
    else if (c == '\f')
      shown += "<FF>";
    else if (c == '\0')
      shown += "<NUL>";
    else if (code < ' ' || code == 0x7F)
      shown += std::string("<") + "0123456789ABCDEF"[code >> 4] + "0123456789ABCDEF"[code & 15] + ">";
    else
      shown += c;
  }
  return shown;
}

std::string CollapseSpaces(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  // The first space of a run is kept, also at the start of the text; tabs are neither merged nor
  // changed.
  for (char c : text)
    if (c != ' ' || result.empty() || result.back() != ' ') result += c;
  return result;
}

namespace {
std::string Blanks(int width, std::size_t length) {
  // Compared as int, because a negative width turned into std::size_t would be huge. A text
  // already as wide as the column gets no blanks and is not cut. Widths count bytes, so a two-byte
  // UTF-8 letter takes two places.
  return width > static_cast<int>(length) ? std::string(width - length, ' ') : std::string();
}
}  // namespace

std::string AlignRight(const std::string& text, int width) {
  return Blanks(width, text.size()) + text;
}

std::string AlignLeft(const std::string& text, int width) {
  return text + Blanks(width, text.size());
}

std::string AlignCenter(const std::string& text, int width) {
  const std::string padding = Blanks(width, text.size());
  // An odd blank goes to the right: "ab" in a width of 5 gets one before and two after.
  const std::size_t before = padding.size() / 2;
  return padding.substr(0, before) + text + padding.substr(before);
}

void AddRightAligned(std::string& line, const std::string& text, int width) {
  line += AlignRight(text, width);
}

void AddLeftAligned(std::string& line, const std::string& text, int width) {
  line += AlignLeft(text, width);
}

void AddCommaItems(TStringList& list, const std::string& text, int maxCount) {
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two spaces separate items just as ", " does, so "x y  z" becomes "x y" and "z". A third
    // space is left over and trimmed from its piece. A comma with no space after it does not
    // separate.
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
      joined += ", ";
      ++i;
    } else {
      joined += text[i];
    }
  }
  int added = 0;
  std::size_t pos = 0;
  // Empty pieces do not count towards maxCount, and pieces beyond it are dropped. After the last
  // piece pos is size + 2, which ends the loop.
  while (added < maxCount && pos <= joined.size()) {
    const std::size_t end = std::min(joined.find(", ", pos), joined.size());
    const std::string piece = Trim(joined.substr(pos, end - pos));
    if (!piece.empty()) {
      list.push_back(piece);
      ++added;
    }
    pos = end + 2;
  }
}

void AddToCommaList(std::string& listText, const std::string& item) {
  if (item.empty()) return;
  if (listText.empty()) {
    listText = item;
    return;
  }
  // Whole fields are compared, so "Pond" is still added to a list that holds "Pond 1". The case
  // must match.
  std::string field;
  for (std::size_t pos = 0; NextCommaField(listText, pos, field);)
    if (Trim(field) == item) return;
  listText += ", " + item;
}

bool AddOrSetObject(TObjectStringList& lines, const std::string& text, int64_t object) {
  // Searched from the back, so of several lines with the same text the last one gets the object.
  auto found = std::find_if(lines.rbegin(), lines.rend(),
                            [&](const TObjectString& line) { return line.Text == text; });
  if (found == lines.rend()) {
    lines.push_back({text, object});
    return true;
  }
  // An object of 0 does not overwrite the one already stored.
  if (object != 0) found->Object = object;
  return false;
}

void AppendString(TDynamicStringArray& array, const std::string& text) { array.push_back(text); }

void AppendStrings(TDynamicStringArray& array, const TDynamicStringArray& other) {
  array.insert(array.end(), other.begin(), other.end());
}

int IndexOfString(const std::string& text, const TDynamicStringArray& array) {
  auto found = std::find(array.begin(), array.end(), text);
  return found == array.end() ? -1 : static_cast<int>(found - array.begin());
}

bool IsBlankCsvLine(const std::string& text) {
  // An empty text counts as blank too, since all_of is true for an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ',' || IsBlank(c); });
}

int LastCharPos(char character, const std::string& text) {
  const std::size_t pos = text.rfind(character);
  // Positions count from 1 so that 0 can mean not found: the last "/" of "a/b/c" is at 4.
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}
