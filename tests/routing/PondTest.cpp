// Tests of the pond's data: outflows, setters, element lists and factories, keys and sections,
// pasting, outlet sequences, storage with embedded elements, discharge and the elevation table.
#include "routing/Pond.h"

#include <cmath>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "project/ProjectFile.h"
#include "routing/PipeUtils.h"
#include "routing/PondTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

// Builds small ponds inside a project and checks what the pond derives from them: which outflows
// are in use, the order in which devices are evaluated, storage, elevation tables and the text
// written to a project file. A typical test gets a pond from the fixture, appends storage elements
// and devices, and compares results with figures worked out by hand. Elements are often edited
// through their fields, so the pond has to be told through Changed before derived values are read.
// Later tests send ponds through text, a paste or a merge and compare what arrives.
class PondTest : public PondProjectTest {
protected:
  static TChamberPrism& AddPrism(TPond& pond, double invert, double length, double width,
                                 double height) {
    // The cast is unchecked and holds because the type number passed to AppendStorage is that of a
    // prism.
    auto& prism =
        static_cast<TChamberPrism&>(pond.AppendStorage(static_cast<int>(TChamberType::Prism)));
    prism.SetInvert(invert);
    prism.BotLength = length;
    prism.BotWidth = width;
    prism.Height = height;
    // The dimensions were written straight into the fields, so the pond is notified once, after
    // the last of them.
    pond.Changed(false, true, true);
    return prism;
  }

  // The node section of the pond as the project file writes it.
  static TStringList Keys(const TPond& pond) {
    TStringList lines;
    pond.WriteToList(lines, false);
    return lines;
  }
};

TEST_F(PondTest, OutflowsInUseFollowDevicesAndAutomaticOverflow) {
  TPond* pond = NewPond("1P");
  EXPECT_FALSE(pond->IsDescribed());
  EXPECT_TRUE(pond->HasOutflow(1)) << "an undescribed pond passes its inflow on";
  EXPECT_FALSE(pond->HasOutflow(2));

  // The arguments are the invert, the heads above it, the flows at those heads and the routing. A
  // positive routing names an outflow, here 2; a negative one names another device, counted from
  // one.
  AddRating(*pond, 100, {0, 1}, {0, 1}, 2);
  EXPECT_TRUE(pond->IsCatchBasin());
  EXPECT_FALSE(pond->HasOutflow(1)) << "every device routes elsewhere";
  EXPECT_TRUE(pond->HasOutflow(2));

  // The overflow number is stored even while it has no effect. Once storage is added below,
  // outflow 3 comes into use without a second call to SetOverflow.
  pond->SetOverflow(3);
  EXPECT_FALSE(pond->HasAutoOverflow()) << "a catch basin has no storage to overflow";
  EXPECT_FALSE(pond->HasOutflow(3));
  AddCustomStorage(*pond, {100, 110}, {100, 100});
  EXPECT_TRUE(pond->HasAutoOverflow());
  EXPECT_TRUE(pond->HasOutflow(3));
}

TEST_F(PondTest, StartElevationAtTheLowestInvertMeansNone) {
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 110}, {100, 100});
  // 100 is the bottom of the custom storage, so the setter stores 0, the value that stands for no
  // starting elevation; 101.5 lies above the bottom and is kept as given.
  pond->SetStartElev(100);
  EXPECT_EQ(pond->StartElev, 0);
  pond->SetStartElev(101.5);
  EXPECT_EQ(pond->StartElev, 101.5);
}

TEST_F(PondTest, FactoriesRefuseUnknownTypeNumbers) {
  TPond* pond = NewPond("1P");
  // MessageOf runs the call and returns the text of the error it raises, so the refusal and its
  // wording are checked together.
  EXPECT_EQ(MessageOf([&] { pond->CreateStorage(6); }), "Internal error: Invalid chamber type #6");
  EXPECT_EQ(MessageOf([&] { pond->CreateDevice(17); }), "Invalid outlet device type #17");
  EXPECT_EQ(pond->CreateStorage(0)->StorageType, TChamberType::Prism);
  EXPECT_EQ(pond->StorageCount(), 0) << "an element that is not appended stays the caller's";
}

