// Tests of time-of-concentration segments: travel times against TR-55 and the published formulas,
// the validation messages, the file keys and copying.
#include "runoff/Tc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CommaLocale.h"
#include "RaisedText.h"
#include "project/EditorServices.h"
#include "project/Lookup.h"
#include "project/Project.h"
#include "runoff/Subcat.h"

namespace {

const std::string DataFolder = std::string(PLUVEXIS_DATA) + "/";
constexpr double Hour = 3600;

class TFakeTcSource : public TTcSource {
public:
  double TotalArea() const override { return Area; }
  double WeightedCN() const override { return CN; }
  double EventP2() const override { return P2; }
  double Area = 0;
  double CN = 0;
  double P2 = 0;
};

template <class T>
std::unique_ptr<T> Make(TProject& project) {
  return std::make_unique<T>(&project, nullptr);
}

double LookupValue(const std::string& file, const std::string& name) {
  TLookupRecords records;
  LoadLookupFile(DataFolder + file, TUnitsSystem::English, records);
  return LookupRecordValue(name, records, 0);
}

std::string TravelTimeError(TTc0& segment) {
  return RaisedMessage([&] { segment.TravelTime(); });
}

// A segment written, read into a fresh segment of its method and written again.
TStringList RoundTrip(TProject& project, const TTc0& segment) {
  TStringList lines;
  segment.WriteToList(lines);
  std::unique_ptr<TTc0> copy = CreateTcSegment(&project, nullptr, static_cast<int>(segment.Method));
  TStringList reading = lines;
  copy->ReadFromList(reading);
  EXPECT_TRUE(reading.empty());
  TStringList again;
  copy->WriteToList(again);
  EXPECT_EQ(again, lines);
  return lines;
}

}  // namespace

// TR-55 (1986) Example 3-1: sheet 0.30 h + shallow concentrated 0.24 h + channel 0.99 h = 1.53 h.
// TR-55 rounds each time to 0.01 h, hence the tolerance.
TEST(Tc, TR55Example3_1) {
  TProject project;
  auto sheet = Make<TTcSheet>(project);
  sheet->Length = 100;
  sheet->n = LookupValue(SFRCLookupFile, "Grass, dense grasses");
  sheet->P2 = 3.6 / 12;
  sheet->Slope = 0.01;
  auto shallow = Make<TTcShallow>(project);
  shallow->Length = 1400;
  shallow->Kv = LookupValue(KvLookupFile, "Unpaved");
  shallow->Slope = 0.01;
  auto channel = Make<TTcChannel>(project);
  channel->Length = 7300;
  channel->Mannings.N = 0.05;
  channel->Area = 27;
  channel->Perim = 28.2;
  channel->Slope = 0.005;

  EXPECT_EQ(sheet->n, 0.24);
  EXPECT_EQ(shallow->Kv, 16.1345);
  const double sheetTime = sheet->TravelTime() / Hour;
  const double shallowTime = shallow->TravelTime() / Hour;
  const double channelTime = channel->TravelTime() / Hour;
  EXPECT_NEAR(sheetTime, 0.30, 0.005);
  EXPECT_NEAR(shallowTime, 0.24, 0.005);
  EXPECT_NEAR(channelTime, 0.99, 0.005);
  EXPECT_NEAR(sheetTime + shallowTime + channelTime, 1.53, 0.005);
  // TR-55 gives a channel velocity of 2.0 ft/s and so a capacity of about 55 cfs.
  EXPECT_NEAR(channel->Capacity / channel->FlowArea, 2.0, 0.05);
  EXPECT_DOUBLE_EQ(channel->HydraulicRadius, 27 / 28.2);
}

// The shipped Kerby and Kirpich tables carry the published coefficients (Kerby's retardance N of
// pasture 0.40; Kirpich's factor 2 for grass and 0.2 for concrete channels).
TEST(Tc, KerbyAndKirpichLookupsGiveThePublishedCoefficients) {
  EXPECT_EQ(LookupValue("Kerby.txt", "Pasture, average grass"), 0.40);
  EXPECT_EQ(LookupValue("Kerby.txt", "Pavement"), 0.02);
  EXPECT_EQ(LookupValue("Kirpich.txt", "General overland flow and natural grass channels"), 2.0);
  EXPECT_EQ(LookupValue("Kirpich.txt", "Concrete channels"), 0.2);
}

