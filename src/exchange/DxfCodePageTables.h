// The tables behind DxfCodePageToUtf8, one file a family of code pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TDxfCodePageTable {
  const char* Name;                       // as $DWGCODEPAGE gives it, in capitals
  std::array<std::uint16_t, 128> Upper;  // the characters of bytes 0x80 to 0xFF; U+FFFD unassigned
};

// The DOS code page of the name (in capitals); null for any other.
const TDxfCodePageTable* DxfDosCodePage(const std::string& upperName);
