// Where a project file's reader went wrong: the lines of one section with their places in the
// file, and the line (or every line of a key given twice) an error of the section's reader
// speaks of, found from what the reader took of the lines and what the message quotes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "project/TextLines.h"

// The lines at fault, as indexes of the file's lines, and the reason to give for them.
struct TLoadFault {
  std::vector<std::size_t> Lines;  // one line, or each of a key given twice; empty: none known
  std::string Reason;              // the reader's message, or what it turns out to mean
};

class TSectionTrace {
public:
  // lines: the section's lines as its reader gets them; indexes: each one's index in the file.
  TSectionTrace(TStringList lines, std::vector<std::size_t> indexes);

  // The line an error of the reader speaks of, given the lines the reader left when it stopped.
  // Readers take the lines they read out of their list, each key's first line first and the
  // sub-sections in file order, so of lines with the same text the first ones are the ones taken.
  // A line quoted whole is the last taken of its text (the one the reader had just read; a line
  // left over, "Unknown item", the first not taken); a line left over whose key other lines of
  // its record hold is a key given more often than it is read, named by all of them. Otherwise a
  // value the message quotes ('' for an empty one) names the last line taken that holds it; a
  // message that quotes nothing, the last sub-section header taken. None found: no lines.
  TLoadFault Find(const std::string& message, const TStringList& left) const;

private:
  // The positions (in Lines) of the lines of the line's record that have its key, itself among
  // them.
  std::vector<std::size_t> LinesOfKey(std::size_t position) const;

  TStringList Lines;
  std::vector<std::size_t> Indexes;
  std::vector<std::string> Texts;  // each line as compared: trimmed, tabs as blanks, upper case
};

// The first line of the list whose key an earlier line holds (first: that earlier one), among
// the keys readOnce is true for (given upper-cased); false when there is none. Keys are compared
// trimmed, in any case.
bool FindRepeatedKey(const TStringList& lines, const std::function<bool(const std::string&)>& readOnce,
                     std::size_t& first, std::size_t& second);

// The key of a line as repeats are compared: its text before the first "=", trimmed, upper case;
// empty for a line without "=".
std::string LineKeyUpper(const std::string& line);

// "line 12", "lines 12 and 40", "lines 3, 4 and 7" (numbered from 1).
std::string LinesText(const std::vector<std::size_t>& indexes);
