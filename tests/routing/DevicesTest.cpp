// Tests of the outlet device base: the factory, common keys for every type, validation, copying,
// the evaluation frame with its modes and multiplier rules, and the device-list checks.
#include "routing/Devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommaLocale.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "routing/DevSpecial.h"
#include "routing/DevWeirs.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

// A switching device of its own for the frame: records its resets and returns a fixed record.
class TProbeDevice : public TDevice {
public:
  explicit TProbeDevice(TPond* pond) : TDevice(pond, TDeviceType::Pump) {}
  void ResetState(bool active) override { Resets.push_back(active); }
  std::vector<bool> Resets;
  std::vector<uint8_t> LawModes;

protected:
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double, double, double) override {
    LawModes.push_back(mode);
    result = TDeviceFlowData{2, 1, 2, fcPump};
  }
};

bool TypeHasRise(TDeviceType type) {
  return type == TDeviceType::SCRWeir || type == TDeviceType::SCVWeir ||
         type == TDeviceType::Breach;
}

std::vector<TDeviceType> AllTypes() {
  std::vector<TDeviceType> types;
  for (int t = 0; t < DeviceTypeCount; ++t) types.push_back(static_cast<TDeviceType>(t));
  return types;
}

// A type's own key lines as it writes them, and the rise it reports after reading them with the
// common lines below (Rise=1.5, Invert=100.5).
struct TOwnKeys {
  TStringList Lines;
  double Rise;
};

TOwnKeys OwnKeys(TDeviceType type) {
  switch (type) {
    case TDeviceType::SCRWeir:
      return {{"Length=10", "Height=2.5", "Contractions=1"}, 1.5};
    case TDeviceType::BCRWeir:
      return {{"Length=12", "Breadth=1.5", "SideZ=2", "Profile=K4", "Stage=0.5 2.8",
               "Stage=1.5 3.1"},
              0};
    case TDeviceType::SCVWeir:
      return {{"Angle=90", "C=2.5", "Length=1.25"}, 1.5};
    case TDeviceType::CustWeir:
      return {{"C=2.616", "Stage=0 0", "Stage=1 4", "Stage=2.25 4"}, 2.25};
    case TDeviceType::AsymWeir:
      return {{"C=3.27", "Station=0 2", "Station=1 0", "Station=9 0.5", "Station=10 2.5"}, 2.5};
    case TDeviceType::Breach:
      return {{"Angle=90", "C=2.616", "Length=20", "StartElev=104", "StartTime=3600",
               "BreachTime=1800"},
              1.5};
    case TDeviceType::Orifice:
      return {{"Diam=1.5", "GWidth=2", "GHeight=2.5", "C=0.62", "WeirFlow=False", "Plane=Horiz",
               "RowMult=3"},
              0};
    case TDeviceType::Culvert:  // the barrel's keys follow Invert=, which the barrel writes
      return {{"Invert=100.5", "OutletInvert=99", "Length=50", "Diam=2", "n=0.013",
               "nDesc=Concrete pipe", "Entrance=Projecting", "Ke=0.9", "CC=0.8", "DepthSteps=50"},
              0};
    case TDeviceType::Tube:
      return {{"StartElev=101", "BreakElev=100.75", "DischElev=95", "OrifDiam=0.5", "OrifCoef=0.6",
               "TrickDiam=0.1", "Length=30", "DischCoef=120"},
              0};
    case TDeviceType::Pump:
      return {{"OffElev=100", "MaxElev=110", "PriGroup=True", "DischElev=120", "DischLen=200",
               "DischDiam=0.5", "DischCoef=120", "Locked=True", "Stage=0 40", "Stage=2 30",
               "Stage=4 10"},
              0};
    case TDeviceType::Special:
      return {{"HeadLoss=True", "Stage=0 0", "Stage=2 12.25"}, 2};
    case TDeviceType::Delayed:
      return {{"Width=2", "Height=1.5", "C=0.6", "Trigger=102", "Delay=600", "Opening=1200",
               "TimeStep=300", "Range=2", "Rotary=True", "Angular=True"},
              0};
    case TDeviceType::Constant:
      return {{"Flow=2.5", "PhaseIn=0.5"}, 0};
    case TDeviceType::Exfilt:
      return {{"Velocity=0.0001", "AreaType=Wetted", "MaxElev=104", "GWelev=95", "PhaseIn=0.25"}, 0};
    case TDeviceType::FlowMatch:
      return {{"MatchNode=2P", "MatchOutflow=Primary", "Width=2", "Height=1", "C=0.62"}, 0};
    case TDeviceType::RockFill:
      return {{"Breadth=6", "Length=20", "Height=3", "RockDiam=0.5", "RockSD=0.1", "RockPor=0.45"},
              3};
    case TDeviceType::Channel:  // its reach gives it everything
      return {{}, 0};
  }
  return {{}, 0};
}