TEST(Tc, TravelTimesFollowTheirFormulas) {
  TProject project;
  TFakeTcSource source;
  source.Area = 43560 * 10;
  source.CN = 75;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TTc0>()> make;
    double expected;  // seconds
  };
  const Case cases[] = {
      {"direct entry by velocity",
       [&] { auto s = Make<TTcDirect>(project); s->Length = 600; s->V = 2; s->Tc = 999; return s; },
       300},
      {"direct entry by time",
       [&] { auto s = Make<TTcDirect>(project); s->Length = 600; s->Tc = 999; return s; }, 999},
      {"sheet flow",
       [&] {
         auto s = Make<TTcSheet>(project);
         s->n = 0.15; s->Length = 100; s->P2 = 0.25; s->Slope = 0.02;
         return s;
       },
       0.007 * std::pow(15.0, 0.8) / (std::sqrt(3.0) * std::pow(0.02, 0.4)) * Hour},
      {"Kerby",
       [&] { auto s = Make<TTcKerby>(project); s->Length = 500; s->N = 0.4; s->Slope = 0.01; return s; },
       std::pow(0.67 * 0.4 * 500 / 0.1, 0.467) * 60},
      {"Kirpich",
       [&] { auto s = Make<TTcKirpich>(project); s->Length = 3000; s->k = 1; s->Slope = 0.04; return s; },
       0.0078 * std::pow(3000 / 0.2, 0.77) * 60},
      {"lake",
       [&] { auto s = Make<TTcLake>(project); s->Length = 1000; s->Depth = 8; return s; },
       1000 / std::sqrt(32.2 * 8)},
      {"lag with a slope",
       [&] {
         auto s = Make<TTcLag>(project); s->Source = &source; s->Length = 2000; s->Slope = 0.04;
         return s;
       },
       std::pow(2000, 0.8) * std::pow(1000 / 75.0 - 10 + 1, 0.7) / (1900 * std::sqrt(4.0)) / 0.6 * Hour},
      {"lag from contours",
       [&] {
         auto s = Make<TTcLag>(project); s->Source = &source; s->Length = 2000;
         s->Clength = 8712; s->Cinterval = 2;  // 8712 x 2 / 435600 = 0.04
         return s;
       },
       std::pow(2000, 0.8) * std::pow(1000 / 75.0 - 10 + 1, 0.7) / (1900 * std::sqrt(4.0)) / 0.6 * Hour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TTc0> segment = c.make();
    EXPECT_NEAR(segment->TravelTime(), c.expected, 1e-9 * c.expected);
  }
}

TEST(Tc, ChannelShapesUseTheirFullSections) {
  TProject project;
  const double slope = 0.01, n = 0.013;
  auto velocity = [&](double area, double perimeter) {
    return 1.486 / n * std::pow(area / perimeter, 2.0 / 3) * std::sqrt(slope);
  };

  auto pipe = Make<TTcPipe>(project);
  pipe->Length = 400;
  pipe->Slope = slope;
  pipe->Mannings.N = n;
  pipe->Shape.Diam = 2;
  pipe->Shape.Shape = TPipeShapeType::Round;
  const double pipeArea = M_PI, pipePerimeter = 2 * M_PI;
  EXPECT_NEAR(pipe->TravelTime(), 400 / velocity(pipeArea, pipePerimeter), 1e-6);
  EXPECT_NEAR(pipe->Capacity, velocity(pipeArea, pipePerimeter) * pipeArea, 1e-6);
  EXPECT_NEAR(pipe->HydraulicRadius, 0.5, 1e-9);

  auto trap = Make<TTcTrap>(project);
  trap->Length = 400;
  trap->Slope = slope;
  trap->Mannings.N = n;
  trap->Width = 4;
  trap->Depth = 2;
  trap->SideZ1 = 2;
  trap->SideZ2 = 3;
  trap->HydraulicRadius = -1;  // left as it was
  const double trapArea = 4 * 2 + (2 + 3) * 4 / 2.0;
  const double trapPerimeter = 4 + 2 * std::sqrt(5.0) + 2 * std::sqrt(10.0);
  EXPECT_NEAR(trap->TravelTime(), 400 / velocity(trapArea, trapPerimeter), 1e-6);
  EXPECT_DOUBLE_EQ(trap->FlowArea, trapArea);
  EXPECT_NEAR(trap->WettedPerimeter, trapPerimeter, 1e-9);
  EXPECT_EQ(trap->HydraulicRadius, -1);

  auto parabola = Make<TTcParab>(project);
  parabola->Length = 400;
  parabola->Slope = slope;
  parabola->Mannings.N = n;
  parabola->Width = 6;
  parabola->Depth = 1;
  parabola->TravelTime();
  EXPECT_NEAR(parabola->FlowArea, 2.0 / 3 * 6 * 1, 1e-9);  // two thirds of the enclosing box
  EXPECT_EQ(parabola->HydraulicRadius, 0);
}