TEST_F(PondTest, SequencesListFeedersFirstAndCapFedDevices) {
  TPond* pond = NewPond("1P");
  AddRating(*pond, 100, {0, 10}, {0, 10}, -3);    // device 1 into device 3
  AddRating(*pond, 100, {0, 10}, {0, 20}, -3);    // device 2 into device 3
  AddRating(*pond, 100, {0, 10}, {0, 1000}, 1);   // device 3 to the primary outflow
  // The sequences are read directly from the pond below, so they have to be built first.
  pond->BuildOutletSequences();
  const TOutletSequence& primary = pond->OutletSequences[1];
  ASSERT_EQ(primary.size(), 4u);
  // Device indices count from zero while routings count from one, so routing -3 leads to index 2.
  // Both feeders stand ahead of that device because its flow is limited by what they deliver.
  EXPECT_EQ(primary[0].DeviceIndex, 0);
  EXPECT_EQ(primary[1].DeviceIndex, 1);
  EXPECT_EQ(primary[2].DeviceIndex, 2);
  EXPECT_EQ(primary[2].Feeders, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(primary[3].DeviceIndex, -2) << "the outflow's own closing entry";
  EXPECT_EQ(primary[3].Feeders, (std::vector<int32_t>{2}));
  // An outflow that no device routes to still gets its closing entry, with no feeders in it.
  EXPECT_TRUE(pond->OutletSequences[2].size() == 1 && pond->OutletSequences[2][0].Feeders.empty());
  EXPECT_EQ(pond->GetDevice(0)->MinTailwater, 100) << "device 3's inlet";

  // At 105: the feeders give 5 and 10, device 3 alone would pass 500.
  EXPECT_DOUBLE_EQ(pond->OutflowDischarge(1, -1, 105, NoElevation, fmNormal), 15);
  EXPECT_EQ(pond->FedDeviceCount(2), 2);
}

// A device fed by others passes the lesser of its own rating and what they deliver, at every
// level of a run that evaluates the outflow again and again; the lesser of the two is what the
// outflow passes.
TEST_F(PondTest, FedDevicePassesTheLesserOfItsRatingAndItsFeeders) {
  // The expected slope is the smaller of ownFlowAtTen / 10 and the feeders' 3. For 1000 that is
  // min(100, 3) = 3, for 20 it is min(2, 3) = 2, and for 30 both sides give 3.
  struct Case {
    const char* number;
    double ownFlowAtTen;  // device 3's rating at a head of 10
    double perUnitHead;   // the outflow per unit of head
  };
  // The feeders pass 1 and 2 per unit of head, 3 together.
  const std::vector<Case> cases = {
      {"1P", 1000, 3},  // the feeders limit
      {"2P", 20, 2},    // device 3 limits
      {"3P", 30, 3},    // equal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TPond* pond = NewPond(c.number);
    AddRating(*pond, 100, {0, 10}, {0, 10}, -3);
    AddRating(*pond, 100, {0, 10}, {0, 20}, -3);
    AddRating(*pond, 100, {0, 10}, {0, c.ownFlowAtTen}, 1);
    // The heads rise and fall on purpose, so a flow kept from an earlier evaluation would show. In
    // the first case head 9 gives 27 and the following head 3 must give 9 again.
    for (double head : {5.0, 1.0, 9.0, 3.0, 9.5, 0.5}) {
      SCOPED_TRACE(head);
      EXPECT_DOUBLE_EQ(pond->OutflowDischarge(1, -1, 100 + head, NoElevation, fmNormal),
                       c.perUnitHead * head);
      // LastFlow has to hold the limited flow, not the device's own rating: in the first case at
      // head 5 that is 15, although the rating alone would give 500.
      EXPECT_DOUBLE_EQ(pond->GetDevice(2)->LastFlow, c.perUnitHead * head);
    }
    EXPECT_EQ(pond->OutflowDischarge(1, -1, 100, NoElevation, fmNormal), 0);
  }
}

TEST_F(PondTest, TablesOutsideARunRefuseBadRoutingsToo) {
  TPond* pond = NewPond("1P");
  AddRating(*pond, 100, {0, 10}, {0, 10}, 1);
  // The pond has two devices, so routing -9 points at none of them.
  AddRating(*pond, 100, {0, 10}, {0, 10}, -9);
  // The question concerns outflow 1, which device 1 serves correctly, yet the bad routing of
  // device 2 still stops the calculation.
  EXPECT_EQ(MessageOf([&] { pond->LowestFlowElevOfOutflow(1); }),
            "Device 2 (Special & User-Defined) routes into Device 9, which does not exist");
  // With the routing corrected in place, the same call succeeds without any notification. Both
  // devices now lead to outflow 1 and have their inverts at 100, hence the answer.
  pond->GetDevice(1)->Routing = 1;
  EXPECT_EQ(pond->LowestFlowElevOfOutflow(1), 100);
}

TEST_F(PondTest, HeadwaterAtTheStorageBottomEvaluatesNoDevice) {
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 110}, {100, 100});
  pond->AppendDevice(static_cast<int>(TDeviceType::Breach));  // no breach time: raises when evaluated
  // The headwater equals the storage bottom, so zero comes back before the breach device could
  // raise its error.
  EXPECT_EQ(pond->OutflowDischarge(1, -1, 100, NoElevation, fmNormal), 0);
  // Here the water is high enough, but nothing routes to outflow 5, so again the breach is not
  // evaluated.
  EXPECT_EQ(pond->OutflowDischarge(5, -1, 105, NoElevation, fmNormal), 0);
  // MessageOf returns "(no error)" when nothing is raised, so this demands an error. It proves
  // that the breach does raise once evaluated, which gives the two zeros above their meaning.
  EXPECT_NE(MessageOf([&] { pond->OutflowDischarge(1, -1, 105, NoElevation, fmNormal); }),
            "(no error)");
}

