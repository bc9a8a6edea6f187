// Font styles as a set, shared by the canvas and the stored label styles of text nodes:
// bits 0 to 2 are the font's bold, italic and underline; fsLarge only enlarges diagram labels.
#pragma once

#include <bitset>
#include <cstdint>

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsLarge };
using TFontStyles = std::bitset<8>;
