// The one bridge of the process, driver names and releases, and the program's calls through it.
#include "exchange/CadBridge.h"

#include "exchange/DxfBridge.h"
#include "platform/Exception.h"
#include "platform/Services.h"
#include "project/Settings.h"

namespace {

// Holds the process's single drawing bridge, made by a replaceable factory on first use, and sends
// the program's drawing calls through it. The bridge, its factory and the driver name live in
// function-local statics that GetCadBridge fills and ResetCadBridge clears. Errors from making,
// preparing or opening are raised again with the program's own text and number. The rest turns
// driver names into releases or readable text, and import flag bits into save modes.
std::unique_ptr<TCadBridge> MakeDxfBridge(const std::string& machine) {
  if (!machine.empty()) throw Exception("Drawings can be linked only on this computer.");
  return std::make_unique<TDxfBridge>();
}

TCadBridgeFactory& Factory() {
  static TCadBridgeFactory factory = MakeDxfBridge;
  return factory;
}

std::unique_ptr<TCadBridge>& Kept() {
  static std::unique_ptr<TCadBridge> bridge;
  return bridge;
}

// Starts with a general name so that a failure in the first setup stage, before the bridge has
// given its own, still has something to report.
std::string& KeptDriverName() {
  static std::string name = "Pluv";
  return name;
}

// AutoCAD years 2007 to 2026 and their release numbers.
struct TRelease {
  int Year;
  const char* Release;
};
constexpr TRelease Releases[] = {
    {2007, "17"},   {2008, "17.1"}, {2009, "17.2"}, {2010, "18"},   {2011, "18.1"},
    {2012, "18.2"}, {2013, "19"},   {2014, "19.1"}, {2015, "20"},   {2016, "20.1"},
    {2017, "21"},   {2018, "22"},   {2019, "23"},   {2020, "23.1"}, {2021, "24"},
    {2022, "24.1"}, {2023, "24.2"}, {2024, "24.3"}, {2025, "25"},   {2026, "25.1"},
};

}  // namespace

// The kept bridge is dropped too; otherwise GetCadBridge would go on returning the one the former
// factory made.
void SetCadBridgeFactory(TCadBridgeFactory factory) {
  Factory() = factory ? std::move(factory) : TCadBridgeFactory(MakeDxfBridge);
  ResetCadBridge();
}

void ResetCadBridge() {
  Kept().reset();
  KeptDriverName() = "Pluv";
}

TCadBridge& GetCadBridge() {
  if (Kept()) return *Kept();
  KeptDriverName() = "Pluv";
  const std::string machine = Settings().AcadMachine;
  std::unique_ptr<TCadBridge> bridge;
  try {
    bridge = Factory()(machine);
  } catch (const std::exception& error) {
    throw Exception("Unable to connect to Pluv.DLL " + machine + "\r\r" + error.what(), 9180);
  }
  // The driver's name is taken between stages 0 and 1, so a failure in a later stage is reported
  // under the real driver. The bridge stays in a local until all three stages pass; a failure
  // destroys it, and the next call starts afresh.
  try {
    bridge->SetUp(0, "");
    KeptDriverName() = bridge->DriverName();
    bridge->SetUp(1, "");
    bridge->SetUp(2, CadSetupText);
  } catch (const std::exception& error) {
    throw Exception("Unable to run " + KeptDriverName() + "\r\r" + error.what(), 9181);
  }
  Kept() = std::move(bridge);
  return *Kept();
}

std::string GetCadDriverName() {
  try {
    GetCadBridge();
    return KeptDriverName();
  } catch (const Exception&) {
    return {};
  }
}

// Cuts the bitness off first: "Pluv2018x64" becomes "Pluv2018", and year 2018 gives "22". A year
// outside the table gives an empty text. "Bcad24x64" gives "24.0", and a name with neither prefix
// comes back as its own release.
std::string CadReleaseForDriver(const std::string& driver) {
  std::string name = driver;
  const auto x = name.find('x');
  if (x != std::string::npos && x > 0) name = name.substr(0, x);
  if (name.rfind("Pluv", 0) == 0) {
    const std::string year = name.substr(4);
    for (const TRelease& release : Releases)
      if (year == std::to_string(release.Year)) return release.Release;
    return {};
  }
  if (name.rfind("Bcad", 0) == 0) {
    std::string version = name.substr(4);
    if (version.find('.') == std::string::npos) version += ".0";
    return version;
  }
  return name;
}

std::string DescribeCadDriver(const std::string& driver) {
  if (driver == DxfDriverName) return "DXF drawings";
  std::string text = driver;
  if (text.rfind("Pluv", 0) == 0)
    text = "AutoCAD " + text.substr(4);
  else if (text.rfind("Bcad", 0) == 0)
    text = "BricsCAD V" + text.substr(4);
  const auto x = text.find('x');
  // Two characters after the "x" are kept: "AutoCAD 2018x64" becomes "AutoCAD 2018 64-bit".
  if (x != std::string::npos && x > 0) text = text.substr(0, x) + " " + text.substr(x + 1, 2) + "-bit";
  return text;
}

void CadOpenDrawing(const std::string& drawing, bool forceRelease) {
  TBusyCursorScope busy;  // reading a large drawing takes a while
  TCadBridge& bridge = GetCadBridge();
  // Must follow GetCadBridge, which sets the name when it makes the bridge.
  const std::string driver = KeptDriverName();
  const std::string release = forceRelease ? CadReleaseForDriver(driver) : std::string();
  try {
    bridge.OpenDrawing(drawing, release);
  } catch (const std::exception& error) {
    const std::string message = error.what();
    // A version mismatch is recognised only by these words in the bridge's message; any other
    // failure is reported as 9185.
    if (message.find("invalid class") != std::string::npos ||
        message.find("Unable to cast") != std::string::npos)
      throw Exception("CAD version mismatch in " + driver + "  " + release + "\r" + message, 9183);
    throw Exception("Unable to open " + drawing + " with " + driver + "  " + release + "\r" + message,
                    9185);
  }
}

// Save wins when both bits are set: 0x180 gives 1, not 2.
int CadSaveMode(unsigned importFlags) {
  if (importFlags & 0x80) return 1;
  if (importFlags & 0x100) return 2;
  return 0;
}

void CadCloseDrawing(const std::string& drawing, unsigned importFlags) {
  GetCadBridge().CloseDrawing(drawing, (importFlags & 0x40) != 0, CadSaveMode(importFlags));
}

// 0x20 only decides here that a close happens; CadCloseDrawing reads 0x40 for the program itself.
// So 0x120 closes the drawing, discards its changes and leaves the program open.
void CadCloseAfterImport(const std::string& drawing, unsigned importFlags) {
  if (importFlags & (0x20 | 0x40)) CadCloseDrawing(drawing, importFlags);
}

void CadImportEnded(const std::string& drawing, unsigned importFlags, TCadBridge::TImportEnd end) {
  GetCadBridge().ImportEnded(drawing, CadSaveMode(importFlags), end);
}

void RegisterMessageFilter() {}

void RevokeMessageFilter() {}