TEST_F(PondTest, EmbeddedChamberTakesItsShareOfAStoneBed) {
  TPond* pond = NewPond("1P");
  // The bed is 10 x 10 x 4 = 400 in volume; with 0.4 of it open, it holds 160 on its own.
  TChamberPrism& bed = AddPrism(*pond, 100, 10, 10, 4);
  bed.OpenSpace = 0.4;
  TChamberPrism& chamber = AddPrism(*pond, 100, 5, 5, 4);
  // Imbed is the zero-based index of the enclosing element, here the bed. The chamber's 5 x 5 x 4
  // = 100 is a quarter of the bed's 400.
  chamber.Imbed = 0;
  // OpenSpace and Imbed were set after AddPrism had already notified the pond, so it needs telling
  // again.
  pond->Changed(false, true, true);

  TPondStorage storage;
  pond->StorageAt(true, storage, 104);
  // The chamber displaces a quarter of the bed: 0.75 x 160 of voids plus its own 100.
  EXPECT_NEAR(storage.Storage, 0.75 * 160 + 100, 1e-9);
  EXPECT_NEAR(storage.SurfaceArea, 100, 1e-9) << "the embedded element's areas never count";

  // The multiplier applies to the combined total of 220, voids and chamber alike, which makes 440.
  pond->SetStoreMult(2);
  pond->StorageAt(true, storage, 104);
  EXPECT_NEAR(storage.Storage, 2 * 220, 1e-9);

  // The chamber becomes 30 x 5 x 4 = 600, more than the bed's gross 400. Clearing Validated marks
  // the element for a new check after the direct edit.
  chamber.BotLength = 30;  // now displaces more than the bed holds
  chamber.Validated = false;
  // The first argument decides how an excess is reported: false sets Exceeded in the result, true
  // raises an error.
  pond->StorageAt(false, storage, 104);
  EXPECT_TRUE(storage.Exceeded);
  EXPECT_EQ(MessageOf([&] { pond->StorageAt(true, storage, 104); }),
            "Embedded storage exceeds outer storage!");
}

TEST_F(PondTest, ElevationTableHasRegularStepsAndCriticalPoints) {
  TPond* pond = NewPond("1P");
  AddPrism(*pond, 100, 10, 10, 10);
  AddPrism(*pond, 100, 2, 2, 4.55);  // a top at 104.55 falls between two steps
  pond->BuildElevTable(false, 0);
  EXPECT_NEAR(pond->ElevStep, 0.1, 1e-12);
  // The range 100 to 110 in steps of 0.1 gives 101 regular points, and the top at 104.55 adds one
  // more, so the last index is 101.
  EXPECT_EQ(pond->TableCount(), 102);
  EXPECT_EQ(pond->ExtraPoints, 1);
  EXPECT_EQ(pond->TableElev(0), 100);
  EXPECT_EQ(pond->TableElev(101), 110);

  // Two more steps continue past the top at the same spacing: 102 + 2 = 104 points, ending at 110
  // + 2 x 0.1 = 110.2.
  pond->ExtendElevTable(2);
  EXPECT_EQ(pond->TableCount(), 104);
  EXPECT_NEAR(pond->TableElev(103), 110.2, 1e-9);
}

