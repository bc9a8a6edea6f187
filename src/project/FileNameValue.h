// Names of files and folders in the program's key=value text: one form for every key that holds
// one, so that any name the file system allows stays on its line and comes back whole.
#pragma once

#include <span>
#include <string>

#include "project/TextLines.h"

// The value of a line that names a file or folder (given as the file system's bytes). Plain when
// the name reads the same as model text (UTF-8 whose characters Windows-1252 holds, no control
// character, no quote at its start, no blank at either end): then in Windows-1252. Otherwise in
// double quotes, with \\, \", \n, \r, \t, and \x and two hexadecimal digits for any other byte
// that is no printable ASCII. A name written by Windows holds no quote at its start, so files
// written before read as they always did.
std::string FileNameValue(const std::string& name);
// The name such a value stands for (the file system's bytes): unquoted; or, for a plain value, its
// text with each well-formed multi-byte UTF-8 sequence kept (a name written here by an earlier
// version as the file system's bytes) and every other byte read as Windows-1252 (a name written
// by Windows).
std::string FileNameFromValue(const std::string& value);

// A name as a message shows it, on screen and on standard error: as it is where it reads as it is
// (UTF-8 with no control character, no character that shows nothing or turns the text (a
// direction override, a zero-width space) and no blank or quote at its ends), else quoted with
// the escapes FileNameValue writes for what does not show as it is, so that a line break or a
// byte that is no UTF-8 shows for what it is; its accented letters and other characters that
// show stay as they are.
std::string PrintedFileName(const std::string& name);

// key + "=" + FileNameValue(name).
std::string FileNameLine(const std::string& key, const std::string& name);
// TakeKeyValue of the key, its value read by FileNameFromValue; false (name untouched) when absent.
bool TakeFileName(TStringList& lines, const std::string& key, std::string& name);

// A key of the project text that names a file or folder, and the project-level section it stands
// in ("[Pluvexis]" for the header; a node's sub-sections count as its "[NODE]"). Each is written
// by FileNameLine and read by FileNameFromValue.
struct TFileNameKey {
  const char* Section;
  const char* Key;
};
std::span<const TFileNameKey> FileNameKeys();

