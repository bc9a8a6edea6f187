// The node data of earlier record files. Every count, table index and enumeration comes from
// the file and is checked against the earlier format's bounds before it is used.
#include "exchange/Import5Nodes.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/BDAT.h"
#include "exchange/Import5.h"
#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"

namespace {

// Acres become square feet by this factor, and a pond's acre-feet become cubic feet by the same
// one.
constexpr double SquareFeetPerAcre = 43560;
constexpr int MaxStageRows = 15;
constexpr int MaxDevices = 8;
constexpr int MaxLinkFlows = 100;
// Bounds counts of values that are read only to get past them, so a damaged count cannot start a
// very long read.
constexpr int MaxUnusedValues = 1000;
// Subcatchment version 2 stores four slots instead; ConvertSubcat makes that exception itself.
constexpr int SubAreaSlots = 8;
constexpr int TcSlots = 6;

// Indexed by the type code less 1, as is TypeLetters below; the two must stay in the same order.
const char* const TypeNames[] = {"Subcat", "Reach", "Pond", "Link"};
const char TypeLetters[] = "SRPL";
// Indexed by the file's method number less 1, so the order is part of the format: method 3 is
// "sheet". TcValuesUsed and the switch in WriteTcSegment follow the same numbering.
const char* const TcMethods[] = {"direct", "lag", "sheet", "shallow", "channel", "pipe", "parabol", "trap"};
const char* const SheetSurfaces[] = {
    "Smooth surfaces", "Fallow", "Cultivated: Residue<=20%", "Cultivated: Residue>20%",
    "Grass: Short", "Grass: Dense", "Grass: Bermuda", "Range", "Woods: Light underbrush",
    "Woods: Dense underbrush"};
const char* const ShallowSurfaces[] = {"Paved", "Unpaved", "Grassed Waterway", "Nearly Bare & Untilled",
                                       "Cultivated Straight Rows", "Short Grass Pasture", "Woodland",
                                       "Forest w/Heavy Litter"};
// Indexed by the device's Type less 1, so the order has to match the Dev constants below.
const char* const DeviceTypes[] = {"SCVWeir", "SCRWeir", "BCRWeir", "Orifice", "Culvert", "Special", "Exfilt"};
constexpr int DevVNotch = 1, DevRect = 2, DevBroad = 3, DevOrifice = 4, DevCulvert = 5,
              DevSpecialType = 6, DevExfilt = 7;

// Reals written with this pass the range check of Version5Real, so an infinite or undefined value
// stops the conversion instead of reaching the project file.
std::string G(double value) { return Version5Real(value); }

// Reads values of one file, checking what it reads against the format's bounds.
class TNodeReader {
public:
  // Keeps a reference, so the file must outlive the reader. Each read moves the file on, which
  // makes the order of the calls in the Convert functions the layout of the record.
  explicit TNodeReader(TBdatFile& file) : File(file) {}

  double Real() { return File.ReadReal(); }
  int Int() { return File.ReadInt16(); }
  std::string Str() { return Version5Text(File.ReadString()); }
  std::vector<double> Reals(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(Real());
    return values;
  }
  std::vector<int> Ints(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(Int());
    return values;
  }
  void Skip(int reals) {
    for (int i = 0; i < reals; ++i) Real();
  }
  // A count read from the file, within 0..limit.
  int Count(const std::string& what, int limit) {
    // The check comes before any caller uses the count to size a list or run a loop.
    const int count = Int();
    if (count < 0 || count > limit) Invalid(what, count);
    return count;
  }
  // An index 1..count given as a real (a table choice stored as a number).
  int Choice(const std::string& what, double value, int first, int last) {
    // Rounds to the nearest whole number, halves away from zero: 2.4 gives 2 and 2.5 gives 3. The
    // test is written as a negated "within" so that an undefined value, for which both comparisons
    // are false, is refused as well.
    const double rounded = std::round(value);
    if (!(rounded >= first && rounded <= last)) Invalid(what, value);
    return static_cast<int>(rounded);
  }
  [[noreturn]] void Invalid(const std::string& what, double value) const {
    throw Exception("Invalid " + what + " " + FloatToStrG(value) + " " + Version5Where(File));
  }
  // The value when it is not negative (a length, a slope, a roughness).
  double NonNegative(const std::string& what, double value) const {
    if (value < 0) Invalid(what, value);
    return value;
  }