TEST_F(PondTest, AnAbsurdIntervalCountIsRefusedBeforeTheTableIsBuilt) {
  TPond* pond = NewPond("1P");
  AddPrism(*pond, 100, 10, 10, 10);
  // The count is written directly to the field, so the refusal has to come from BuildElevTable
  // itself.
  pond->ElevIntervals = 2000000000;  // as a damaged file could give it
  try {
    pond->BuildElevTable(false, 0);
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Too many elevation intervals (more than 100000)");
  }
}

TEST_F(PondTest, CatchBasinTableSpansItsDevices) {
  TPond* pond = NewPond("1P");
  AddRating(*pond, 101, {0, 3}, {0, 5});
  AddRating(*pond, 100, {0, 1}, {0, 5});
  // Set before the table is first read, as there is no explicit build here. The ratings reach 101
  // + 3 = 104 and 100 + 1 = 101, so the span is 100 to 104. The level 101 is both an inlet and a
  // rating top but counts once.
  pond->ElevIntervals = 10;
  EXPECT_EQ(pond->TableElev(0), 100);
  EXPECT_EQ(pond->TableElev(pond->TableCount() - 1), 104);
  EXPECT_EQ(pond->TableCount(), 12) << "ten steps of 0.4 and the inlet at 101";
}

TEST_F(PondTest, StorageAndDeviceSectionsDefaultTheirTypes) {
  TPond* pond = NewPond("1P");
  // Neither the storage nor the device section carries a Type line, so both types have to come
  // from the reader's defaults.
  TStringList lines{"StoreMult=2",   "[STORAGE]", "[STAGE]",        "Elev=100",
                    "Area=500",      "[STAGE]",   "Elev=104",       "Area=700",
                    "[DEVICE]",      "Invert=100", "Routing=Primary", "Stage=0 0",
                    "Stage=4 10"};
  pond->ReadFromList(lines);
  ASSERT_EQ(pond->StorageCount(), 1);
  EXPECT_EQ(pond->GetStorage(0)->StorageType, TChamberType::Custom);
  ASSERT_EQ(pond->DeviceCount(), 1);
  EXPECT_EQ(pond->GetDevice(0)->DeviceType, TDeviceType::Special);
  const TStringList written = Keys(*pond);
  // Writing treats the two defaults differently: the device's type is spelled out, while a custom
  // storage element goes without its type and relies on the default when read again.
  EXPECT_EQ(std::count(written.begin(), written.end(), "Type=Special"), 1);
  EXPECT_EQ(std::count(written.begin(), written.end(), "[STORAGE]"), 1);
  EXPECT_EQ(std::find(written.begin(), written.end(), "Type=Custom"), written.end());
}

TEST_F(PondTest, OlderStageSectionsFillOneCustomElement) {
  TPond* pond = NewPond("1P");
  // The stages stand outside any storage section, with a device between them. Both must still land
  // in the same element, which also takes its shape from the pond's own Shape key.
  TStringList lines{"Shape=Conic", "[STAGE]", "Elev=100", "Area=500", "[DEVICE]",
                    "Type=Special", "Stage=100 0", "Stage=104 10", "[STAGE]", "Elev=104",
                    "Area=700"};
  pond->ReadFromList(lines);
  ASSERT_EQ(pond->StorageCount(), 1);
  const auto& custom = static_cast<const TChamberCustom&>(*pond->GetStorage(0));
  EXPECT_EQ(custom.StageCount(), 2);
  EXPECT_EQ(custom.Shape, TPondShape::Conic);
  EXPECT_EQ(pond->DeviceCount(), 1);
}

TEST_F(PondTest, UnknownSectionsAndKeysAreRefused) {
  TPond* pond = NewPond("1P");
  TStringList section{"[Culverts]"};
  // The section name comes back in capitals, whereas an unknown key is quoted as it was written.
  EXPECT_EQ(MessageOf([&] { pond->ReadFromList(section); }), "Unknown section:\r[CULVERTS]");
  // One letter short of StoreMult: a key has to match in full, not merely begin like a known one.
  TStringList key{"StoreMul=2"};
  EXPECT_EQ(MessageOf([&] { pond->ReadFromList(key); }), "Unknown item:\rStoreMul=2");
}

