// The print-report dialog's state text and its upgrade chain.
#include "reports/PrintReportState.h"

#include <algorithm>

namespace {

constexpr TStateControl C = TStateControl::Check;
constexpr TStateControl B = TStateControl::Radio;
constexpr TStateControl N = TStateControl::Choice;

struct TUpgradeStep {
  std::size_t Length;    // the length this step applies to
  std::size_t Position;  // 1-based position of the first inserted character
  const char* Inserted;
};

// Each step yields the length of the next, so a text from the oldest layout passes them all.
constexpr TUpgradeStep UpgradeSteps[] = {
    {34, 11, "C"},   // the "Events" listing
    {35, 31, "cC"},  // multi-event tables off, table of contents on
    {37, 37, "/"},   // the named-settings list, nothing chosen
    {38, 24, "c"},   // profiles off
};

}  // namespace

const std::array<TStateControl, DialogStateLength> DialogStateControls = {
    B, B,                          // rainfall: current, selected events
    B, B, N,                       // include: all, selected, node type
    B, B,                          // sort by type and number, by number
    C, C, C, C, C, C, C, C, C, C, C, C,  // project report items
    C, C, C, C, C, C, C, C, C, C, C, C,  // node report items
    C, C, C, C, C, C,              // options
    N, C,                          // named settings, keep settings
};

std::string UpgradeReportOptions(std::string state) {
  for (const TUpgradeStep& step : UpgradeSteps)
    if (state.size() == step.Length) state.insert(step.Position - 1, step.Inserted);
  return state;
}

char StateCharacter(TStateControl kind, int value) {
  switch (kind) {
    case TStateControl::Check: return value ? 'C' : 'c';
    case TStateControl::Radio: return value ? 'B' : 'b';
    case TStateControl::Choice: return value < 0 ? '/' : char('0' + std::min(value, 9));
  }
  return '?';
}

bool StateCharacterFits(TStateControl kind, char character) {
  switch (kind) {
    case TStateControl::Check: return character == 'C' || character == 'c';
    case TStateControl::Radio: return character == 'B' || character == 'b';
    case TStateControl::Choice: return character == '/' || (character >= '0' && character <= '9');
  }
  return false;
}
