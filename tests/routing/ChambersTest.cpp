// Storage elements: scaling by multiplier, voids and walls; the shapes as elements; keys through
// lines; validation messages; the factory; embedding checks; custom stage tables.
#include "routing/Chambers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DataFolderScope.h"
#include "RoutingTestHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "routing/Pond.h"

namespace {

constexpr double Pi = std::numbers::pi;

constexpr double Tight = 1e-9;  // closed forms: rounding only

class ChambersTest : public ::testing::Test {
protected:
  TProject project;
  TPond pond{&project};

  template <class T>
  std::unique_ptr<T> Make() {
    return std::make_unique<T>(&pond);
  }

  // Writes an element, reads the lines into a new one of its type and writes that again.
  TStringList RoundTrip(const TChamber& element, TStringList* written = nullptr) {
    TStringList lines;
    element.WriteToList(lines);
    if (written) *written = lines;
    std::unique_ptr<TChamber> copy = CreateChamber(element.StorageType, &pond);
    TStringList input = lines;
    input.push_back("[DEVICE]");
    copy->ReadFromList(input);
    EXPECT_EQ(input, TStringList{"[DEVICE]"}) << "every key read, the next section left";
    TStringList again;
    copy->WriteToList(again);
    return again;
  }
};

std::unique_ptr<TChamberPrism> Prism(TPond& pond, double width, double length, double height,
                                     double sideZ = 0) {
  auto prism = std::make_unique<TChamberPrism>(&pond);
  prism->BotWidth = width;
  prism->BotLength = length;
  prism->Height = height;
  prism->SideZ = sideZ;
  return prism;
}

// ---- Scaling ----

TEST_F(ChambersTest, ScaleStageAppliesMultiplierVoidsAndWall) {
  TChamber element(&pond, TChamberType::Prism);
  element.OpenSpace = 0.4;
  element.StoreMult = 2;
  TStorageData r;
  r.OuterVolume = 10;  // raw inner volume
  r.WallVolume = 3;
  r.SurfaceArea = 5;
  element.ScaleStage(r, -1);
  EXPECT_NEAR(r.Storage, 8, Tight);
  EXPECT_NEAR(r.OuterVolume, 20 + 2 * 3, Tight);
  EXPECT_NEAR(r.WallVolume, 6, Tight);
  EXPECT_NEAR(r.SurfaceArea, 10, Tight);

  TStorageData counted;
  counted.OuterVolume = 10;
  element.ScaleStage(counted, 3);  // a count given by the caller wins over StoreMult
  EXPECT_NEAR(counted.Storage, 12, Tight);
}

TEST_F(ChambersTest, ImperviousElementHasNoAreasButItsFullStorage) {
  auto prism = Prism(pond, 10, 20, 5);
  prism->Impervious = true;
  TStorageData r;
  prism->StageAt(r, 2);
  EXPECT_NEAR(r.Storage, 400, Tight);
  EXPECT_EQ(r.SurfaceArea, 0);
  EXPECT_EQ(r.WettedArea, 0);
  EXPECT_EQ(r.HorizontalArea, 0);
}

TEST_F(ChambersTest, BaseElementWithoutGeometryGivesTheEmptyRecord) {
  TChamber element(&pond, TChamberType::Prism);
  TStorageData r;
  r.Storage = 7;
  element.StageAt(r, 10);
  EXPECT_EQ(r.Storage, 0);
  EXPECT_EQ(r.OuterVolume, 0);
  EXPECT_TRUE(r.BelowBottom);
  EXPECT_FALSE(r.AboveTop);
}

// ---- Shapes as elements ----

TEST_F(ChambersTest, PrismAndCylinderElementsAboveTheirInvert) {
  auto prism = Prism(pond, 10, 20, 5);
  prism->SetInvert(100);
  TStorageData r;
  prism->StageAt(r, 102);
  EXPECT_NEAR(r.Storage, 400, Tight);
  EXPECT_NEAR(r.SurfaceArea, 200, Tight);
  EXPECT_EQ(prism->Top(), 105);
  EXPECT_EQ(prism->Bottom(), 100);

  auto cylinder = Make<TChamberCone>();
  cylinder->BotDiam = 4;
  cylinder->Height = 5;
  cylinder->StageAt(r, 3);
  EXPECT_NEAR(r.Storage, 12 * Pi, Tight);
  EXPECT_NEAR(r.SurfaceArea, 4 * Pi, Tight);
  EXPECT_NEAR(r.WettedArea, 16 * Pi, Tight);
}

TEST_F(ChambersTest, WallsAreTheGrownShapeLessTheInnerOne) {
  auto prism = Prism(pond, 10, 20, 5);
  prism->WallThick = 0.5;
  TStorageData r;
  prism->StageAt(r, 2);
  EXPECT_NEAR(r.WallVolume, 11 * 21 * 2 - 400, Tight);
  EXPECT_NEAR(r.OuterVolume, 11 * 21 * 2, Tight);
  EXPECT_NEAR(r.Storage, 400, Tight);

  // A flat pipe of diameter 2 with a 0.1 wall, half full: the outer pipe (2.2) is half full too.
  auto pipe = Make<TChamberPipe>();
  pipe->Shape.Shape = TPipeShapeType::Round;
  pipe->Shape.Diam = 2;
  pipe->Length = 10;
  pipe->WallThick = 0.1;
  pipe->SetInvert(50);
  pipe->StageAt(r, 51);
  EXPECT_NEAR(r.Storage, 10 * Pi / 2, 1e-9);
  EXPECT_NEAR(r.WallVolume, 10 * Pi * (1.21 - 1) / 2, 1e-9);
  EXPECT_NEAR(pipe->Bottom(), 49.9, Tight);
  EXPECT_NEAR(pipe->Top(), 52.1, Tight);

  auto arch = Make<TChamberArch>();
  arch->Width = 4;
  arch->Height = 3;
  arch->Length = 10;
  arch->WallThick = 0.2;
  EXPECT_NEAR(arch->Top(), 3.2, Tight);
  arch->StageAt(r, 5);
  EXPECT_NEAR(r.WallVolume, 10 * 2.0 / 3 * (4.4 * 3.2 - 4 * 3), 1e-9);
}

TEST_F(ChambersTest, StoneBedHoldingAChamber) {
  // A 10 x 20 x 2 stone bed with 40 % voids holds a 8 x 10 x 2 chamber: 0.4 of the bed's volume.
  auto bed = Prism(pond, 10, 20, 2);
  bed->OpenSpace = 0.4;
  auto chamber = Prism(pond, 8, 10, 2);
  chamber->Imbed = 0;
  TStorageData host, inner;
  bed->StageAt(host, 2);
  chamber->StageAt(inner, 2);
  TEmbeddedStage stage(host);
  stage.AddEmbedded(inner);
  stage.Combine();
  const double bedStorage = 0.4 * 400;
  EXPECT_NEAR(stage.Own.Storage, 0.6 * bedStorage + 160, Tight);
}

TEST_F(ChambersTest, ProfileExtentsOfTheShapes) {
  auto prism = Prism(pond, 10, 20, 2, 0.5);
  prism->StoreMult = 4;
  prism->SetInvert(100);
  TProfileExtents e;
  prism->GetProfileExtents(e);
  EXPECT_NEAR(e[0], 2 * (2 * 0.5 * 2 + 20), Tight);
  EXPECT_NEAR(e[1], 2 * (2 * 0.5 * 2 + 10), Tight);
  EXPECT_EQ(e[3], 100);
  EXPECT_EQ(e[4], 102);
  EXPECT_EQ(e[2], 2);
  EXPECT_EQ(e[6], e[0]);

  auto pipe = Make<TChamberPipe>();
  pipe->Shape.Shape = TPipeShapeType::Round;
  pipe->Shape.Diam = 2;
  pipe->Length = 100;
  pipe->Slope = 0.01;
  pipe->StoreMult = 3;
  pipe->GetProfileExtents(e);
  EXPECT_EQ(e[0], 100);
  EXPECT_EQ(e[1], 6);
  EXPECT_NEAR(e[4], 3, Tight);  // 1 rise along the length plus the diameter
}

// ---- Keys ----

TEST_F(ChambersTest, KeysRoundTripForEveryShape) {
  auto prism = Prism(pond, 10, 20, 2, 0.5);
  prism->Desc = "Stone";
  prism->SetInvert(100);
  prism->OpenSpace = 0.4;
  prism->StoreMult = 2;
  prism->WallThick = 0.25;
  prism->Impervious = true;
  prism->IntSteps = 50;
  prism->RowCount = 3;
  prism->RowSpace = 1.5;
  prism->WettedEnds = 2;
  TStringList written;
  EXPECT_EQ(RoundTrip(*prism, &written), written);
  EXPECT_EQ(written, (TStringList{"Desc=Stone", "Invert=100", "StoreMult=2", "OpenSpace=0.4",
                                  "WallThick=0.25", "Impervious=True", "WettedEnds=2", "IntSteps=50",
                                  "RowCount=3", "RowSpace=1.5", "Height=2", "BotWidth=10",
                                  "BotLength=20", "SideZ=0.5"}));

  auto cone = Make<TChamberCone>();
  cone->Height = 3;
  cone->BotDiam = 4;
  EXPECT_EQ(RoundTrip(*cone, &written), written);
  EXPECT_EQ(written, (TStringList{"Height=3", "BotDiam=4"}));

  auto pipe = Make<TChamberPipe>();
  pipe->Shape.Shape = TPipeShapeType::Round;
  pipe->Shape.Diam = 2;
  pipe->Length = 100;
  pipe->Slope = 0.01;
  EXPECT_EQ(RoundTrip(*pipe, &written), written);
  EXPECT_EQ(written, (TStringList{"Diam=2", "Length=100", "Slope=0.01"}));

  auto arch = Make<TChamberArch>();
  arch->Width = 4;
  arch->Height = 3;
  arch->Length = 10;
  EXPECT_EQ(RoundTrip(*arch, &written), written);
  EXPECT_EQ(written, (TStringList{"Width=4", "Height=3", "Length=10"}));
}

TEST_F(ChambersTest, EmbeddedElementWritesImbedOnlyAndReadsBackPervious) {
  auto chamber = Prism(pond, 8, 10, 2);
  chamber->Imbed = 0;
  chamber->Impervious = true;
  TStringList lines;
  chamber->WriteToList(lines);
  EXPECT_EQ(lines, (TStringList{"Imbed=0", "Height=2", "BotWidth=8", "BotLength=10"}));
  auto read = Make<TChamberPrism>();
  read->ReadFromList(lines);
  EXPECT_EQ(read->Imbed, 0);
  EXPECT_FALSE(read->Impervious);
}

TEST_F(ChambersTest, LengthsCrossTheFileInTheFilesUnits) {
  project.CalcSystem = TUnitsSystem::English;
  project.FileUnits = TUnitsSystem::Metric;
  project.ReadingUnits = TUnitsSystem::Metric;
  auto prism = Make<TChamberPrism>();
  TStringList lines{"Height=0.6096", "BotWidth=3.048", "SideZ=3", "WallThick=0.3048"};
  prism->ReadFromList(lines);
  EXPECT_NEAR(prism->Height, 2, 1e-12);
  EXPECT_NEAR(prism->BotWidth, 10, 1e-12);
  EXPECT_EQ(prism->SideZ, 3) << "a slope has no unit";
  EXPECT_NEAR(prism->WallThick, 1, 1e-12);
}

// ---- Validation ----

TEST_F(ChambersTest, ValidationMessages) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TChamber>(TPond&)> make;
    const char* message;
  };
  auto prism = [](double w, double l, double h, double z) {
    return [=](TPond& p) -> std::unique_ptr<TChamber> { return Prism(p, w, l, h, z); };
  };
  auto withBase = [](std::function<void(TChamber&)> change) {
    return [=](TPond& p) -> std::unique_ptr<TChamber> {
      auto element = Prism(p, 10, 20, 2);
      change(*element);
      return element;
    };
  };
  auto cone = [](double d, double h, double z) {
    return [=](TPond& p) -> std::unique_ptr<TChamber> {
      auto c = std::make_unique<TChamberCone>(&p);
      c->BotDiam = d;
      c->Height = h;
      c->SideZ = z;
      return c;
    };
  };
  auto pipe = [](TPipeShapeType shape, double diam, double length, double slope) {
    return [=](TPond& p) -> std::unique_ptr<TChamber> {
      auto c = std::make_unique<TChamberPipe>(&p);
      c->Shape.Shape = shape;
      c->Shape.Diam = diam;
      c->Length = length;
      c->Slope = slope;
      return c;
    };
  };
  auto arch = [](double w, double h, double l) {
    return [=](TPond& p) -> std::unique_ptr<TChamber> {
      auto c = std::make_unique<TChamberArch>(&p);
      c->Width = w;
      c->Height = h;
      c->Length = l;
      return c;
    };
  };
  const Case cases[] = {
      {"valid prism", prism(10, 20, 2, 0), "(no error)"},
      {"prism height", prism(10, 20, 0, 0), "Height must be >0"},
      {"prism width", prism(-1, 20, 2, 0), "Bottom Width can't be <0"},
      {"prism length", prism(10, -1, 2, 0), "Bottom Length can't be <0"},
      {"prism side", prism(10, 20, 2, -1), "Side-Z can't be <0"},
      {"prism without bottom or sides", prism(10, 0, 2, 0), "Bottom area and/or Side-Z must be >0"},
      {"inverted pyramid is fine", prism(0, 0, 2, 1), "(no error)"},
      {"voids above 100 %", withBase([](TChamber& c) { c.OpenSpace = 1.0001; }),
       "Voids must be between 0 and 100%"},
      {"negative wall", withBase([](TChamber& c) { c.WallThick = -0.1; }), "Wall thickness can't be <0"},
      {"negative multiplier", withBase([](TChamber& c) { c.StoreMult = -1; }),
       "Storage multiplier can't be <0"},
      {"9 integration steps", withBase([](TChamber& c) { c.IntSteps = 9; }),
       "Integration steps must be >=10"},
      {"10 integration steps", withBase([](TChamber& c) { c.IntSteps = 10; }), "(no error)"},
      // Every stage of a sloped pipe loops over the steps: a count from a file is bounded.
      {"too many integration steps", withBase([](TChamber& c) { c.IntSteps = 100001; }),
       "Integration steps must be <=100000"},
      {"cone height", cone(4, 0, 0), "Height must be >0"},
      {"cone diameter", cone(-4, 3, 0), "Bottom Diameter can't be <0"},
      {"cone side", cone(4, 3, -1), "Side-Z can't be <0"},
      {"cone of nothing", cone(0, 3, 0), "Bottom Diameter and/or Side-Z required"},
      {"pipe without shape", pipe(TPipeShapeType::None, 2, 10, 0), "Undefined pipe shape"},
      {"pipe of no size", pipe(TPipeShapeType::Round, 0, 10, 0), "Shape must be >0"},
      {"pipe length", pipe(TPipeShapeType::Round, 2, 0, 0), "Length must be >0"},
      {"pipe slope", pipe(TPipeShapeType::Round, 2, 10, -0.01), "Slope cannot be <0"},
      {"arch width", arch(0, 3, 10), "Width must be >0"},
      {"arch height", arch(4, 0, 10), "Height must be >0"},
      {"arch length", arch(4, 3, 0), "Length must be >0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TChamber> element = c.make(pond);
    EXPECT_EQ(MessageOf([&] { element->Validate(); }), c.message);
    EXPECT_EQ(element->Validated, std::string(c.message) == "(no error)");
  }
}