// The invert of a culvert is its barrel's and a channel's its reach's: neither writes the
// element's own.
bool WritesElementInvert(TDeviceType type) {
  return type != TDeviceType::Culvert && type != TDeviceType::Channel;
}

class DevicesTest : public PondDeviceTest {};

TEST_F(DevicesTest, FactoryMakesEveryTypeWithItsDefaults) {
  for (TDeviceType type : AllTypes()) {
    SCOPED_TRACE(DeviceTypeToStr(type));
    const std::unique_ptr<TDevice> device = NewDevice(type);
    EXPECT_EQ(device->DeviceType, type);
    EXPECT_EQ(device->GetDescription(), DeviceTypeToLongStr(type));
    EXPECT_EQ(device->Routing, type == TDeviceType::Exfilt ? 0 : 1);
    EXPECT_EQ(device->DischMult, 1);
    EXPECT_EQ(device->Equation, 0);
    EXPECT_EQ(device->Result.Flow, 0);
    EXPECT_EQ(device->Result.Control, fcNone);
    EXPECT_EQ(device->HasRise(), TypeHasRise(type));
  }
  EXPECT_NE(dynamic_cast<TDevSpecial*>(NewDevice(TDeviceType::Special).get()), nullptr);
  EXPECT_EQ(MessageOf([&] { MakeDevice(Pond, 17); }), "Invalid outlet device type #17");
  EXPECT_EQ(MessageOf([&] { MakeDevice(Pond, -1); }), "Invalid outlet device type #-1");
}

// Every type reads the common keys, keeps a rise only when it accepts one, leaves the next section
// alone, and writes what it read so that the text round-trips.
TEST_F(DevicesTest, KeysRoundTripForEveryType) {
  for (TDeviceType type : AllTypes()) {
    SCOPED_TRACE(DeviceTypeToStr(type));
    TStringList lines = {"Desc=Outlet A", "Invert=100.5", "MatItem=2 15.5 Steel grate"};
    for (const char* line : {"Routing=Device 2", "Rise=1.5", "DischMult=2", "Equation=A"})
      lines.push_back(line);
    const TOwnKeys own = OwnKeys(type);
    for (const std::string& line : own.Lines) lines.push_back(line);
    lines.push_back("");
    lines.push_back("[DEVICE]");
    lines.push_back("Type=Orifice");
    const std::unique_ptr<TDevice> device = ReadDevice(type, lines);
    std::erase(lines, "");  // blank lines are the pond's section check's to drop
    EXPECT_EQ(lines, (TStringList{"[DEVICE]", "Type=Orifice"}));
    EXPECT_EQ(device->Routing, -2);
    EXPECT_EQ(device->Rise(), own.Rise);

    TStringList expected = {"Desc=Outlet A"};
    if (WritesElementInvert(type)) expected.push_back("Invert=100.5");
    expected.push_back("MatItem=2 15.5 Steel grate");
    expected.push_back("Routing=Device 2");
    if (TypeHasRise(type)) expected.push_back("Rise=1.5");
    expected.push_back("DischMult=2");
    for (const std::string& line : own.Lines) expected.push_back(line);
    const TStringList written = Written(*device);
    EXPECT_EQ(written, expected);

    TStringList again = written;
    EXPECT_EQ(Written(*ReadDevice(type, again)), written);
  }
}