TEST(Tc, MetricProjectsUseMetricConstants) {
  TProject project;
  project.InitCalcUnits(TUnitsSystem::Metric);
  auto kirpich = Make<TTcKirpich>(project);
  kirpich->Length = 1000;  // metres
  kirpich->k = 1;
  kirpich->Slope = 0.01;
  EXPECT_NEAR(kirpich->TravelTime(), 0.0195 * std::pow(1000 / 0.1, 0.77) * 60, 1e-9);

  // Sheet flow works in feet and inches whatever the units: 30.48 m and 76.2 mm are 100 ft and
  // 3 in.
  auto sheet = Make<TTcSheet>(project);
  sheet->n = 0.15;
  sheet->Length = 30.48;
  sheet->P2 = 0.0762;
  sheet->Slope = 0.02;
  EXPECT_NEAR(sheet->TravelTime(),
              0.007 * std::pow(15.0, 0.8) / (std::sqrt(3.0) * std::pow(0.02, 0.4)) * Hour, 1e-6);

  auto lake = Make<TTcLake>(project);
  lake->Length = 100;
  lake->Depth = 2;
  EXPECT_DOUBLE_EQ(lake->TravelTime(), 100 / std::sqrt(9.81 * 2));
}

TEST(Tc, MissingDataRaisesTheMethodsMessage) {
  TProject project;
  TFakeTcSource noArea, noCN;
  noCN.Area = 1000;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TTc0>()> make;
    const char* message;
  };
  const Case cases[] = {
      {"lag contours without area",
       [&] { auto s = Make<TTcLag>(project); s->Source = &noArea; s->Clength = 10; s->Cinterval = 2; return s; },
       "Area required to calculate average slope"},
      {"lag without slope", [&] { return Make<TTcLag>(project); }, "Slope required for Lag method"},
      {"lag without CN",
       [&] { auto s = Make<TTcLag>(project); s->Source = &noCN; s->Slope = 0.01; return s; },
       "CN required"},
      {"sheet without P2",
       [&] { auto s = Make<TTcSheet>(project); s->Slope = 0.01; return s; },
       "P2 and Slope required for Sheet Flow"},
      {"sheet without roughness",
       [&] { auto s = Make<TTcSheet>(project); s->Slope = 0.01; s->P2 = 3.5 / 12; s->Length = 100; return s; },
       "Manning's n required for Sheet Flow"},
      {"shallow without Kv",
       [&] { auto s = Make<TTcShallow>(project); s->Slope = 0.01; return s; },
       "Slope and Kv required for Shallow Concentrated flow"},
      {"Kerby without slope",
       [&] { auto s = Make<TTcKerby>(project); s->N = 0.4; return s; },
       "Slope and coefficient required for Kerby method"},
      {"Kirpich without k",
       [&] { auto s = Make<TTcKirpich>(project); s->Slope = 0.01; return s; },
       "Slope and coefficient required for Kirpich method"},
      {"lake without depth", [&] { return Make<TTcLake>(project); }, "Depth required for Lake flow"},
      {"channel without area",
       [&] { auto s = Make<TTcChannel>(project); s->Mannings.N = 0.05; s->Perim = 3; s->Slope = 0.01; return s; },
       "Missing Channel flow data"},
      {"channel without n",
       [&] { auto s = Make<TTcChannel>(project); s->Area = 3; s->Perim = 3; s->Slope = 0.01; return s; },
       "Mannings flow data missing"},
      {"pipe without shape",
       [&] { auto s = Make<TTcPipe>(project); s->Mannings.N = 0.013; s->Slope = 0.01; return s; },
       "Missing Pipe flow data"},
      {"parabolic without slope",
       [&] { auto s = Make<TTcParab>(project); s->Mannings.N = 0.03; s->Width = 3; s->Depth = 1; s->Slope = -0.01; return s; },
       "Missing Parabolic flow data"},
      {"trapezoid without depth",
       [&] { auto s = Make<TTcTrap>(project); s->Mannings.N = 0.03; s->Width = 3; s->Slope = 0.01; return s; },
       "Missing Trapezoidal data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TTc0> segment = c.make();
    EXPECT_EQ(TravelTimeError(*segment), c.message);
  }
}