// ---- Factory, assignment, embedding ----

TEST_F(ChambersTest, FactoryMakesEveryTypeAndRefusesOthers) {
  for (int type = 0; type < ChamberTypeCount; ++type) {
    SCOPED_TRACE(type);
    std::unique_ptr<TChamber> element = CreateChamber(static_cast<TChamberType>(type), &pond);
    EXPECT_EQ(element->StorageType, static_cast<TChamberType>(type));
    EXPECT_EQ(element->GetDescription(), ChamberTypeToLongStr(element->StorageType));
  }
  EXPECT_EQ(MessageOf([&] { CreateChamber(static_cast<TChamberType>(6), &pond); }),
            "Internal error: Invalid chamber type #6");
}

TEST_F(ChambersTest, AssignCopiesTheSameTypeOnly) {
  auto source = Prism(pond, 10, 20, 2, 0.5);
  source->OpenSpace = 0.4;
  source->Imbed = 1;
  source->Impervious = true;
  auto target = Make<TChamberPrism>();
  pond.Calculated = true;
  target->Assign(*source, true);
  EXPECT_FALSE(pond.Calculated);
  TStringList a, b;
  source->WriteToList(a);
  target->WriteToList(b);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(target->Impervious);

  pond.Calculated = true;
  target->Assign(*source, true);
  EXPECT_TRUE(pond.Calculated) << "equal values signal nothing";

  auto cone = Make<TChamberCone>();
  EXPECT_EQ(MessageOf([&] { cone->Assign(*source, true); }),
            "Internal error: Storage chamber type mismatch");
  EXPECT_EQ(cone->OpenSpace, 1) << "nothing is copied";
}

