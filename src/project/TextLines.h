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

// Splits a text into lines. UTF-8 (a byte-order mark, or valid UTF-8 holding at least one
// multi-byte sequence) is converted to Windows-1252 first. Every line end ends a line: CR LF, a
// lone LF and a lone CR, mixed as they come (a quoted CSV cell over several lines is joined again
// by JoinCsvRecords). A line end after the last line adds no empty line; an empty text gives no
// lines.
TStringList SplitTextLines(std::string_view bytes);

// Every line followed by CR LF.
std::string JoinLinesCRLF(const TStringList& lines);
