// The reach model: its keys read and written line for line, the kind the keys imply, the keys
// each routing method keeps, the reader's errors, setters, merging, raising elevations and undo.
#include "routing/Reach.h"

#include <gtest/gtest.h>

#include "RaisedText.h"
#include "project/Undo.h"
#include "routing/ReachTestHelpers.h"

namespace {

// Project, which the tests and helpers share, carries the routing method, so a test that depends
// on the method sets it before calling a helper. RoundTrip and Read both start from a new reach,
// so nothing read for one case carries over to the next.
class ReachTest : public ReachProjectTest {
protected:
  // A fresh reach reads the lines; its writing is returned.
  TStringList RoundTrip(const TStringList& lines) {
    TReach* reach = NewReach("9R");
    // The reader removes the lines it has taken from the list it is given, so it works on a copy.
    // The caller still needs its own list whole to compare with what is written, and an empty copy
    // shows that no line was passed over.
    TStringList input = lines;
    reach->ReadFromList(input);
    EXPECT_TRUE(input.empty()) << "every line is taken";
    TStringList written;
    reach->WriteToList(written, false);
    return written;
  }
  TReach* Read(const TStringList& lines) {
    TReach* reach = NewReach("");
    TStringList input = lines;
    reach->ReadFromList(input);
    return reach;
  }
  // The reach is dropped here; only the text of the raised error goes back to be compared.
  std::string ReadError(const TStringList& lines) {
    return RaisedMessage([&] { Read(lines); });
  }
};

// One reach as its key lines, with the routing method under which those lines are expected to
// survive a read and a write.
struct TKeysCase {
  const char* Name;
  TReachMethod Method;
  TStringList Lines;
};

// The comparison is of whole lists, so each case lists its lines in the order and number format
// the writer uses. A change in key order, in rounding or in which defaults are written fails here
// even if the values themselves survive.
TEST_F(ReachTest, KeysOfEveryGeometryReadAndWriteBackLineForLine) {
  const TKeysCase cases[] = {
      {"round pipe", TReachMethod::StorIndTrans,
       {"Name=Culvert run", "BaseFlow=0.5", "DischMult=2", "Diam=1.5", "Length=120", "n=0.013",
        "nDesc=Concrete pipe", "InletInvert=100", "OutletInvert=99.4", "FloodDepth=1.25"}},
      {"box with fill and overflow", TReachMethod::DynStorInd,
       {"Name=Box", "Width=4", "Height=3", "Fill=0.5", "Length=80", "n=0.015", "InletInvert=50.5",
        "OutletInvert=50", "Overflow=True"}},
      {"trapezoid", TReachMethod::StorInd,
       {"Name=Ditch", "BotWidth=4", "SideZ=2 3", "Depth=2.5", "Length=500", "n=0.035",
        "nDesc=Short grass", "InletInvert=99", "OutletInvert=97"}},
      {"vee ditch", TReachMethod::StorInd,
       {"Name=Vee", "SideZ=4 4", "Depth=1", "Length=300", "n=0.03"}},
      {"a roughness described before its n is known", TReachMethod::StorInd,
       {"Name=Vee", "SideZ=4 4", "Depth=1", "Length=300", "nDesc=Riprap, to be sized"}},
      {"parabolic", TReachMethod::SimRoute,
       {"Name=Swale", "TopWidth=12", "Depth=1.5", "Length=250", "n=0.04", "OutletInvert=-2"}},
      {"stage-discharge, Muskingum-Cunge keys", TReachMethod::MuskingumCunge,
       {"Name=Rating", "Length=1000", "InletInvert=100", "OutletInvert=95", "RefFlow=40",
        "mFactor=1.4", "SubReaches=3", "Interp=Logarithmic", "[STAGE]", "Depth=0", "Area=0",
        "Disch=0", "[STAGE]", "Depth=2", "Area=30", "Disch=45.5", "[STAGE]", "Depth=4",
        "Area=75", "Disch=160"}},
      {"stage-area-perimeter, Convex keys", TReachMethod::DynConvex,
       {"Name=Measured", "Length=800", "n=0.03", "InletInvert=10", "OutletInvert=9", "RefFlow=12",
        "Cvalue=0.3", "SubReaches=2", "[STAGE]", "Depth=0", "Area=0", "Perim=0", "[STAGE]",
        "Depth=1", "Area=8", "Perim=9.5"}},
      {"cross-section", TReachMethod::DynMuskingumCunge,
       {"Name=Creek", "Length=2000", "n=0.035", "InletInvert=90", "OutletInvert=88",
        "ManMode=Pavlovskii", "[SEGMENT]", "Dist=0", "Elev=95", "[SEGMENT]", "Dist=10",
        "Elev=90", "n=0.05", "nDesc=Brush", "[SEGMENT]", "Dist=30", "Elev=90.5", "n=0.03",
        "[SEGMENT]", "Dist=40", "Elev=96", "n=0.05", "nDesc=Brush"}},
  };
  for (const TKeysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The method has to be set before the round trip because it decides which routing keys come
    // back. Under StorInd, for instance, the rating case would lose RefFlow, mFactor and
    // SubReaches and no longer match its own lines.
    Project.ReachMethod = c.Method;
    EXPECT_EQ(RoundTrip(c.Lines), c.Lines);
  }
}

struct TKindCase {
  const char* Name;
  TStringList Lines;
  TReachGeometry Kind;
};

// Geometry follows the keys in reading order: Diam=2 makes a pipe, and a TopWidth=5 after it turns
// the reach parabolic. Length does not set a kind, and neither does a stage with only a depth and
// an area, which needs a perimeter or a discharge as well. With both of these, given in the order
// perimeter then discharge, the result is a stage-discharge table.
TEST_F(ReachTest, TheKeyReadLastDecidesTheKind) {
  const TKindCase cases[] = {
      {"no geometry keys", {"Length=100"}, TReachGeometry::None},
      {"a diameter", {"Diam=2"}, TReachGeometry::Pipe},
      {"a diameter then a top width", {"Diam=2", "TopWidth=5"}, TReachGeometry::Parabolic},
      {"a top width and a bottom width", {"TopWidth=5", "BotWidth=2"}, TReachGeometry::Trapezoid},
      {"side slopes alone", {"SideZ=2"}, TReachGeometry::Trapezoid},
      {"a stage with an area only", {"[STAGE]", "Depth=1", "Area=2"}, TReachGeometry::None},
      {"a stage with perimeter and discharge", {"[STAGE]", "Depth=1", "Area=2", "Perim=3", "Disch=4"},
       TReachGeometry::StageDischarge},
      {"a segment", {"Diam=2", "[SEGMENT]", "Dist=0", "Elev=1"}, TReachGeometry::CrossSection},
  };
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Read(c.Lines)->Geometry, c.Kind);
  }
}