// Embedding is one level deep: a volume embedded in itself, in a missing volume or in a volume
// that is itself embedded would lose its storage without a word.
TEST_F(ChambersTest, EmbeddingTheRunCannotHonourIsReported) {
  auto outer = Prism(pond, 10, 20, 2);
  auto element = Prism(pond, 10, 20, 2);
  auto third = Prism(pond, 10, 20, 2);
  element->Desc = "Chamber row";
  const std::vector<const TChamber*> elements{outer.get(), element.get(), third.get()};
  const struct {
    const char* name;
    int32_t outerImbed;
    int32_t imbed;
    const char* message;
  } cases[] = {
      {"not embedded", -1, -1, "(no error)"},
      {"in the first volume", -1, 0, "(no error)"},
      {"in a later volume", -1, 2, "(no error)"},
      {"in itself", -1, 1, "Storage volume #2 (Chamber row) is embedded in itself"},
      {"in a missing volume", -1, 4,
       "Storage volume #2 (Chamber row) is embedded in volume #5, which does not exist"},
      {"in an embedded volume", 2, 0,
       "Storage volume #2 (Chamber row) is embedded in volume #1, which is itself embedded"},
  };
  for (const auto& c : cases) {
    outer->Imbed = c.outerImbed;
    element->Imbed = c.imbed;
    EXPECT_EQ(MessageOf([&] { ValidateEmbedding(elements, 1); }), c.message) << c.name;
  }
  element->Imbed = 1;
  const std::vector<const TChamber*> withGap{outer.get(), nullptr, element.get()};
  EXPECT_EQ(MessageOf([&] { ValidateEmbedding(withGap, 2); }),
            "Storage volume #3 (Chamber row) is embedded in volume #2, which does not exist")
      << "an empty row holds nothing to embed in";
}

