// The pond editor's table rules: choices, group letters, renumbering and the storage checks.
#include "editors/PondEditRules.h"

#include <algorithm>
#include <cstdint>

#include "project/PXTypes.h"
#include "project/Sutils.h"

namespace {

constexpr unsigned ConstantFlowOnly = 1u << 0;
// An embedded volume may end this far above its outer volume: rounding of elevations entered
// in display units, far below any resolution a user types.
constexpr double TopTolerance = 1e-6;

bool AllowsExfiltration(unsigned modes, const TChamber* element) {
  if (modes == 0) return false;
  if (modes == ConstantFlowOnly) return true;
  return element != nullptr && !element->Impervious;
}

// Whether the chain of routings from device index start reaches an outflow.
bool ReachesOutflow(const std::vector<const TDevice*>& rows, int start, int excluded) {
  const int count = static_cast<int>(rows.size());
  int index = start;
  for (int step = 0; step < count; ++step) {
    if (index == excluded || index < 0 || index >= count || rows[index] == nullptr) return false;
    const int32_t routing = rows[index]->Routing;
    if (routing >= 0) return true;
    index = static_cast<int>(-static_cast<int64_t>(routing) - 1);
  }
  return false;  // round a loop
}

[[noreturn]] void RefuseRow(const std::string& message, TFocusTarget* grid, int row,
                            int helpContext = 0) {
  throw EInputError(message, grid, row, -1, helpContext);
}

}  // namespace

unsigned ExfiltrationModes(const std::vector<const TDevice*>& rows) {
  unsigned modes = 0;
  for (const TDevice* device : rows) {
    if (device == nullptr || device->DeviceType != TDeviceType::Exfilt) continue;
    const int mode = device->ExfiltrationMode();
    if (mode >= 0) modes |= 1u << mode;
  }
  return modes;
}

bool HasAreaExfiltration(unsigned modes) { return (modes & 0b110u) != 0; }

TEmbedChoices EmbedChoices(const std::vector<const TChamber*>& rows, int row,
                           const TChamber& edited, unsigned modes) {
  TEmbedChoices choices{{VolumeIndexToStr(-1), AllowsExfiltration(modes, &edited)}};
  const bool holdsAnother = std::any_of(rows.begin(), rows.end(), [row](const TChamber* element) {
    return element != nullptr && element->Imbed == row;
  });
  if (holdsAnother) return choices;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TChamber* element = rows[i];
    if (i == row || element == nullptr || element->IsEmbedded()) continue;
    choices.push_back({VolumeIndexToStr(i), AllowsExfiltration(modes, element)});
  }
  return choices;
}

TStringList RoutingChoices(const std::vector<const TDevice*>& rows, int row) {
  TStringList choices;
  for (int outflow = 0; outflow < OutflowCount; ++outflow) choices.push_back(OutflowName(outflow));
  for (int b = 0; b < static_cast<int>(rows.size()); ++b)
    if (ReachesOutflow(rows, b, row)) choices.push_back(OutflowName(-(b + 1)));
  return choices;
}

std::string NextWizardGroup(const std::vector<const TChamber*>& rows) {
  std::string greatest;
  for (const TChamber* element : rows)
    if (element != nullptr) greatest = std::max(greatest, element->WizGroup);
  if (greatest.empty()) return "A";
  return std::string(1, static_cast<char>(greatest[0] + 1));
}

int RowShowing(const std::vector<int>& shownNumbers, int64_t number) {
  if (number <= 0) return -1;
  const auto found = std::find_if(shownNumbers.begin(), shownNumbers.end(),
                                  [number](int shown) { return shown == number; });
  return found == shownNumbers.end() ? -1 : static_cast<int>(found - shownNumbers.begin());
}

void FollowEmbeddings(const std::vector<TChamber*>& rows, const std::vector<int>& shownNumbers) {
  for (TChamber* element : rows) {
    if (element == nullptr || !element->IsEmbedded()) continue;
    element->Imbed = RowShowing(shownNumbers, int64_t{element->Imbed} + 1);
  }
}

void FollowDeviceRoutings(const std::vector<TDevice*>& rows, const std::vector<int>& shownNumbers) {
  for (TDevice* device : rows) {
    if (device == nullptr || device->Routing >= 0) continue;
    const int now = RowShowing(shownNumbers, -static_cast<int64_t>(device->Routing));
    device->Routing = now < 0 ? 1 : -(now + 1);
  }
}

void CheckStorageRows(const std::vector<TChamber*>& rows, TFocusTarget* grid) {
  const std::vector<const TChamber*> elements(rows.begin(), rows.end());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    TChamber* element = rows[i];
    if (element == nullptr) continue;
    element->Validate();
    if (!element->IsEmbedded()) continue;
    try {
      ValidateEmbedding(elements, i);
    } catch (const Exception& e) {
      RefuseRow(e.Message, grid, i, e.HelpContext);
    }
    const std::string number = IntToStr(i + 1);
    const int outerRow = element->Imbed;
    TChamber& outer = *rows[outerRow];
    if (!element->HasNoStageVoids())
      RefuseRow("Cannot embed storage #" + number + "\rRemove stage voids", grid, i);
    outer.Validate();
    if (!outer.HasNoStageVoids())
      RefuseRow("Cannot embed inside storage #" + IntToStr(outerRow + 1) + "\rRemove stage voids",
                grid, outerRow);
    if (outer.Bottom() > element->Bottom())
      RefuseRow("Embedded volume #" + number + " cannot extend below outer volume.\r\r" +
                    "You may need to lower the invert of the outer volume.",
                grid, i);
    if (element->Top() - outer.Top() > TopTolerance)
      RefuseRow("Embedded volume #" + number + " cannot extend above outer volume.\r\r" +
                    "You may need to increase the height of the outer volume.",
                grid, i);
  }
}