// Changing the kind does not clear what an earlier key stored: BotWidth=3 makes the reach a
// trapezoid while Shape.Diam stays 2. Code that uses Shape must therefore look at Geometry first,
// as the writer does when it leaves the diameter out.
TEST_F(ReachTest, ADiameterBesideABottomWidthStaysInTheShapeOfATrapezoid) {
  TReach* reach = Read({"Diam=2", "BotWidth=3"});
  EXPECT_EQ(reach->Geometry, TReachGeometry::Trapezoid);
  EXPECT_EQ(reach->Shape.Diam, 2);
  TStringList written;
  reach->WriteToList(written, false);
  EXPECT_EQ(std::count(written.begin(), written.end(), "Diam=2"), 0) << "only a pipe writes it";
}

// A single number is copied to both sides, while two numbers are taken as left, then right. Code
// that uses the slopes can read both fields without asking how many were given.
TEST_F(ReachTest, OneSideSlopeServesBothSides) {
  TReach* one = Read({"SideZ=2"});
  EXPECT_EQ(one->SideZLeft, 2);
  EXPECT_EQ(one->SideZRight, 2);
  TReach* two = Read({"SideZ=2 3"});
  EXPECT_EQ(two->SideZLeft, 2);
  EXPECT_EQ(two->SideZRight, 3);
}

