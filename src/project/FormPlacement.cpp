// Where forms open: their stored window state and bounds, one placement key per kind of form.
#include "project/Settings.h"

#include "platform/Registry.h"
#include "project/Sutils.h"

namespace {

const char* const BoundNames[] = {"Left", "Top", "Width", "Height"};

std::string FormKeyPath(const std::string& formName) {
  return "\\Software\\Pluvexis\\" + FormKeyName(formName);
}

bool ReadInteger(const TRegistry& registry, const char* name, int32_t& value) {
  std::optional<std::string> text = registry.ReadValue(name);
  if (!text) return false;
  try {
    value = StrToInt(*text);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

std::string FormKeyName(const std::string& formName) {
  size_t underscore = formName.find('_');
  if (underscore == std::string::npos || underscore == 0) return formName;
  return formName.substr(0, underscore);
}

TFormPlacement ReadFormPlacement(const std::string& formName) {
  TFormPlacement placement;
  TRegistry registry(TRegistryRoot::CurrentUser);
  if (!registry.OpenKey(FormKeyPath(formName), false)) return placement;
  placement.HasState = ReadInteger(registry, "State", placement.State);
  placement.Valid = placement.HasState;
  int32_t* bounds[] = {&placement.Left, &placement.Top, &placement.Width, &placement.Height};
  for (int index = 0; index < 4 && placement.Valid; ++index)
    placement.Valid = ReadInteger(registry, BoundNames[index], *bounds[index]);
  return placement;
}

void WriteFormPlacement(const std::string& formName, const TFormPlacement& placement) {
  try {
    TRegistry registry(TRegistryRoot::CurrentUser);
    registry.OpenKey(FormKeyPath(formName), true);
    registry.WriteString("State", IntToStr(placement.State));
    // A maximized form keeps the bounds it had when last shown normal.
    if (placement.State != wsMaximized) {
      const int32_t bounds[] = {placement.Left, placement.Top, placement.Width, placement.Height};
      for (int index = 0; index < 4; ++index)
        registry.WriteString(BoundNames[index], IntToStr(bounds[index]));
    }
    registry.Flush();
  } catch (const Exception&) {
    // A lost placement only means the form opens centred next time.
  }
}

TPlacementAction ChooseFormPlacement(const TFormPlacement& placement,
                                     const std::vector<TMonitorRect>& monitors) {
  if (!placement.Valid) return TPlacementAction::CenterDesigned;
  // 64 bits: stored values are outside data and may be anything.
  int64_t x = int64_t{placement.Left} + placement.Width / 2;
  int64_t y = int64_t{placement.Top} + 5;
  for (const TMonitorRect& monitor : monitors)
    if (x >= monitor.Left && x < monitor.Right && y >= monitor.Top && y < monitor.Bottom)
      return TPlacementAction::UseStoredBounds;
  return TPlacementAction::CenterStoredSize;
}
