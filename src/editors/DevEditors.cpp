// Which dialog edits which device type.
#include "editors/DevEditors.h"

#include "editors/DevControlEdit.h"
#include "editors/DevOrificeEdit.h"
#include "editors/DevRatingEdit.h"
#include "editors/DevTableWeirEdit.h"
#include "editors/DevWeirEdit.h"

namespace {

// Wraps the constructor of TForm as a factory. TForm must derive from TDevEditForm and accept
// these three arguments. No dialog is built here; that happens when Create calls the factory.
template <class TForm>
TDevEditFactory Factory() {
  return [](TProject* project, const TStringList& routingChoices, TDevice* device) -> std::unique_ptr<TDevEditForm> {
    return std::make_unique<TForm>(project, routingChoices, device);
  };
}

}  // namespace

// Pairs each device type with the dialog whose code casts the device to the matching class, so a
// wrong pairing compiles but breaks those casts. A type missing from the table still opens, with
// the base dialog and its common fields. The order of the rows has no effect.
void RegisterDeviceEditors(TQtDeviceEditors& editors) {
  const std::pair<TDeviceType, TDevEditFactory> dialogs[] = {
      {TDeviceType::SCRWeir, Factory<TDevSCRWeditForm>()},
      {TDeviceType::BCRWeir, Factory<TDevBCRWeditForm>()},
      {TDeviceType::SCVWeir, Factory<TDevSCVWEditForm>()},
      {TDeviceType::CustWeir, Factory<TDevWeirEditForm>()},
      {TDeviceType::AsymWeir, Factory<TDevAsymEditForm>()},
      {TDeviceType::Channel, Factory<TDevChannelEditForm>()},
      {TDeviceType::Breach, Factory<TDevBreachEditForm>()},
      {TDeviceType::Delayed, Factory<TDevDelayedEditForm>()},
      {TDeviceType::Orifice, Factory<TDevOrificeEditForm>()},
      {TDeviceType::Culvert, Factory<TDevCulvertEditForm>()},
      {TDeviceType::Tube, Factory<TDevTubeEditForm>()},
      {TDeviceType::Pump, Factory<TDevPumpEditForm>()},
      {TDeviceType::Constant, Factory<TDevConstEditForm>()},
      {TDeviceType::Special, Factory<TDevSpecEditForm>()},
      {TDeviceType::Exfilt, Factory<TDevExfiltEditForm>()},
      {TDeviceType::FlowMatch, Factory<TDevFlowMatchEditForm>()},
      {TDeviceType::RockFill, Factory<TDevRockfillEditForm>()},
  };
  // The table is constant, so each factory is copied into the editors' map and nothing refers to
  // the table afterwards.
  for (const auto& [type, factory] : dialogs) editors.RegisterDeviceEditor(type, factory);
}