TEST_F(DevicesTest, BadKeyValuesRaiseWhileReading) {
  struct Case {
    const char* name;
    TStringList lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"second equation", {"Equation=B"}, "Invalid equation type: B"},
      {"routing word", {"Routing=Sideways"}, "Invalid device routing: sideways "},
      {"multiplier", {"DischMult=two"}, "'two' is not a valid floating point value"},
      {"rise", {"Rise=1.5.2"}, "'1.5.2' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = c.lines;
    EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::SCRWeir, lines); }), c.message);
  }
}

TEST_F(DevicesTest, ValidationOfMultiplierAndEquation) {
  const std::unique_ptr<TDevice> device = NewDevice(TDeviceType::Orifice);
  device->DischMult = -0.5;
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "Discharge multiplier can't be negative");
  device->DischMult = 0;
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "(no error)");
  EXPECT_TRUE(device->Validated);

  device->Validated = false;
  device->Equation = 1;
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "Equation B not defined");
  device->Equation = -1;
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "Equation  not defined");
}

TEST_F(DevicesTest, SetRiseOnlyWhereTheTypeAcceptsOne) {
  const std::unique_ptr<TDevice> orifice = NewDevice(TDeviceType::Orifice);
  orifice->SetRise(2);
  EXPECT_EQ(orifice->Rise(), 0);
  const std::unique_ptr<TDevice> weir = NewDevice(TDeviceType::SCRWeir);
  weir->SetRise(2);
  EXPECT_EQ(weir->Rise(), 2);
}

TEST_F(DevicesTest, AssignCopiesSameTypeAndRefusesAnother) {
  const std::unique_ptr<TDevice> pump = NewDevice(TDeviceType::Pump);
  const std::unique_ptr<TDevice> orifice = NewDevice(TDeviceType::Orifice);
  EXPECT_EQ(MessageOf([&] { orifice->Assign(*pump, true); }),
            "Internal error: Outlet type mismatch");

  TStringList lines = {"Desc=Gate", "Routing=Secondary", "Rise=0.75", "DischMult=3", "Diam=2"};
  const std::unique_ptr<TDevice> source = ReadDevice(TDeviceType::SCRWeir, lines);
  const std::unique_ptr<TDevice> target = NewDevice(TDeviceType::SCRWeir);
  Pond->Modified = false;
  target->Assign(*source, false);
  EXPECT_FALSE(Pond->Modified);
  EXPECT_EQ(Written(*target), Written(*source));

  target->Assign(*source, true);
  EXPECT_FALSE(Pond->Modified) << "nothing differs, so nothing is signalled";
  target->DischMult = 1;
  target->Assign(*source, true);
  EXPECT_TRUE(Pond->Modified);
}

// A new device evaluates as it stands, or names what it still lacks.
TEST_F(DevicesTest, NewDevicesEvaluateOrNameWhatTheyLack) {
  for (TDeviceType type : AllTypes()) {
    SCOPED_TRACE(DeviceTypeToStr(type));
    const std::unique_ptr<TDevice> device = NewDevice(type);
    if (type == TDeviceType::Breach) static_cast<TDevBreach&>(*device).BreachTime = 60;
    TDeviceFlowData result;
    const std::string message =
        MessageOf([&] { device->ComputeFlow(fmNormal, result, 105, NoElevation, 0); });
    if (type == TDeviceType::FlowMatch)
      EXPECT_EQ(message, "Matching node does not exist: ");
    else if (type == TDeviceType::RockFill)
      EXPECT_EQ(message, "Length must be >0");
    else
      EXPECT_EQ(message, "(no error)");
  }
}