  TBdatFile& File;
};

// The flattest side the conversion takes, horizontal per vertical: a slope nearer 0 is a damaged
// value, not a bank.
constexpr double MaxSideZ = 10000;

// 1/slope with one decimal, "0" for a slope of 0.
std::string SideZ(const TNodeReader& in, double slope) {
  // A slope of 0.5 gives "2.0"; 0.00005 would give 20000 and is refused. The negated test also
  // stops negative and undefined slopes, and the 0 taken out first keeps the division defined.
  if (slope == 0) return "0";
  if (!(slope > 0 && 1 / slope <= MaxSideZ)) in.Invalid("side slope", slope);
  return FloatToStrF(1 / slope, 1);
}

// Hundredths, halves away from zero; used for the outlet inverts of reaches and culverts.
double RoundTo2(double x) { return std::round(x * 100) / 100; }

// ---- Subcatchments ----

// The values each method (1 to 8) writes, by index; none may be negative.
const std::vector<int> TcValuesUsed[] = {{0},          {0, 1},          {0, 1, 2, 3, 4},    {0, 1, 2, 3},
                                         {4, 5, 6, 7, 9}, {0, 6, 7, 9}, {0, 1, 6, 7, 9}, {0, 1, 2, 3, 6, 7, 9}};

// Writes one [TC] section. The method must be 1 to 8, since it indexes two tables before the
// switch is reached; ConvertSubcat checks it or passes 1 or 2 itself. The meaning of the slots in
// s depends on the method.
void WriteTcSegment(TNodeReader& in, int method, const std::string& desc, const std::array<double, 10>& s,
                    TStringList& lines) {
  // Runs before the first line is added, and looks only at the slots this method writes: what
  // stands in the others is ignored.
  for (int index : TcValuesUsed[method - 1]) in.NonNegative("Tc segment value", s[static_cast<std::size_t>(index)]);
  lines.push_back("[TC]");
  lines.push_back(std::string("Method=") + TcMethods[method - 1]);
  if (!desc.empty()) lines.push_back("Desc=" + desc);
  switch (method) {
    case 1: lines.push_back("Tc=" + G(s[0] * 60)); break;
    case 2:
      lines.push_back("Length=" + G(s[0]));
      lines.push_back("Slope=" + G(s[1]));
      break;
    case 3:
      // A 0 means no surface was chosen and writes no key. A value such as 0.3 is above 0 but
      // rounds to 0, so it is refused, not skipped.
      if (s[0] > 0) lines.push_back(std::string("Surface=") + SheetSurfaces[in.Choice("sheet surface", s[0], 1, 10) - 1]);
      if (s[1] > 0) lines.push_back("n=" + G(s[1]));
      lines.push_back("Length=" + G(s[2]));
      lines.push_back("P2=" + G(s[3] / 12));
      lines.push_back("Slope=" + G(s[4]));
      break;
    case 4:
      if (s[0] > 0) lines.push_back(std::string("Surface=") + ShallowSurfaces[in.Choice("shallow surface", s[0], 1, 8) - 1]);
      if (s[1] > 0) lines.push_back("Kv=" + FloatToStrF(s[1], 1));
      lines.push_back("Length=" + G(s[2]));
      lines.push_back("Slope=" + G(s[3]));
      break;
    case 5:
      lines.push_back("Area=" + G(s[4]));
      lines.push_back("Perim=" + G(s[5]));
      break;
    case 6: lines.push_back("Diam=" + G(s[0] / 12)); break;
    case 7:
      lines.push_back("Width=" + G(s[0]));
      lines.push_back("Depth=" + G(s[1]));
      break;
    case 8:
      if (s[0] > 0) lines.push_back("Width=" + G(s[0]));
      lines.push_back("Depth=" + G(s[1]));
      // One sloped side is enough to write both, as the key holds a pair: slopes 0.5 and 0 give
      // "SideZ=2.0 0".
      if (s[2] > 0 || s[3] > 0) lines.push_back("SideZ=" + SideZ(in, s[2]) + " " + SideZ(in, s[3]));
      break;
    default: break;
  }
  // Methods 5 to 8 differ only in how they describe the cross-section; slope, n and length stand
  // in the same slots for all four.
  if (method >= 5) {
    lines.push_back("Slope=" + G(s[6]));
    lines.push_back("n=" + G(s[7]));
    lines.push_back("Length=" + G(s[9]));
  }
}

// Reads the record in its stored order, then writes the [AREA] sections and after them the [TC]
// sections. Versions 2 and 3 hold whole-number shares, version 4 adds real areas with a code and
// descriptions, and versions 6 and 7 add a table of Tc segments in place of the single lag or
// direct Tc.
void ConvertSubcat(TNodeReader& in, int version, TStringList& lines) {
  if (version != 2 && version != 3 && version != 4 && version != 6 && version != 7)
    throw Exception("Invalid subcat version " + IntToStr(version));
  const double total0 = in.Real();
  double lagLength = 0, lagSlope = 0, tc = 0, tcFlag = 0, c = 0;
  // Stays 0 for versions 2 and 3, which makes their areas percentages of a total in acres.
  int areaCode = 0;
  std::vector<double> areas;
  std::vector<int> cns;
  std::vector<std::string> descs;
  if (version <= 4) {
    lagLength = in.Real();
    lagSlope = in.Real();
    tc = in.Real();
  }
  if (version <= 3) {
    const int slots = version == 2 ? 4 : SubAreaSlots;
    for (int share : in.Ints(slots)) areas.push_back(share);
    cns = in.Ints(slots);
    // Read and dropped, because the values after it can only be reached by passing it.
    in.Real();
    tcFlag = in.Real();
    if (version == 3) c = in.Real();
  } else {
    // An even code means the areas are percentages of the total, an odd one that they are areas
    // themselves. Codes below 2 are in acres; from 2 on the values are taken without scaling.
    areaCode = in.Int();
    areas = in.Reals(SubAreaSlots);
    cns = in.Ints(SubAreaSlots);
    for (int i = 0; i < SubAreaSlots; ++i) descs.push_back(in.Str());
    in.Real();
    if (version == 4) tcFlag = in.Real();
    c = in.Real();
    if (version >= 6) in.Skip(1 + 6 + 4);
  }
  // Versions 2 and 3 store no descriptions; the padding with empty texts lets the loops below
  // index all three lists alike.
  descs.resize(areas.size());
  double total = total0;
  // Must come before the change to square feet: with code 0, a total of 20 acres and a share of 25
  // give 5 acres, then 217800 square feet. Scaling the total first would apply the factor twice.
  for (double& area : areas)
    if (areaCode % 2 == 0) area = area * total / 100;
  if (areaCode < 2) {
    for (double& area : areas) area *= SquareFeetPerAcre;
    total *= SquareFeetPerAcre;
    lines.push_back("LargeAreas=True");
  }
  // Becomes the number of the last slot holding anything, so only empty slots at the end are
  // dropped. With slots 1 and 3 filled it is 3, and the empty slot 2 is written with zeros,
  // keeping the order of the slots.
  int used = 0;
  for (int i = 0; i < static_cast<int>(areas.size()); ++i)
    if (cns[i] > 0 || areas[i] > 0 || !descs[i].empty()) used = i + 1;
  for (int i = 0; i < used; ++i) {
    if (cns[i] < 0 || cns[i] > 100) in.Invalid("curve number", cns[i]);
    in.NonNegative("area", areas[i]);
    lines.push_back("[AREA]");
    lines.push_back("Area=" + G(areas[i]));
    lines.push_back("CN=" + IntToStr(cns[i]));
    // The record has a single C for the whole subcatchment, so each of its areas gets the same
    // one.
    if (c > 0) lines.push_back("C=" + G(c));
    if (!descs[i].empty()) lines.push_back("Desc=" + descs[i]);
  }
  // Without any filled slot the C would have no area to stand on, so the whole total becomes one.
  if (used == 0 && c > 0) {
    lines.push_back("[AREA]");
    lines.push_back("Area=" + G(total));
    lines.push_back("C=" + G(c));
  }
  // These versions have at most one Tc, and none when the flag is not positive. A positive tc is
  // written as a direct entry; otherwise the lag method is used, with the slope turned from
  // percent into a ratio, 2 into 0.02.
  if (version <= 4) {
    if (tcFlag > 0) {
      const std::array<double, 10> direct{tc, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      const std::array<double, 10> lag{lagLength, lagSlope / 100, 0, 0, 0, 0, 0, 0, 0, 0};
      WriteTcSegment(in, tc > 0 ? 1 : 2, {}, tc > 0 ? direct : lag, lines);
    }
    return;
  }
  // The table is stored by columns: all descriptions, all methods, then ten reals for each slot.
  // Everything has to be read before the first segment can be written.
  std::vector<std::string> segmentDescs;
  for (int i = 0; i < TcSlots; ++i) segmentDescs.push_back(in.Str());
  const std::vector<int> methods = in.Ints(TcSlots);
  std::vector<std::array<double, 10>> values(TcSlots);
  for (auto& segment : values)
    for (double& value : segment) value = in.Real();
  // Again the last slot in use, but here a gap is an error: methods 1, 0, 5 give three segments,
  // and the 0 in the second is refused below because a [TC] section needs a method.
  int segments = 0;
  for (int i = 0; i < TcSlots; ++i)
    if (methods[i] > 0) segments = i + 1;
  for (int i = 0; i < segments; ++i) {
    if (methods[i] < 1 || methods[i] > 8) in.Invalid("Tc method", methods[i]);
    WriteTcSegment(in, methods[i], segmentDescs[i], values[i], lines);
  }
}

// ---- Reaches ----

void ConvertReach(TNodeReader& in, int version, TStringList& lines) {
  // All reading is done before the first key is written, including the stage rows, which a pipe or
  // a channel with a depth does not write. Fields that a lower version lacks get defaults that
  // write no key.
  if (version < 2 || version > 5) throw Exception("Invalid reach version " + IntToStr(version));
  const std::vector<double> v = in.Reals(10);
  const double diameter = v[0], bottom = v[1], depth = v[2], left = v[3], right = v[4], n = v[5],
               length = v[6], slope = v[7], flood = v[8], baseFlow = v[9];
  const int rows = in.Count("stage row count", MaxStageRows);
  // Version 2 stores no barrel count. The value derived from the diameter is 1 or 0, and neither
  // writes a DischMult.
  const int barrels = version >= 3 ? in.Int() : (diameter > 0 ? 1 : 0);
  const int stageKind = version >= 4 ? in.Int() : 0;
  const int subIntervals = version == 5 ? in.Int() : 1;
  const std::vector<double> elevations = in.Reals(rows);
  const std::vector<double> areas = in.Reals(rows);
  // Discharges when stageKind is 0, perimeters otherwise; the key is chosen where the rows are
  // written.
  const std::vector<double> third = in.Reals(rows);
  if (barrels > 1) lines.push_back("DischMult=" + IntToStr(barrels));
  if (diameter > 0) lines.push_back("Diam=" + G(diameter / 12));
  if (bottom > 0) lines.push_back("BotWidth=" + G(bottom));
  if (depth > 0) lines.push_back("Depth=" + G(depth));
  if (left > 0 || right > 0) lines.push_back("SideZ=" + SideZ(in, left) + " " + SideZ(in, right));
  if (length > 0) lines.push_back("Length=" + G(length));
  if (n > 0) lines.push_back("n=" + G(n));
  if (baseFlow != 0) lines.push_back("BaseFlow=" + G(baseFlow));
  if (subIntervals > 1) lines.push_back("SubIntervals=" + IntToStr(subIntervals));
  // The first stage row gives the bottom of the reach. Without rows the inlet is put at 0, and the
  // outlet follows from there.
  const double inlet = rows > 0 ? elevations[0] : 0;
  lines.push_back("InletInvert=" + G(inlet));
  // The outlet stays at least 0.01 below the inlet. From 100, a length of 200 at slope 0.005 gives
  // 99; a length of 10 at 0.0001 gives 99.999, which rounds to 100, so 99.99 is written.
  lines.push_back("OutletInvert=" + G(std::min(RoundTo2(inlet - length * slope), inlet - 0.01)));
  if (flood > 0) lines.push_back("FloodDepth=" + G(flood - inlet));
  // The dimensions already describe the section, so the stage table is left out; its first
  // elevation has still served as the inlet.
  if (diameter > 0 || depth > 0) return;
  for (int i = 0; i < rows; ++i) {
    lines.push_back("[STAGE]");
    // Stored elevations become depths above the inlet: 101.5 over an inlet of 100 gives 1.5, and
    // the first row gives 0.
    lines.push_back("Depth=" + G(elevations[i] - inlet));
    lines.push_back("Area=" + G(areas[i]));
    lines.push_back((stageKind == 0 ? "Disch=" : "Perim=") + G(third[i]));
  }
}

// ---- Ponds ----

struct TDevice5 {
  // One of the Dev constants, 1 to 7. The 0 lasts only until the type is read, and must not reach
  // WriteDevice, which indexes a table with Type less 1.
  int Type = 0;
  double Invert = 0;
  int Routing = 0;  // -1 secondary, 0 primary, n device n
  double Mult = 1;
  // What a slot means depends on Type: slot 0 is an angle for a V-notch, a length for a weir and a
  // diameter for an orifice or culvert.
  std::array<double, 10> P{};
  // Parallel lists of equal length, filled only for a special device.
  std::vector<double> StageElevations, StageFlows;
  std::string Name;
};

// The outflow (0 primary, -1 secondary) a device's flow finally reaches.
int FinalOutflow(TNodeReader& in, const std::vector<TDevice5>& devices, int index) {
  // A chain without a loop visits each device once at most, so it ends within this many steps.
  // Device 1 routed to 2 and 2 back to 1 uses them up and is reported. The routings must have been
  // checked against the device count, as they serve as indexes.
  for (std::size_t hops = 0; hops <= devices.size(); ++hops) {
    const int routing = devices[index].Routing;
    if (routing <= 0) return routing;
    index = routing - 1;
  }
  in.Invalid("device routing loop at device", index + 1);
}

// An orifice's or culvert's opening: a diameter (inches) makes it round, and a width or height
// stored beside it is not part of it (a round opening reads no other dimension).
void WriteOpening(const std::array<double, 10>& p, TStringList& lines) {
  if (p[0] > 0) {
    lines.push_back("Diam=" + G(p[0] / 12));
    return;
  }
  if (p[1] > 0) lines.push_back("Width=" + G(p[1]));
  if (p[2] > 0) lines.push_back("Height=" + G(p[2]));
}

// Writes one [DEVICE] section: first the keys shared by all types, then those of the type, taken
// from P. Zero values of optional keys are left out.
void WriteDevice(TNodeReader& in, const TDevice5& d, TStringList& lines) {
  lines.push_back("[DEVICE]");
  if (d.Routing < 0)
    lines.push_back("Routing=Secondary");
  else if (d.Routing == 0)
    lines.push_back("Routing=Primary");
  else
    lines.push_back("Routing=Device " + IntToStr(d.Routing));
  lines.push_back("Invert=" + G(d.Invert));
  if (d.Mult != 1) lines.push_back("DischMult=" + G(d.Mult));
  lines.push_back(std::string("Type=") + DeviceTypes[d.Type - 1]);
  for (std::size_t i = 0; i < d.StageElevations.size(); ++i)
    lines.push_back("Stage=" + G(d.StageElevations[i]) + " " + G(d.StageFlows[i]));
  const auto& p = d.P;
  switch (d.Type) {
    case DevVNotch: {
      lines.push_back("Angle=" + G(p[0]));
      if (p[1] > 0) {
        lines.push_back("c=" + G(p[1]));
      } else if (p[0] > 0 && p[0] < 180) {  // the default coefficient needs a real notch
        // An angle of 90 degrees gives 1 / tan(45°) / 25 + 2.46 = 2.50. The value grows as the
        // notch narrows.
        const double c = 1 / std::tan(p[0] / 2 * std::numbers::pi / 180) / 25 + 2.46;
        // A notch too narrow to pass water gives a coefficient no project holds.
        if (!(c <= MaxFileValue)) in.Invalid("V-notch weir angle", p[0]);
        lines.push_back("c=" + FloatToStrF(c, 2));
      }
      lines.push_back("Length=" + G(p[3]));
      break;
    }
    case DevRect:
      lines.push_back("Length=" + G(p[0]));
      lines.push_back("Height=" + G(p[1]));
      lines.push_back("Contractions=" + IntToStr(in.Choice("weir contractions", p[2], 0, 2)));
      break;
    case DevBroad: {
      // The heads are fixed by the format; P[1] to P[8] hold the coefficient for each, and a row
      // without a positive one is skipped.
      const char* heads[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "4.0", "5.0"};
      lines.push_back("Length=" + G(p[0]));
      for (int i = 0; i < 8; ++i)
        if (p[i + 1] > 0) lines.push_back(std::string("Stage=") + heads[i] + " " + G(p[i + 1]));
      break;
    }
    case DevOrifice:
      WriteOpening(p, lines);
      if (p[3] > 0) lines.push_back("C=" + G(p[3]));
      lines.push_back(std::string("Plane=") + (in.Choice("orifice plane", p[4], 0, 1) == 0 ? "Vert" : "Horiz"));
      lines.push_back(std::string("WeirFlow=") + (in.Choice("weir flow flag", p[5], 0, 1) == 0 ? "False" : "True"));
      break;
    case DevCulvert:
      WriteOpening(p, lines);
      if (p[3] > 0) lines.push_back("n=" + G(p[3]));
      if (p[4] > 0) lines.push_back("Length=" + G(p[4]));
      // Same rule as for a reach, with length in P[4] and slope in P[5]: an invert of 50, length
      // 40 and slope 0.01 give 49.6. Without a length the outlet is set 0.01 below the invert.
      lines.push_back("OutletInvert=" + G(std::min(RoundTo2(d.Invert - p[4] * p[5]), d.Invert - 0.01)));
      if (p[6] > 0) lines.push_back("Ke=" + G(p[6]));
      if (p[7] > 0) lines.push_back("CC=" + G(p[7]));
      break;
    case DevSpecialType:
      if (!d.Name.empty()) lines.push_back("Desc=" + d.Name);
      lines.push_back("Extrapolate=True");
      break;
    case DevExfilt:
      if (p[0] > 0) lines.push_back("Flow=" + G(p[0]));
      if (p[1] > 0) lines.push_back("Velocity=" + G(p[1] / 60));
      lines.push_back(std::string("AreaType=") + (in.Choice("exfiltration area type", p[2], 0, 1) == 0 ? "Surface" : "Wetted"));
      break;
    default: break;
  }
}

std::string TailwaterText(double value) {
  // A positive value is an elevation written as it is; a negative one is written by its size and
  // marked as a difference, so -1.5 becomes "1.5 diff" and 0 becomes "0 diff".
  return value > 0 ? G(value) : G(std::fabs(value)) + " diff";
}

// Reads the whole record first, then settles multipliers and tailwater, and writes the pond's
// keys, the stage rows and finally the devices. Versions 6 and up keep a special device among the
// numbered ones; lower versions store its table apart.
void ConvertPond(TNodeReader& in, int version, TStringList& lines) {
  if (version < 2 || version > 8) throw Exception("Invalid pond version " + IntToStr(version));
  const bool modern = version >= 6;
  const int rows = in.Count("stage row count", MaxStageRows);
  const int deviceCount = in.Count("device count", MaxDevices);
  int specialRows = 0, unusedT = 0, unusedU = 0;
  if (!modern) {
    specialRows = in.Count("special row count", MaxStageRows);
    unusedT = in.Count("tailwater row count", MaxUnusedValues);
  } else {
    unusedT = in.Count("tailwater row count", MaxUnusedValues);
    unusedU = in.Count("tailwater row count", MaxUnusedValues);
  }
  const double startElev = in.Real();
  const double floodElev = in.Real();
  const std::vector<double> elevations = in.Reals(rows);
  std::vector<double> storages = in.Reals(rows);
  // Defaults for versions that do not store these; each is the value for which no key is written.
  double baseFlow = 0, openSpace = 1, storeMult = 1;
  int largeAreas = 0, stageKind = 0, subIntervals = 1, autoBase = 0;
  if (version >= 3) {
    baseFlow = in.Real();
    largeAreas = in.Int();
    stageKind = in.Int();
  }
  if (version == 5 || modern) subIntervals = in.Int();
  if (modern) autoBase = in.Int();
  if (version >= 7) {
    openSpace = in.Real();
    storeMult = in.Real();
  }
  std::vector<TDevice5> devices(static_cast<std::size_t>(deviceCount));
  // The devices are stored by columns: all types, then all inverts, and so on. These loops cannot
  // be merged without reading the values in the wrong order.
  for (TDevice5& d : devices) {
    d.Type = in.Int();
    if (d.Type < 1 || d.Type > 7) in.Invalid("device type", d.Type);
  }
  for (TDevice5& d : devices) d.Invert = in.Real();
  if (modern) {
    for (TDevice5& d : devices) {
      // With three devices, 0 is the primary outflow, 1 to 3 name a device, 4 to 8 are refused
      // because no such device exists, and anything above 8 is the secondary outflow.
      const int routing = in.Int();
      if (routing < 0 || (routing > deviceCount && routing <= 8)) in.Invalid("device routing", routing);
      d.Routing = routing > 8 ? -1 : routing;
    }
    for (TDevice5& d : devices) d.Mult = in.Real();
    for (TDevice5& d : devices) {
      // Read for every device to stay in step with the record, but only the count of a special
      // device says how many rows follow.
      const int count = in.Count("device stage row count", MaxStageRows);
      if (d.Type == DevSpecialType) specialRows = count;
    }
  }
  for (TDevice5& d : devices)
    for (double& value : d.P) value = in.Real();
  if (specialRows > 0) {
    TDevice5 special;
    special.Type = DevSpecialType;
    special.Name = in.Str();
    // In versions 6 and up the invert was already read with those of the other devices.
    if (!modern) special.Invert = in.Real();
    special.StageElevations = in.Reals(specialRows);
    special.StageFlows = in.Reals(specialRows);
    if (modern) {
      for (TDevice5& d : devices)
        if (d.Type == DevSpecialType) {
          // The record holds one table, so it goes to the first special device only.
          d.Name = special.Name;
          d.StageElevations = special.StageElevations;
          d.StageFlows = special.StageFlows;
          break;
        }
    } else {
      // Here the special device is not part of the stored count, so adding it must not exceed the
      // eight a pond may have. It is added after the P values are read, as the record has none for
      // it, and at the end, leaving the numbers of the others unchanged.
      if (deviceCount >= MaxDevices) in.Invalid("device count", deviceCount + 1);
      devices.push_back(special);
    }
  }
  // Values with no counterpart among the written keys.
  in.Skip(2 + unusedT + unusedU);
  if (version == 7)
    for (TDevice5& d : devices)
      if (d.Type == DevExfilt && d.P[1] == 0) d.Mult *= storeMult;

  // Tailwater of the culverts, carried to the outflow each finally reaches.
  double primaryTW = 0, secondaryTW = 0;
  for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
    // Slot 9 of a culvert is its tailwater, with 0 for none. When several culverts reach the same
    // outflow, the last one with a value decides.
    if (devices[i].Type != DevCulvert || devices[i].P[9] == 0) continue;
    (FinalOutflow(in, devices, i) < 0 ? secondaryTW : primaryTW) = devices[i].P[9];
  }
  if (primaryTW != 0 || secondaryTW != 0) {
    // The primary line is written even if only the secondary has a value, because the two lines
    // share one key and only their order tells them apart.
    lines.push_back("TailWater=" + TailwaterText(primaryTW));
    if (secondaryTW != 0) lines.push_back("TailWater=" + TailwaterText(secondaryTW));
  }
  if (stageKind == 3) lines.push_back("Shape=Conic");
  if (largeAreas) lines.push_back("LargeAreas=True");
  if (storeMult != 1) lines.push_back("StoreMult=" + G(storeMult));
  if (rows > 0) {
    // A 0 counts as not given, and an elevation equal to the first row, or to the last one for
    // flooding, is left out. The test for rows above is needed for front() and back().
    if (startElev != 0 && startElev != elevations.front()) lines.push_back("StartElev=" + G(startElev));
    if (floodElev != 0 && floodElev != elevations.back()) lines.push_back("FloodElev=" + G(floodElev));
  }
  if (autoBase)
    lines.push_back("AutoBase=True");
  else if (baseFlow != 0)
    lines.push_back("BaseFlow=" + G(baseFlow));
  if (subIntervals > 1) lines.push_back("SubIntervals=" + IntToStr(subIntervals));
  // Indexed by stageKind. Kinds 2 and 3 both hold areas and differ by the Shape key written
  // earlier; for a kind outside 0 to 3 only the elevations are written.
  const char* storageKeys[] = {"CumStore=", "IncStore=", "Area=", "Area="};
  const double unit = largeAreas ? SquareFeetPerAcre : 1;  // acre-feet and acres when large
  for (int i = 0; i < rows; ++i) {
    lines.push_back("[STAGE]");
    lines.push_back("Elev=" + G(elevations[i]));
    if (stageKind >= 0 && stageKind <= 3) lines.push_back(storageKeys[stageKind] + G(storages[i] * unit));
    // One value is stored for the pond, so it is repeated in each stage row.
    if (openSpace != 1) lines.push_back("OpenSpace=" + G(openSpace));
  }
  // Keeps the stored order, on which the numbers in "Routing=Device n" rely.
  for (const TDevice5& d : devices) WriteDevice(in, d, lines);
}

// ---- Links ----

// The file's base name: a path written on another machine never reaches another folder.
std::string SafeBaseName(const std::string& name) {
  // The colon is included for drive prefixes: "C:flow" gives "flow", just as "C:\data\flow" does.
  const std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The flow comes from one source, tried in this order: a table in the record, a node of another
// project, the Ohio rural hydrograph, a plain file. The first that applies decides, and with none
// no source is written.
void ConvertLink(TNodeReader& in, int version, TStringList& lines) {
  if (version < 1 || version > 4) throw Exception("Invalid link version " + IntToStr(version));
  const std::string fileName = SafeBaseName(in.Str());
  const int sourceType = in.Int();
  const int sourceNumber = in.Int();
  const int outflowChoice = in.Int();
  const int flows = in.Count("flow count", MaxLinkFlows);
  const double t0 = in.Real();
  const double dt = in.Real();
  double mult = in.Real();
  // In version 1 a multiplier of 0 stands for none given. This has to come before the change to
  // percent.
  if (version == 1 && mult == 0) mult = 1;
  // Versions 1 and 2 store a factor, later ones a percentage. From here on mult is a percentage:
  // 1.5 becomes 150 and is written as DischMult=1.5, while 100 writes nothing.
  if (version <= 2) mult *= 100;
  double limit = 0;
  int limitFlag = 0;
  if (version >= 3) {
    limit = in.Real();
    limitFlag = in.Int();
  }
  const double timeMult = version == 4 ? in.Real() : 100;
  const std::vector<double> values = in.Reals(flows);
  if (flows > 0) {
    // The times are scaled by 3600, so a stored 0.5 is written as 1800.
    lines.push_back("t0=" + G(t0 * 3600));
    lines.push_back("dt=" + G(dt * 3600));
    for (double flow : values) lines.push_back("Flow=" + G(flow));
  } else if (sourceType > 0) {
    if (sourceType > Version5NodeTypes) in.Invalid("source node type", sourceType);
    // File name "Site", type 3 and number 3 give "File=Site~Pond 3P". The type was checked just
    // above, as it indexes TypeNames.
    lines.push_back("File=" + MakeImportProjectName(fileName) + "~" + TypeNames[sourceType - 1] + " " +
                    Version5NodeNumber(sourceType, sourceNumber));
    if (outflowChoice == 1) lines.push_back("FileHydro=Secondary Outflow");
  } else if (LowerCase(fileName).find("ohhydro") != std::string::npos) {
    lines.push_back("File=" + GetRainfallFolder() + "Ohio rural hydrograph");
    lines.push_back(fileName.find('1') != std::string::npos ? "FileHydro=Standard curve"
                                                             : "FileHydro=Extended curve");
    // Raises the percentage for this hydrograph, so a plain 100 becomes 10000 and is written below
    // as DischMult=100.
    mult *= 100;
  } else if (!fileName.empty()) {
    lines.push_back("File=" + MakeImportProjectName(ChangeFileExt(fileName, "")));
  }
  // The flag decides what the limit means. When set, even a limit of 0 is written as a cap;
  // otherwise a 0 means no threshold.
  if (limitFlag > 0)
    lines.push_back("FlowLimit=" + G(limit));
  else if (limit != 0)
    lines.push_back("Threshold=" + G(limit));
  if (mult != 100) lines.push_back("DischMult=" + G(mult / 100));
  if (timeMult != 100) lines.push_back("TimeMult=" + G(timeMult / 100));
}

}  // namespace

std::string Version5TypeName(int type) {
  if (type < 1 || type > Version5NodeTypes) throw Exception("Invalid node type " + IntToStr(type));
  return TypeNames[type - 1];
}

std::string Version5NodeNumber(int type, int number) {
  if (type < 1 || type > Version5NodeTypes) throw Exception("Invalid node type " + IntToStr(type));
  // The type is checked before it indexes the letters: type 3 and number 12 give "12P".
  return IntToStr(number) + TypeLetters[type - 1];
}

void ConvertVersion5Node(TBdatFile& file, int type, int dataVersion, TStringList& lines) {
  // On an error, lines may already hold some keys of this node, so the caller has to discard them.
  TNodeReader in(file);
  try {
    switch (type) {
      case 1: ConvertSubcat(in, dataVersion, lines); break;
      case 2: ConvertReach(in, dataVersion, lines); break;
      case 3: ConvertPond(in, dataVersion, lines); break;
      case 4: ConvertLink(in, dataVersion, lines); break;
      default: in.Invalid("node type", type);
    }
  } catch (const Exception& error) {
    // Errors raised through the reader's Invalid already name the file and pass unchanged; those
    // from Version5Real or a version check do not, and get the place added here.
    if (error.Message.find(file.FileName()) != std::string::npos) throw;
    throw Exception(error.Message + " " + Version5Where(file));
  }
}

std::string Version5Text(const std::string& text) {
  std::string clean = text;
  // Without the cast, bytes above 127 would be negative where char is signed and would be blanked
  // too, losing accented letters. Trimming comes last so that blanks made from NULs at the ends go
  // as well.
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return Trim(clean);
}

std::string Version5Real(double value) {
  // An infinite or undefined value would be written as a word no project reader takes.
  if (!(std::fabs(value) <= MaxFileValue)) throw Exception("Invalid value " + FloatToStrG(value));
  // Reached only by values within plus or minus MaxFileValue; the negated test above also catches
  // an undefined one.
  return FloatToStrG(value);
}

std::string Version5Position(double value) {
  // Not held to MaxFileValue, unlike Version5Real.
  if (!std::isfinite(value)) throw Exception("Invalid position " + FloatToStrG(value));
  return FloatToStrG(value);
}

std::string Version5Where(const TBdatFile& file) {
  // Gives the record the file has reached at the time of the call, so a value refused only when it
  // is written is reported with the last record read.
  return "in record " + IntToStr(file.CurrentRecord()) + " of " + file.FileName();
}