TEST_F(PondTest, PastedElementsMovePastPresentGroupsAndDevices) {
  TPond* target = NewPond("1P");
  for (const char* group : {"A", "B"}) {
    TChamberPrism& prism = AddPrism(*target, 100, 1, 1, 1);
    prism.WizGroup = group;
  }
  // Three devices are already present, so device references in the pasted data must shift by
  // three: -1 becomes -4.
  for (int i = 0; i < 3; ++i) AddRating(*target, 100, {0, 1}, {0, 1});

  TPond* source = NewPond("2P");
  TChamberPrism& field = AddPrism(*source, 100, 1, 1, 1);
  field.WizGroup = "A";
  field.Desc = "Field A";
  TChamberPrism& other = AddPrism(*source, 100, 1, 1, 1);
  other.WizGroup = "A";
  other.Desc = "Field A north";
  AddRating(*source, 100, {0, 1}, {0, 1}, 1);
  AddRating(*source, 100, {0, 1}, {0, 1}, -1);  // into the first pasted device

  source->AddDataTo(target);
  ASSERT_EQ(target->StorageCount(), 4);
  // Groups A and B are taken in the target, so the pasted group A becomes C.
  EXPECT_EQ(target->GetStorage(2)->WizGroup, "C");
  // The letter at the end of the description follows the new group; in "Field A north" the letter
  // is not at the end, so that text stays as it was.
  EXPECT_EQ(target->GetStorage(2)->Desc, "Field C");
  EXPECT_EQ(target->GetStorage(3)->Desc, "Field A north");
  ASSERT_EQ(target->DeviceCount(), 5);
  EXPECT_EQ(target->GetDevice(4)->Routing, -4) << "Device 1 of the pasted text is device 4";
}