// The same six lines go through each method. Muskingum-Cunge gives five back, losing Cvalue, and
// Convex also gives five, losing mFactor; the other methods return only the name and the length.
// The dynamic variants keep the same keys as their plain forms.
TEST_F(ReachTest, RoutingParametersAreKeptOnlyByTheMethodsThatUseThem) {
  const TStringList lines = {"Name=R",      "Length=100",    "RefFlow=5",
                             "mFactor=1.5", "Cvalue=0.4",    "SubReaches=4"};
  struct TKept {
    TReachMethod Method;
    TStringList Kept;
  };
  const TKept cases[] = {
      {TReachMethod::StorInd, {"Name=R", "Length=100"}},
      {TReachMethod::StorIndTrans, {"Name=R", "Length=100"}},
      {TReachMethod::DynStorInd, {"Name=R", "Length=100"}},
      {TReachMethod::SimRoute, {"Name=R", "Length=100"}},
      {TReachMethod::MuskingumCunge, {"Name=R", "Length=100", "RefFlow=5", "mFactor=1.5", "SubReaches=4"}},
      {TReachMethod::DynMuskingumCunge, {"Name=R", "Length=100", "RefFlow=5", "mFactor=1.5", "SubReaches=4"}},
      {TReachMethod::Convex, {"Name=R", "Length=100", "RefFlow=5", "Cvalue=0.4", "SubReaches=4"}},
      {TReachMethod::DynConvex, {"Name=R", "Length=100", "RefFlow=5", "Cvalue=0.4", "SubReaches=4"}},
  };
  for (const TKept& c : cases) {
    SCOPED_TRACE(ReachMethodToStr(c.Method));
    Project.ReachMethod = c.Method;
    EXPECT_EQ(RoundTrip(lines), c.Kept);
  }
}

TEST_F(ReachTest, ACrossSectionWritesItsSegmentsButNeverTheRowsDerivedFromThem) {
  Project.ReachMethod = TReachMethod::StorInd;
  TReach* reach = Read({"Name=X", "Length=100", "n=0.03", "InletInvert=10", "OutletInvert=9",
                        "[SEGMENT]", "Dist=0", "Elev=12", "[SEGMENT]", "Dist=5", "Elev=10",
                        "[SEGMENT]", "Dist=10", "Elev=12"});
  // The rows have to be derived before the write, or finding no [STAGE] line below would prove
  // little. The three points lie at elevations 12, 10 and 12, so they yield two rows.
  reach->BuildStageTable();
  EXPECT_EQ(reach->StageCount(), 2) << "the rows of the two distinct elevations";
  TStringList written;
  reach->WriteToList(written, false);
  EXPECT_EQ(std::count(written.begin(), written.end(), "[SEGMENT]"), 3);
  EXPECT_EQ(std::count(written.begin(), written.end(), "[STAGE]"), 0);
}

// The value is accepted in lower case and with spaces around it. Leaving it out of the output
// loses nothing, since a new reach has no overflow anyway; a true value is written, as the box
// case above shows.
TEST_F(ReachTest, AFalseOverflowIsReadAndNeverWritten) {
  TReach* reach = Read({"Name=R", "Overflow= false "});
  EXPECT_FALSE(reach->Overflow);
  EXPECT_FALSE(reach->HasOutflow(2));
  TStringList written;
  reach->WriteToList(written, false);
  EXPECT_EQ(written, TStringList{"Name=R"});
}

struct TErrorCase {
  const char* Name;
  TStringList Lines;
  const char* Error;
};

// The message quotes the text at fault: the whole line for an unknown key, the header for an
// unknown section, the value alone for a bad value. Keys are judged by the section they stand in,
// so Width, which a box reach accepts, is unknown inside a stage.
TEST_F(ReachTest, TheReaderNamesWhatItCannotRead) {
  const TErrorCase cases[] = {
      {"unknown key", {"Length=100", "Colour=red"}, "Unknown item:\rColour=red"},
      {"unknown section", {"Length=100", "[CULVERT]", "Diam=2"}, "Unknown section:\r[CULVERT]"},
      {"unknown key in a stage", {"[STAGE]", "Depth=1", "Width=3"}, "Unknown item:\rWidth=3"},
      {"bad overflow", {"Overflow=maybe"}, "Invalid True/False value: maybe"},
      {"bad method word", {"ManMode=Manning"}, "Unknown Manning's mode: Manning"},
      {"three side slopes", {"SideZ=1 2 3"}, "'1 2 3' is not a valid floating point value"},
      {"a length with trailing text", {"Length=100 ft"}, "'100 ft' is not a valid floating point value"},
      {"sub-reaches beyond any reach", {"SubReaches=1e9"}, "Too many sub-reaches: 1e9 (at most 10000)"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadError(c.Lines), c.Error);
  }
}