// A prefab element whose definition file is missing still loads and saves its keys; it stores
// nothing and its validation names the file.
TEST_F(ChambersTest, PrefabWithoutItsDefinitionKeepsItsKeys) {
  std::unique_ptr<TChamber> prefab = CreateChamber(TChamberType::Prefab, &pond);
  TStringList lines{"Desc=Chamber Field A", "Imbed=0", "Length=120", "Model=Chamber 36",
                    "", "[DEVICE]"};
  prefab->ReadFromList(lines);
  EXPECT_EQ(lines, (TStringList{"", "[DEVICE]"})) << "blank lines are the pond's to drop";
  TStringList written;
  EXPECT_EQ(RoundTrip(*prefab, &written), written);
  EXPECT_EQ(written, (TStringList{"Desc=Chamber Field A", "Imbed=0", "Length=120", "Model=Chamber 36"}));
  TStorageData r;
  EXPECT_EQ(MessageOf([&] { prefab->StageAt(r, 1); }), "(no error)");
  EXPECT_EQ(r.Storage, 0);
  EXPECT_TRUE(r.BelowBottom);
  EXPECT_EQ(MessageOf([&] { prefab->Validate(); }), "Unable to open chamber file: Chamber 36");
}

TEST_F(ChambersTest, EditWithoutAnEditorDeclines) {
  auto prism = Prism(pond, 10, 20, 2);
  EXPECT_FALSE(prism->Edit({}, true));
  TEmbedChoices given;
  bool areaExfiltration = false;
  SetChamberEditor([&](TChamber& element, const TEmbedChoices& choices, bool area) {
    given = choices;
    areaExfiltration = area;
    element.LargeUnits = !element.LargeUnits;  // the dialog's choice comes back on the element
    return true;
  });
  prism->LargeUnits = true;
  const TEmbedChoices choices{{"Nothing", true}, {"Volume 2", false}};
  EXPECT_TRUE(prism->Edit(choices, true));
  EXPECT_EQ(given, choices) << "each choice keeps its flag";
  EXPECT_TRUE(areaExfiltration);
  EXPECT_FALSE(prism->LargeUnits);
  SetChamberEditor(nullptr);
}