TEST_F(PondTest, KeysAndSectionsRoundTripThroughTheProjectFile) {
  TPond* pond = NewPond("1P");
  TChamberPrism& bed = AddPrism(*pond, 100, 20, 10, 3);
  bed.OpenSpace = 0.4;
  TChamberPrism& chamber = AddPrism(*pond, 100.5, 4, 4, 2);
  chamber.Imbed = 0;
  AddCustomStorage(*pond, {103, 104, 106}, {200, 300, 500});
  // This device routes into device 2, which is appended after it, so the file holds a reference to
  // a device that is read later.
  AddRating(*pond, 100, {0, 2, 4}, {0, 1.5, 6}, -2);
  AddRating(*pond, 101, {0, 5}, {0, 50}, 2);
  pond->SetStoreMult(1.25);
  pond->SetStartElev(100.75);
  pond->SetFloodElev(105.5);
  pond->SetAutoBase(true);
  pond->SetAutoStart(true);
  pond->SetOverflow(3);

  const std::string first = ProjectFileBytes(Project);
  EXPECT_NE(first.find("StoreMult=1.25\r\nStartElev=100.75\r\nFloodElev=105.5\r\n"),
            std::string::npos);
  // The first text was written before this object took effect; the later reads and writes run
  // while it is alive, so a decimal comma would show up as a difference.
  TCommaLocale comma;  // reading and writing again must not follow the locale
  TProject copy;
  LoadProjectFromStrings(copy, SplitTextLines(first), lmSkipDuplicates, lsAllSections);
  const std::string second = ProjectFileBytes(copy);
  // Reading adds the program to the project's sources; the nodes come back as they were.
  EXPECT_EQ(second.substr(second.find("[NODE]")), first.substr(first.find("[NODE]")));
  TProject again;
  LoadProjectFromStrings(again, SplitTextLines(second), lmSkipDuplicates, lsAllSections);
  // Here the whole text is compared, not just the nodes: the program's entry among the sources is
  // already in the second text, and another reading must not change it further.
  EXPECT_EQ(ProjectFileBytes(again), second);
  auto* read = static_cast<TPond*>(copy.FindNode("1P"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->StorageCount(), 3);
  // Zero is a real index, that of the bed, so embedding in the first element must survive the
  // trip.
  EXPECT_EQ(read->GetStorage(1)->Imbed, 0);
  EXPECT_EQ(read->DeviceCount(), 2);
  EXPECT_EQ(read->GetDevice(0)->Routing, -2);
  EXPECT_EQ(read->Overflow, 3);
  EXPECT_EQ(read->StartElev, 100.75);
}

// Every conduit shape of a pipe-storage element crosses a project file written in Metric and
// comes back in English calculation units as it was: lengths within rounding to 15 digits.
TEST_F(PondTest, ConduitShapesCrossAMetricProjectFile) {
  const TPipeShape round = Round(2);
  TPipeShape pipeArch = Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7);
  // The corner radius is not among the sizes given above; it is solved from them so that the shape
  // is consistent before it is written.
  pipeArch.Rcor = SolveCornerRadius(pipeArch);
  TPipeShape elliptical = Sized(TPipeShapeType::Elliptical, 4, 3, 2.3, 2.3);
  elliptical.Rcor = SolveCornerRadius(elliptical);
  TPipeShape boxWithFill = Sized(TPipeShapeType::Box, 4, 3, 0, 0);
  boxWithFill.Fill = 0.5;
  const std::vector<TPipeShape> shapes = {round, boxWithFill,
                                          Sized(TPipeShapeType::Arch, 6, 3, 3.5, 0), pipeArch,
                                          elliptical, Sized(TPipeShapeType::Ellipse, 4, 2.5, 0, 0)};
  TPond* pond = NewPond("1P");
  for (const TPipeShape& shape : shapes) {
    auto& pipe =
        static_cast<TChamberPipe&>(pond->AppendStorage(static_cast<int>(TChamberType::Hcyl)));
    pipe.SetInvert(100);
    pipe.Length = 50;
    pipe.Shape = shape;
  }
  pond->Changed(false, true, true);
  // The dimensions above are in English units and stay so in memory; the switch concerns the file,
  // where the 2 ft diameter appears as 2 x 0.3048 = 0.6096.
  Project.SetFileUnits(TUnitsSystem::Metric);

  const std::string text = ProjectFileBytes(Project);
  EXPECT_NE(text.find("\r\nDiam=0.6096\r\n"), std::string::npos) << "2 ft written in meters";
  TProject copy;
  LoadProjectFromStrings(copy, SplitTextLines(text), lmSkipDuplicates, lsAllSections);
  auto* read = static_cast<TPond*>(copy.FindNode("1P"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->StorageCount(), static_cast<int>(shapes.size()));
  // The tolerance grows with the size, about 2e-12 for a diameter of 2. The small constant keeps
  // it above zero where the expected value is 0, as for the box's radii.
  const auto near = [](double expected) { return std::abs(expected) * 1e-12 + 1e-15; };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(PipeShapeToStr(shapes[i].Shape));
    // Elements come back in the order they were appended, so index i pairs each one with its
    // source shape.
    const TPipeShape& back = static_cast<const TChamberPipe&>(*read->GetStorage(i)).Shape;
    EXPECT_EQ(back.Shape, shapes[i].Shape);
    EXPECT_NEAR(back.Diam, shapes[i].Diam, near(shapes[i].Diam));
    EXPECT_NEAR(back.Width, shapes[i].Width, near(shapes[i].Width));
    EXPECT_NEAR(back.Height, shapes[i].Height, near(shapes[i].Height));
    EXPECT_NEAR(back.Fill, shapes[i].Fill, near(shapes[i].Fill));
    EXPECT_NEAR(back.Rtop, shapes[i].Rtop, near(shapes[i].Rtop));
    EXPECT_NEAR(back.Rbot, shapes[i].Rbot, near(shapes[i].Rbot));
    EXPECT_NEAR(back.Rcor, shapes[i].Rcor, near(shapes[i].Rcor));
  }
}

TEST_F(PondTest, MergeCopiesElementListsAndAdjustMovesEveryElevation) {
  TPond* source = NewPond("1P");
  AddPrism(*source, 100, 1, 1, 2);
  AddRating(*source, 100, {0, 1}, {0, 1});
  TPond* target = NewPond("2P");
  AddPrism(*target, 90, 1, 1, 2);
  AddPrism(*target, 91, 1, 1, 2);
  // The two bits together select the storage and device lists. The source's lists replace the
  // target's: its two prisms at 90 and 91 give way to the single one at 100.
  target->MergeFrom(*source, 0x100 | 0x200);
  ASSERT_EQ(target->StorageCount(), 1);
  EXPECT_EQ(target->GetStorage(0)->Invert(), 100);
  EXPECT_EQ(target->DeviceCount(), 1);

  target->SetFloodElev(103);
  // The shift is added to inverts and to the flood elevation alike: 100 + 2 = 102 and 103 + 2 =
  // 105. A starting elevation of 0 means none, so it must not turn into 2.
  target->AdjustElevations(2);
  EXPECT_EQ(target->GetStorage(0)->Invert(), 102);
  EXPECT_EQ(target->GetDevice(0)->Invert(), 102);
  EXPECT_EQ(target->FloodElev, 105);
  EXPECT_EQ(target->StartElev, 0) << "no starting elevation stays none";
}

}  // namespace
