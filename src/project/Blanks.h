// Blanks of every kind and characters nobody sees, in text read from outside: Windows-1252 bytes,
// with every character Windows-1252 has no form for marked "<U+2009>" as the readers mark them.
#pragma once

#include <string>

// Unicode's blanks: the ASCII ones, U+0085, the no-break space U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F and U+3000.
bool IsUnicodeBlank(char32_t code);
// Characters that show nothing where they stand: format characters (U+00AD soft hyphen, U+200B
// zero-width space, U+200C to U+200F joiners and marks, U+202A to U+202E, U+2060 to U+206F,
// U+FEFF ...), variation selectors and fillers.
bool IsInvisibleCharacter(char32_t code);
// The text without blanks of any kind around it: bytes up to ' ', the no-break space (0xA0) and
// the marks of other Unicode blanks. What a cell shows is kept as it is.
std::string TrimAllBlanks(const std::string& text);
// The first character of the text nobody sees as what it is: an invisible character, or a blank
// other than the ASCII space (a no-break space inside "1\xA0S" reads as "1 S", which typing never
// finds). Its code point ("U+200B"); empty when none.
std::string FirstHiddenCharacter(const std::string& text);
// The text as a reader sees it: every invisible character (and its mark) taken out, blanks of
// every kind made ASCII spaces, trimmed.
std::string TextAsSeen(const std::string& text);
// The text as TextAsSeen reads it, but with the blanks other than ASCII ones taken out rather than
// made spaces: a thin or no-break space inside "1 S" may not be seen as a space at all.
std::string TextWithoutOtherBlanks(const std::string& text);
// The text for a message: every invisible character and every blank other than the ASCII space
// shown as its code point ("1<U+00A0>S"), as a character Windows-1252 has no form for is marked,
// so that none passes for a blank or for nothing.
std::string MarkHiddenCharacters(const std::string& text);