// The count is parsed as a real number and then rounded, which is why 2.6 is accepted and gives 3
// instead of being refused or cut to 2.
TEST_F(ReachTest, SubReachesAreRoundedToTheNearestWholeNumber) {
  EXPECT_EQ(Read({"SubReaches=2.6"})->SubReaches, 3);
  EXPECT_EQ(Read({"SubReaches=2.4"})->SubReaches, 2);
}

// Outflows are numbered from 1, so 0 is not one. GetOutflow(2) returns the overflow's name even
// while the reach has no overflow, so its answer does not show that the outflow exists; HasOutflow
// does.
TEST_F(ReachTest, ANewReachIsEmptyAndPassesItsInflowOnByTheFirstOutflow) {
  TReach* reach = NewReach("1R");
  EXPECT_FALSE(reach->IsDescribed());
  EXPECT_EQ(reach->DischMult, 1);
  EXPECT_TRUE(reach->HasOutflow(1));
  EXPECT_FALSE(reach->HasOutflow(2));
  EXPECT_FALSE(reach->HasOutflow(0));
  EXPECT_EQ(reach->GetOutflow(1).Name, "Outflow");
  EXPECT_EQ(reach->GetOutflow(2).Name, "Overflow");
  EXPECT_EQ(reach->InitialElevation(), NoElevation);
  reach->SetOverflow(true);
  EXPECT_TRUE(reach->HasOutflow(2));
}

TEST_F(ReachTest, SettersSignalOnlyAChange) {
  TReach* reach = NewReach("1R");
  reach->SetLength(100);
  // Calculated is set by hand to stand for a finished routing. A setter that changes a value must
  // clear it, or old results would pass as current; one given the value already held must leave
  // it, or results would be discarded for nothing.
  reach->Calculated = true;
  reach->SetLength(100);
  EXPECT_TRUE(reach->Calculated) << "the same value changes nothing";
  reach->SetLength(200);
  EXPECT_FALSE(reach->Calculated);
  reach->Calculated = true;
  // Const is the mode a new reach starts with, so this call counts as no change.
  reach->SetManMode(TManningMode::Const);
  EXPECT_TRUE(reach->Calculated);
  reach->SetManMode(TManningMode::Lotter);
  EXPECT_FALSE(reach->Calculated);
}

TEST_F(ReachTest, ATrapezoidNeedsABottomWidthOrASideSlope) {
  TReach* reach = NewReach("1R");
  reach->SetParabolic(10, 2);
  reach->Calculated = true;
  // The check has to come before any field is assigned: the reach is still parabolic and still
  // calculated after the error. A zero bottom width alone is no fault, as the call with slopes of
  // 3 below shows.
  EXPECT_EQ(RaisedMessage([&] { reach->SetTrapezoid(0, 2, 0, 0); }), "Invalid reach geometry");
  EXPECT_EQ(reach->Geometry, TReachGeometry::Parabolic) << "a refused geometry leaves the reach as it was";
  EXPECT_TRUE(reach->Calculated);
  reach->SetTrapezoid(0, 2, 3, 3);
  EXPECT_EQ(reach->SideZRight, 3);
}

