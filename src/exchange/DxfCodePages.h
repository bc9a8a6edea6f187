// The code pages a drawing before R2007 writes its texts in ($DWGCODEPAGE): the single-byte pages
// of Windows (ANSI) and of DOS, read into Unicode.
#pragma once

#include <string>
#include <string_view>

// The text, written in the code page (the $DWGCODEPAGE value, read without regard to case or
// blanks: "" or ANSI_1252 for Windows-1252), as UTF-8 in utf8; bytes a page leaves unassigned
// become U+FFFD. False, utf8 untouched, for a code page the import does not read (a double-byte
// page such as ANSI_932).
bool DxfCodePageToUtf8(std::string_view codePage, std::string_view text, std::string& utf8);

// Whether the bytes are UTF-8 throughout: every byte above ASCII in a whole multi-byte sequence
// (or, as LooksLikeUtf8 has it, a leading byte-order mark saying so).
bool DxfWellFormedUtf8(std::string_view bytes);

// The characters of the UTF-8 text that Windows-1252, the text the program keeps, has no form
// for, each once as its code point ("<U+0141>"), in the order met; a malformed sequence as
// "<U+FFFD>". "" when there are none.
std::string DxfLackedCharacters(std::string_view utf8);

// The UTF-8 text with every letter in lower case, as names are compared without regard to case:
// the letters of two cases of Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic; other
// characters, and bytes that are no UTF-8, as they stand.
std::string DxfLowerCaseUtf8(std::string_view utf8);

// A name the program holds (Windows-1252) as names are compared: in UTF-8, trimmed of blanks, in
// lower case (DxfLowerCaseUtf8). Two names are one when their keys are equal.
std::string DxfNameKey(std::string_view name);