// The pond editor needs an exfiltration device's mode before the type's own class exists: it is
// read from the kept keys, the first positive rate of flow, velocity and conductivity winning.
TEST_F(DevicesTest, ExfiltrationModeFromTheKeptKeys) {
  const struct {
    const char* name;
    TStringList lines;
    int mode;
  } cases[] = {
      {"no rate", {"AreaType=Wetted"}, 0},
      {"flow", {"Flow=0.5"}, 0},
      {"flow beats velocity", {"Flow=0.5", "Velocity=2"}, 0},
      {"velocity", {"Velocity=2", "AreaType=Horizontal"}, 1},
      {"velocity beats conductivity", {"Velocity=2", "Ksat=1"}, 1},
      {"conductivity", {"Ksat=1", "GWelev=90"}, 2},
      {"a zero flow leaves velocity", {"Flow=0", "Velocity=2"}, 1},
  };
  for (const auto& c : cases) {
    TStringList lines = c.lines;
    EXPECT_EQ(ReadDevice(TDeviceType::Exfilt, lines)->ExfiltrationMode(), c.mode) << c.name;
  }
  TStringList unreadable = {"Flow=fast", "Ksat=1"};
  EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::Exfilt, unreadable); }),
            "'fast' is not a valid floating point value")
      << "a rate that does not read is refused with the file";
  for (TDeviceType type : AllTypes()) {
    if (type != TDeviceType::Exfilt) {
      EXPECT_EQ(NewDevice(type)->ExfiltrationMode(), -1);
    }
  }
}