TEST_F(ReachTest, ACrossSectionTakesAsManyPointsAsBothColumnsHold) {
  TReach* reach = NewReach("1R");
  // The shorter of the station and elevation columns sets the number of points, here two, so
  // station 20 is dropped. Descriptions and n values may be shorter still; the points they do not
  // reach get an empty text and an n of 0.
  reach->SetCrossSection({0, 10, 20}, {5, 1}, {"Grass"}, {0.03});
  ASSERT_EQ(reach->SegmentCount(), 2);
  EXPECT_EQ(reach->GetSegment(0).Mannings, (TMannings{0.03, "Grass"}));
  EXPECT_EQ(reach->GetSegment(1).Mannings, (TMannings{0, ""}));
  EXPECT_EQ(reach->GetSegment(1).Elev, 1);
  const TReachSegmentArrays columns = reach->GetSegmentArrays();
  EXPECT_TRUE(columns.N.empty()) << "constant n shows no n column";
  // The n values were hidden under constant roughness, not lost: changing the mode brings back the
  // 0.03 and the 0 filled in for the second point.
  reach->SetManMode(TManningMode::Horton);
  EXPECT_EQ(reach->GetSegmentArrays().N, (TDynamicRealArray{0.03, 0}));
}

TEST_F(ReachTest, MergingCopiesTheGeometryByTheSourcesKind) {
  TProject other;
  other.SetInputUnits("English");
  // The cast relies on ntReach being the node type asked for. The source sits in a project of its
  // own, so the merges below cross from one project to another.
  auto* source = static_cast<TReach*>(other.CreateNode(ntReach, "1R"));
  TReach* target = NewReach("2R");
  target->SetParabolic(10, 2);

  // A source of kind None must not wipe the target, so the geometry flag copies nothing here and
  // the parabolic section stays.
  target->MergeFrom(*source, MergeReachGeometry | MergeReachLength);
  EXPECT_EQ(target->Geometry, TReachGeometry::Parabolic) << "a source without geometry";
  EXPECT_EQ(target->TopWidth, 10);

  source->SetStageDischTable({0, 1, 2}, {0, 3, 8}, {0, 4, 12});
  source->SetInterpMode(TInterpMode::Parabolic);
  source->SetLength(300);
  source->SetMannings({0.02, "Concrete"});
  source->SetInletInvert(12);
  // The geometry flag brings the kind, the stage rows and the interpolation mode together, since
  // the rows are read by that mode. The source's length of 300 stays behind.
  target->MergeFrom(*source, MergeReachGeometry);
  EXPECT_EQ(target->Geometry, TReachGeometry::StageDischarge);
  EXPECT_EQ(target->StageCount(), 3);
  EXPECT_EQ(target->GetStage(2).Disch, 12);
  EXPECT_EQ(target->Interp, TInterpMode::Parabolic);
  EXPECT_EQ(target->Length, 0) << "without bit 0x800";

  // The length flag covers more than its name says: the roughness with its description and the
  // inlet invert come with the length.
  target->MergeFrom(*source, MergeReachLength);
  EXPECT_EQ(target->Length, 300);
  EXPECT_EQ(target->Mannings.Desc, "Concrete");
  EXPECT_EQ(target->InletInvert, 12);

  // Each setter changes the source's kind, and the merge follows the kind of the moment: the
  // survey brings its points and roughness mode, the pipe below its shape.
  source->SetCrossSection({0, 5, 10}, {3, 0, 3}, {}, {0.03, 0.04, 0.05});
  source->SetManMode(TManningMode::SubdivN);
  target->MergeFrom(*source, MergeReachGeometry);
  EXPECT_EQ(target->Geometry, TReachGeometry::CrossSection);
  EXPECT_EQ(target->ManMode, TManningMode::SubdivN);
  EXPECT_EQ(target->GetSegment(2).Mannings.N, 0.05);

  source->SetPipeShape(RoundPipe(2));
  target->MergeFrom(*source, MergeReachGeometry);
  EXPECT_TRUE(target->IsPipe());
  EXPECT_EQ(target->Shape, RoundPipe(2));

  // The field is written directly to give a kind the merge does not know. It must raise an error
  // then, not leave the target silently unmerged.
  source->Geometry = static_cast<TReachGeometry>(9);
  EXPECT_EQ(RaisedMessage([&] { target->MergeFrom(*source, MergeReachGeometry); }),
            "Internal error: Undefined reach type");
}