TEST(Tc, SheetFlowP2ComesFromTheEventThenTheSegmentThenTheProject) {
  TProject project;
  project.P2 = 0.3;
  TFakeTcSource source;
  auto sheet = Make<TTcSheet>(project);
  sheet->Source = &source;
  EXPECT_EQ(sheet->GetP2(), 0.3);
  sheet->P2 = 0.25;
  EXPECT_EQ(sheet->GetP2(), 0.25);
  source.P2 = 0.2;
  EXPECT_EQ(sheet->GetP2(), 0.2);
}

TEST(Tc, KeysRoundTripForEveryMethod) {
  TCommaLocale comma;
  TProject project;
  for (int method = 0; method < TcMethodCount; ++method) {
    SCOPED_TRACE(method);
    std::unique_ptr<TTc0> segment = CreateTcSegment(&project, nullptr, method);
    EXPECT_EQ(static_cast<int>(segment->Method), method);
    segment->Desc = "Segment, first";
    segment->Length = 123.5;
    segment->Slope = 0.015;
    for (const TTcKey& key : segment->OwnKeys()) {
      if (key.Number) *key.Number = 0.75;  // within every key's range
      if (key.Text) *key.Text = "text";
      if (key.Flag) *key.Flag = true;
    }
    if (auto* pipe = dynamic_cast<TTcPipe*>(segment.get())) {
      pipe->Shape.Diam = 1.5;
      pipe->Shape.Shape = TPipeShapeType::Round;
    }
    // Contours would replace the slope.
    if (auto* lag = dynamic_cast<TTcLag*>(segment.get())) lag->Cinterval = 0;
    if (auto* trap = dynamic_cast<TTcTrap*>(segment.get())) trap->SideZ1 = 2;
    const TStringList lines = RoundTrip(project, *segment);
    EXPECT_EQ(lines[0], "Desc=Segment, first");
    EXPECT_EQ(lines[1], "Length=123.5");
    EXPECT_EQ(lines[2], "Slope=0.015");
  }
}

TEST(Tc, ReadingKeepsEachMethodsOwnKeys) {
  TProject project;
  TTcDirect direct(&project, nullptr);
  TStringList lines{"Tc=600", "V=0", "Length=50"};
  direct.ReadFromList(lines);
  EXPECT_EQ(direct.Tc, 600);  // its own Tc=, not the legacy key
  EXPECT_TRUE(lines.empty());

  TTcShallow shallow(&project, nullptr);
  lines = {"tc=600", "kv=16.1345", "surface=Unpaved"};
  shallow.ReadFromList(lines);
  EXPECT_TRUE(lines.empty());  // the legacy Tc= is dropped
  EXPECT_EQ(shallow.Kv, 16.1345);
  EXPECT_EQ(shallow.Surface, "Unpaved");

  TTcLag lag(&project, nullptr);
  lines = {"Slope=0.05", "Clength=1000", "Cinterval=2"};
  lag.ReadFromList(lines);
  EXPECT_EQ(lag.Slope, 0);  // derived from the contours at each calculation

  TTcTrap trap(&project, nullptr);
  lines = {"SideZ=2"};
  trap.ReadFromList(lines);
  EXPECT_EQ(trap.SideZ1, 2);
  EXPECT_EQ(trap.SideZ2, 2);
  trap.SideZ2 = 3;
  TStringList written;
  trap.WriteToList(written);
  EXPECT_EQ(written, TStringList{"SideZ=2 3"});

  TTcSheet sheet(&project, nullptr);
  written.clear();
  sheet.WriteToList(written);
  EXPECT_TRUE(written.empty());  // nothing is written for zero, empty or off
  lines = {"Length=abc"};
  EXPECT_THROW(sheet.ReadFromList(lines), Exception);
  lines = {"AutoLength=maybe"};
  EXPECT_THROW(sheet.ReadFromList(lines), Exception);
}