TEST_F(DevicesTest, ModesResetSwitchingDevicesBeforeTheLaw) {
  struct Case {
    uint8_t mode;
    std::vector<bool> resets;
  };
  const std::vector<Case> cases = {
      {fmNormal, {}}, {fmResetOff, {false}}, {fmResetOn, {true}}, {fmTrial, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TProbeDevice device(Pond);
    TDeviceFlowData result{9, 9, 9, fcWeir};
    device.ComputeFlow(c.mode, result, 101, NoElevation, -1);
    EXPECT_EQ(device.Resets, c.resets);
    EXPECT_EQ(device.LawModes, std::vector<uint8_t>{c.mode});
    EXPECT_EQ(result.Flow, 2);
    EXPECT_EQ(result.Control, fcPump);
  }
}

TEST_F(DevicesTest, EvaluationValidatesFirst) {
  TProbeDevice device(Pond);
  device.DischMult = -1;
  TDeviceFlowData result{5, 0, 0, fcWeir};
  EXPECT_EQ(MessageOf([&] { device.ComputeFlow(fmResetOn, result, 101, NoElevation, 0); }),
            "Discharge multiplier can't be negative");
  EXPECT_TRUE(device.Resets.empty());
  EXPECT_TRUE(device.LawModes.empty());
}

TEST(DeviceMultiplierRules, EachRuleOnOneRecord) {
  struct Case {
    const char* name;
    TMultiplierRule rule;
    double multiplier;
    TDeviceFlowData input;
    TDeviceFlowData expected;
  };
  const TDeviceFlowData record{2, 1, 2, fcWeir};
  const std::vector<Case> cases = {
      {"standard, one", TMultiplierRule::Standard, 1, record, record},
      {"standard, three side by side", TMultiplierRule::Standard, 3, record, {6, 1, 6, fcWeir}},
      {"standard, coefficient", TMultiplierRule::Standard, 0.5, record, {1, 0.5, 2, fcWeir}},
      {"standard, zero", TMultiplierRule::Standard, 0, record, {}},
      {"scaled", TMultiplierRule::Scaled, 3, record, {6, 1, 2, fcWeir}},
      {"scaled, never below zero",
       TMultiplierRule::ScaledNonNegative,
       2,
       {-2, 0, 0, fcCustom},
       {0, 0, 0, fcCustom}},
      {"scaled, never below zero, positive",
       TMultiplierRule::ScaledNonNegative,
       2,
       record,
       {4, 1, 2, fcWeir}},
      {"in the flow law", TMultiplierRule::InFlowLaw, 3, record, record},
      {"none", TMultiplierRule::None, 3, record, record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDeviceFlowData result = c.input;
    ApplyMultiplierRule(result, c.rule, c.multiplier);
    EXPECT_DOUBLE_EQ(result.Flow, c.expected.Flow);
    EXPECT_DOUBLE_EQ(result.Velocity, c.expected.Velocity);
    EXPECT_DOUBLE_EQ(result.Area, c.expected.Area);
    EXPECT_EQ(result.Control, c.expected.Control);
  }
}

// Devices whose flow could never reach an outflow are reported when a run starts, instead of
// silently discharging nothing.
TEST_F(DevicesTest, RoutingCheckNamesTheDevice) {
  struct Case {
    const char* name;
    std::vector<int32_t> routings;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"chain to the primary", {-2, -3, 1}, "(no error)"},
      {"every outflow", {0, 1, 2, 3}, "(no error)"},
      {"two devices in a loop",
       {-2, -1},
       "Outlet devices cannot form a loop!\rDevice 1 -> Device 2 -> Device 1"},
      {"into itself", {1, -2}, "Outlet devices cannot form a loop!\rDevice 2 -> Device 2"},
      {"loop reached from a feeder",
       {-2, -3, -2},
       "Outlet devices cannot form a loop!\rDevice 2 -> Device 3 -> Device 2"},
      {"missing device",
       {1, -5},
       "Device 2 (Special & User-Defined) routes into Device 5, which does not exist"},
      {"fifth outflow",
       {4},
       "Device 1 (Special & User-Defined) routes to Outflow 4, which a pond does not have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDeviceList devices;
    for (int32_t routing : c.routings) {
      devices.push_back(NewDevice(TDeviceType::Special));
      devices.back()->Routing = routing;
    }
    EXPECT_EQ(MessageOf([&] { ValidateDeviceRouting(devices); }), c.message);
  }
}

TEST_F(DevicesTest, TableResetPutsEverySwitchingDeviceOff) {
  TDeviceList devices;
  devices.push_back(std::make_unique<TProbeDevice>(Pond));
  devices.push_back(NewDevice(TDeviceType::Special));
  devices.push_back(std::make_unique<TProbeDevice>(Pond));
  ResetDevicesForTable(devices);
  for (int i : {0, 2})
    EXPECT_EQ(static_cast<TProbeDevice&>(*devices[i]).Resets, std::vector<bool>{false});
}

class TCountingSound : public TSoundService {
public:
  void Beep(int kind) override { Beeps.push_back(kind); }
  std::vector<int> Beeps;
};

class TFakeEditor : public TDeviceEditorHook {
public:
  bool EditDevice(TDevice& device, const TStringList& routingItems) override {
    Edited = &device;
    Items = routingItems;
    return true;
  }
  TDevice* Edited = nullptr;
  TStringList Items;
};

TEST_F(DevicesTest, EditGoesThroughTheInstalledEditor) {
  TCountingSound sound;
  PlatformServices().Sound = &sound;
  const std::unique_ptr<TDevice> device = NewDevice(TDeviceType::Special);
  device->Validated = true;
  EXPECT_FALSE(device->Edit({"Primary"}));
  EXPECT_FALSE(device->Validated);
  EXPECT_EQ(sound.Beeps, std::vector<int>{mtCustom});

  TFakeEditor editor;
  TDeviceEditorHook* previous = SetDeviceEditorHook(&editor);
  EXPECT_TRUE(device->Edit({"Primary", "Secondary"}));
  EXPECT_EQ(editor.Edited, device.get());
  EXPECT_EQ(editor.Items, (TStringList{"Primary", "Secondary"}));
  SetDeviceEditorHook(previous);
  ResetPlatformServices();
}

// File values convert between the file's units and the calculation units, and number text never
// follows the C locale.
TEST_F(DevicesTest, RiseConvertsAtTheFileBoundaryWhateverTheLocale) {
  TCommaLocale comma;
  Project.InitCalcUnits(TUnitsSystem::Metric);
  Project.ReadingUnits = TUnitsSystem::English;
  Project.FileUnits = TUnitsSystem::English;
  TStringList lines = {"Rise=2.5", "DischMult=1.5"};
  const std::unique_ptr<TDevice> weir = ReadDevice(TDeviceType::SCRWeir, lines);
  EXPECT_NEAR(weir->Rise(), 0.762, 1e-12);  // 2.5 ft exactly in metres
  EXPECT_EQ(weir->DischMult, 1.5);          // a plain number: never converted
  EXPECT_EQ(Written(*weir), (TStringList{"Routing=Primary", "Rise=2.5", "DischMult=1.5",
                                         "Length=0", "Height=0", "Contractions=2"}));
}

}  // namespace