TEST_F(ReachTest, RaisingElevationsMovesInvertsAndSurveyedPoints) {
  TReach* empty = NewReach("1R");
  empty->InletInvert = 5;
  empty->AdjustElevations(2);
  EXPECT_EQ(empty->InletInvert, 5) << "nothing moves on a reach without geometry";

  TReach* reach = NewReach("2R");
  reach->SetCrossSection({0, 5, 10}, {103, 100, 103}, {}, {});
  reach->SetInletInvert(100);
  reach->SetOutletInvert(99);
  reach->Calculated = true;
  reach->AdjustElevations(0);
  EXPECT_TRUE(reach->Calculated) << "a zero change changes nothing";
  // Inverts and surveyed points move by the same amount, 100 to 98.5 and 99 to 97.5, so the fall
  // of 1 and the depths in the section are unchanged. StagesValid must drop along with Calculated,
  // because rows derived from the survey belong to the old elevations.
  reach->AdjustElevations(-1.5);
  EXPECT_EQ(reach->InletInvert, 98.5);
  EXPECT_EQ(reach->OutletInvert, 97.5);
  EXPECT_EQ(reach->GetSegment(1).Elev, 98.5);
  EXPECT_FALSE(reach->Calculated);
  EXPECT_FALSE(reach->StagesValid);
}

// The slope is the fall over the length, (101 - 100) / 50 = 0.02. A new reach has length 0, and
// the error takes the place of a division by zero.
TEST_F(ReachTest, TheSlopeNeedsALength) {
  TReach* reach = NewReach("1R");
  reach->SetInletInvert(101);
  reach->SetOutletInvert(100);
  EXPECT_EQ(RaisedMessage([&] { reach->Slope(); }), "Invalid length");
  reach->SetLength(50);
  EXPECT_DOUBLE_EQ(reach->Slope(), 0.02);
}

TEST_F(ReachTest, APipeReachHandsOverItsConduit) {
  TReach* reach = NewReach("1R");
  reach->SetPipeShape(RoundPipe(1.5, 0.25));
  reach->SetLength(60);
  reach->SetInletInvert(100.5);
  reach->SetOutletInvert(100);
  reach->SetMannings({0.013, "Concrete pipe"});
  reach->SetDischMult(2);
  reach->SetFloodDepth(1.2);
  ASSERT_TRUE(reach->IsPipe());
  const TReachPipe pipe = reach->PipeGeometry();
  EXPECT_EQ(pipe.Shape, RoundPipe(1.5, 0.25));
  EXPECT_EQ(pipe.Length, 60);
  EXPECT_EQ(pipe.InletInvert, 100.5);
  EXPECT_EQ(pipe.OutletInvert, 100);
  EXPECT_EQ(pipe.Mannings, (TMannings{0.013, "Concrete pipe"}));
  EXPECT_EQ(pipe.DischMult, 2);
  EXPECT_EQ(pipe.FloodDepth, 1.2);
  // The fill lies on the invert, so water starts at 100.5 + 0.25 = 100.75. The parabolic section
  // set next keeps the inlet invert but adds no fill.
  EXPECT_DOUBLE_EQ(reach->InletFillElevation(), 100.75);
  reach->SetParabolic(4, 1);
  EXPECT_FALSE(reach->IsPipe());
  EXPECT_DOUBLE_EQ(reach->InletFillElevation(), 100.5) << "only a pipe has a fill";
}

TEST_F(ReachTest, UndoRestoresTheStagesWithoutDoublingThem) {
  TReach* reach = NewReach("1R");
  reach->SetStageDischTable({0, 1, 2}, {0, 2, 5}, {0, 3, 9});
  // The state must be recorded before the edit, since undo goes back to what was held at this
  // call.
  reach->RecordUndo(uaNodeEdit, false);
  reach->SetStageDischTable({0, 4}, {0, 1}, {0, 1});
  Project.UndoRedo(false);
  // Undo has to replace the two edited stages with the three recorded ones; adding to them would
  // leave five.
  ASSERT_EQ(reach->StageCount(), 3);
  EXPECT_EQ(reach->GetStage(2).Disch, 9);
}

}  // namespace