TEST(Tc, FileValuesAreConvertedFromTheReadingUnits) {
  TProject project;
  project.InitCalcUnits(TUnitsSystem::Metric);
  project.ReadingUnits = TUnitsSystem::English;
  TTcChannel channel(&project, nullptr);
  TStringList lines{"Length=100", "Area=10", "n=0.05", "Slope=0.01"};
  channel.ReadFromList(lines);
  EXPECT_NEAR(channel.Length, 30.48, 1e-9);
  EXPECT_NEAR(channel.Area, 10 * 0.3048 * 0.3048, 1e-9);
  EXPECT_EQ(channel.Mannings.N, 0.05);
  EXPECT_EQ(channel.Slope, 0.01);
  EXPECT_NEAR(channel.LengthInFeet(), 100, 1e-9);
}

TEST(Tc, AssignCopiesThroughTheOwnersSetters) {
  TProject project;
  auto* subcat = static_cast<TSubcat*>(project.CreateNode(ntSubcat));
  auto target = CreateTcSegment(subcat, static_cast<int>(TTcMethod::Trap));
  TTcTrap source(&project, nullptr);
  source.Desc = "Swale";
  source.Length = 250;
  source.Mannings = {0.035, "Grass swale"};
  source.Width = 2;
  source.SideZ1 = 3;
  source.SideZ2 = 4;
  project.ClearModified();
  subcat->Modified = false;
  target->Assign(source, false);
  EXPECT_FALSE(project.Modified);
  auto& trap = static_cast<TTcTrap&>(*target);
  EXPECT_EQ(trap.Desc, "Swale");
  EXPECT_EQ(trap.Mannings, source.Mannings);
  EXPECT_EQ(trap.SideZ2, 4);
  source.Depth = 1;
  target->Assign(source, true);
  EXPECT_TRUE(project.Modified);
  EXPECT_EQ(trap.Depth, 1);

  TTcPipe pipe(&project, nullptr);
  pipe.Shape.Diam = 3;
  TTcPipe pipeCopy(&project, subcat);
  pipeCopy.Assign(pipe, true);
  EXPECT_EQ(pipeCopy.Shape, pipe.Shape);

  TTcSheet sheet(&project, nullptr);
  try {
    target->Assign(sheet, true);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Internal error: Tc type mismatch");
    EXPECT_EQ(e.HelpContext, 9900);
  }
}

TEST(Tc, FactoryRefusesUnknownMethods) {
  TProject project;
  for (int method : {-1, TcMethodCount}) {
    try {
      CreateTcSegment(&project, nullptr, method);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Invalid Tc method #" + std::to_string(method));
    }
  }
}

TEST(Tc, LagNeedsCurveNumbersAndEditNeedsAnEditor) {
  TProject project;
  TTcLag lag(&project, nullptr);
  EXPECT_TRUE(lag.IsAllowed());
  project.RunoffMethod = TRunoffMethod::Rational;
  EXPECT_FALSE(lag.IsAllowed());
  EXPECT_TRUE(TTcSheet(&project, nullptr).IsAllowed());

  EXPECT_FALSE(lag.Edit());
  struct TFakeEditors : TEditorServices {
    bool EditTcSegment(TTc0& segment) override {
      Edited = &segment;
      return true;
    }
    TTc0* Edited = nullptr;
  } editors;
  {
    TEditorServicesScope installed(&editors);
    EXPECT_TRUE(lag.Edit());
  }
  EXPECT_EQ(editors.Edited, &lag);
  EXPECT_FALSE(lag.Edit());
}