TEST_F(ChambersTest, TheChamberFieldWizardGoesThroughItsSeam) {
  TScriptedMessageDialog messages;
  TMessageDialogHookScope scope(messages);
  TChamberPrefab chambers(&pond);
  TChamberPrism field(&pond);
  TWizardProjectValues values;
  EXPECT_THROW(RunChamberFieldWizard(chambers, false, field, values), Exception);
  EXPECT_TRUE(messages.Requests.empty());

  SetChamberFieldWizard([](TChamberPrefab& c, bool area, TChamberPrism& f, TWizardProjectValues& v) {
    c.RowCount = 3;
    f.Height = area ? 4 : 5;
    v.ShowCosts = true;
    return true;
  });
  EXPECT_TRUE(RunChamberFieldWizard(chambers, true, field, values));
  EXPECT_TRUE(values.ShowCosts);
  EXPECT_EQ(chambers.RowCount, 3);
  EXPECT_EQ(field.Height, 4);
  SetChamberFieldWizard(nullptr);
}

TEST_F(ChambersTest, DescriptionsInTheReportUnits) {
  TShippedDataScope data;
  project.SetReportUnits("English");
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TChamber>(TPond&)> make;
    const char* description;
    const char* details;
  };
  const Case cases[] = {
      {"prism with sloped sides", [](TPond& p) -> std::unique_ptr<TChamber> { return Prism(p, 10, 20, 2, 3); },
       "10.00'W x 20.00'L x 2.00'H Prismatoid  Z=3.00", ""},
      {"pyramid from a point", [](TPond& p) -> std::unique_ptr<TChamber> { return Prism(p, 0, 0, 2, 3); },
       "2.00'H Prismatoid  Z=3.00", ""},
      {"cylinder",
       [](TPond& p) -> std::unique_ptr<TChamber> {
         auto c = std::make_unique<TChamberCone>(&p);
         c->BotDiam = 4;
         c->Height = 3;
         c->Desc = "Manhole";
         return c;
       },
       "4.00'D x 3.00'H Manhole", ""},
      {"arch in chamber inches",
       [](TPond& p) -> std::unique_ptr<TChamber> {
         auto c = std::make_unique<TChamberArch>(&p);
         c->Width = 4;
         c->Height = 3;
         c->Length = 10;
         return c;
       },
       "48.00\"W x 36.00\"H x 10.00'L Parabolic Arch", ""},
      {"sloped pipe",
       [](TPond& p) -> std::unique_ptr<TChamber> {
         auto c = std::make_unique<TChamberPipe>(&p);
         c->Shape.Shape = TPipeShapeType::Round;
         c->Shape.Diam = 2;
         c->Length = 100;
         c->Slope = 0.01;
         return c;
       },
       "24.0\"  Round Pipe Storage", "L= 100.0'  S= 0.0100 '/'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TChamber> element = c.make(pond);
    std::string text;
    element->GetDescription(text);
    EXPECT_EQ(text, c.description);
    element->GetDetails(text);
    EXPECT_EQ(text, c.details);
  }
}

}  // namespace
