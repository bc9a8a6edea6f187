// The print-report dialog's state text: one character for each of its numbered controls in tab
// order ("C"/"c" a check box on/off, "B"/"b" a radio button chosen or not, a digit the item of a
// choice list, "/" none), and the upgrade of texts kept by earlier layouts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class TStateControl : std::uint8_t { Check, Radio, Choice };

// The current layout's controls, in state-text order.
inline constexpr int DialogStateLength = 39;
extern const std::array<TStateControl, DialogStateLength> DialogStateControls;

// A kept text brought to the current layout by its length, one step after the other: 34
// characters gain the "Events" listing (on), 35 the multi-event tables (off) and the table of
// contents (on), 37 the named-settings list (none), 38 the profiles (off). Texts of any other
// length come back unchanged.
std::string UpgradeReportOptions(std::string state);

// The character a control of that kind shows for its value: on/off for check boxes and radio
// buttons, an item index (0..9, -1 none) for choice lists.
char StateCharacter(TStateControl kind, int value);
// Whether the character belongs to a control of that kind.
bool StateCharacterFits(TStateControl kind, char character);
