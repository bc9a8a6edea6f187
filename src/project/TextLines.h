// Reading text files and buffers into lines: Windows-1252 bytes with CR LF line ends, with
// UTF-8 text and lone LF or lone CR line ends accepted too, mixed or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextCodec.h"  // LooksLikeUtf8, Utf8ToCp1252, Cp1252ToUtf8

// An ordered list of lines (Windows-1252 bytes, no line ends).
using TStringList = std::vector<std::string>;

// Largest file ReadTextLines accepts; every data file of the program is far smaller.
constexpr std::uintmax_t MaxTextFileBytes = 256u * 1024u * 1024u;

// Reads a whole text file into lines (see SplitTextLines). Raises Exception naming the file when
// it cannot be opened or read, or when it is larger than MaxTextFileBytes.
TStringList ReadTextLines(const std::string& fileName);

// Every run of CRs before an LF made one line end (CR CR LF: a file saved through a program that
// added a CR before each CR LF), so lines are numbered as the user's editor numbers them; lone
// CRs each still end a line.
void JoinCrRunsBeforeLf(std::string& bytes);

// In UTF-8 text (as SplitTextLines tells it), every character that Windows-1252 has no form for
// becomes "<U+2212>" (its code point in hexadecimal), so that a reader's message shows what the
// file holds rather than a "?" the conversion would leave. Other text is left as it is.
void MarkUnmappedCharacters(std::string& bytes);
// In UTF-8 text, the first character Windows-1252 has no form for: its line (an index, lines
// ending at CR LF, a lone CR or a lone LF) and its code point ("U+505C"). False when the text
// holds none or is no UTF-8.
bool FindUnmappedCharacter(std::string_view bytes, std::size_t& line, std::string& codePoint);

// Splits a text into lines. UTF-8 (a byte-order mark, or valid UTF-8 holding at least one
// multi-byte sequence) is converted to Windows-1252 first. Every line end ends a line: CR LF, a
// lone LF and a lone CR, mixed as they come (a quoted CSV cell over several lines is joined again
// by JoinCsvRecords). A line end after the last line adds no empty line; an empty text gives no
// lines.
TStringList SplitTextLines(std::string_view bytes);

// Whether the bytes are UTF-16 text, which no reader here takes: its byte-order mark, or the zero
// byte that each of its first two ASCII characters carries.
bool LooksLikeUtf16(std::string_view bytes);

// The text SplitTextLines splits: UTF-8 converted to Windows-1252, other bytes as they are.
std::string TextAsCp1252(std::string bytes);

// SplitTextLines of a text already in Windows-1252 (TextAsCp1252's): nothing is converted again.
TStringList SplitCp1252Lines(std::string_view text);

// Walks a text's lines one at a time, as SplitTextLines splits them (after its conversion), without
// making a string of each: a reader that takes a section at a time keeps no list of every line.
class TTextLineWalker {
public:
  explicit TTextLineWalker(std::string_view text) : Text(text) {}
  // The next line, into line; false past the last.
  bool Next(std::string_view& line) {
    const std::size_t size = Text.size();
    if (Pos >= size) return false;
    const char* data = Text.data();
    std::size_t end = Pos;
    // A plain walk over the bytes: the library's search for either of two characters looks each
    // byte up among them with a call of its own.
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    line = Text.substr(Pos, end - Pos);
    if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
    Pos = end + 1;
    return true;
  }

private:
  std::string_view Text;
  std::size_t Pos = 0;
};

// Every line followed by CR LF.
std::string JoinLinesCRLF(const TStringList& lines);
