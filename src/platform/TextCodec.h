// Windows-1252, the text of the model and its files, to and from UTF-8, the text of the screen,
// the terminal and files written elsewhere.
#pragma once

#include <string>
#include <string_view>

// True when the text starts with the UTF-8 byte-order mark, or is valid UTF-8 with at least one
// multi-byte sequence (plain ASCII is not called UTF-8: it reads the same either way).
bool LooksLikeUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 (a leading byte-order mark is dropped); a character with no
// Windows-1252 form, or a malformed sequence, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

// Appends the character (up to U+FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Windows-1252 to UTF-8; the five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Model text as UTF-8, for the screen and the terminal. Model text is Windows-1252, but the names
// of files in it are the file system's own bytes, UTF-8 here: so a well-formed multi-byte UTF-8
// sequence stands for its own character and every other byte for its Windows-1252 one, and a name
// shows as it is, whatever text stands around it. (Windows-1252 text that forms such a sequence
// by chance, an accented capital followed by a symbol, reads as UTF-8; real text holds next to
// none.)
std::string ModelTextToUtf8(std::string_view text);
// A message as lines for a terminal, in UTF-8 as above: "\r\n" and "\r" become "\n", trailing
// blank lines go.
std::string ModelTextToTerminal(std::string_view text);
