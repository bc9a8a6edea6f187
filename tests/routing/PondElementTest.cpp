// Pond elements: their common keys, descriptions, material lists, common assignment and the
// moving of wizard storage groups.
#include "routing/PondElement.h"

#include <gtest/gtest.h>

#include "../CommaLocale.h"
#include "RoutingTestHelpers.h"
#include "project/Project.h"
#include "routing/Pond.h"

namespace {

// An element whose default description is known, to tell it apart from the user's text.
class TNamedElement : public TPondElement {
public:
  using TPondElement::TPondElement;
  std::string DefaultDescription() const override { return "Outlet"; }
};

class PondElementTest : public ::testing::Test {
protected:
  // The pond is built from this project's address, so the project must be declared first: members
  // are constructed in declaration order and destroyed in reverse, which keeps the project alive
  // as long as the pond.
  TProject project;
  TPond pond{&project};
};

TEST_F(PondElementTest, TakesItsProjectFromThePondAndStartsEmpty) {
  TPondElement element(&pond);
  EXPECT_EQ(element.Pond, &pond);
  EXPECT_EQ(element.Project, &project);
  EXPECT_EQ(element.Invert(), 0);
  EXPECT_EQ(element.WizType, TWizardType::None);
  EXPECT_EQ(element.ListIndex, -1);
  EXPECT_EQ(element.MaterialList.Count(), 0);
  TStringList lines;
  element.WriteToList(lines);
  EXPECT_TRUE(lines.empty()) << "an element at its defaults writes nothing, not even Invert=0";
}

// The written order is fixed: description, group, type, invert, then one MatItem line for each
// material in the order added. Reading those lines into a second element and writing that one out
// must give the same list.
TEST_F(PondElementTest, KeysRoundTripThroughLines) {
  TPondElement element(&pond);
  element.Desc = "Stone bed";
  element.WizGroup = "B";
  element.WizType = TWizardType::Prefab1;
  element.SetInvert(101.25);
  element.MaterialList.AddFromText("2 15.5 Filter fabric");
  // The double blank in the name must survive both ways: only the blanks that set off the two
  // numbers separate fields.
  element.MaterialList.AddFromText("120 30 Crushed  stone");
  TStringList lines;
  element.WriteToList(lines);
  const TStringList expected{"Desc=Stone bed", "WizGroup=B", "WizType=Prefab1", "Invert=101.25",
                             "MatItem=2 15.5 Filter fabric", "MatItem=120 30 Crushed  stone"};
  EXPECT_EQ(lines, expected);

  TPondElement read(&pond);
  // Set beforehand so that the check below can see ReadFromList clear it.
  read.Validated = true;
  // ReadFromList removes the lines it uses from the list it is given, so it gets a copy with a
  // foreign line added at the end.
  TStringList input = lines;
  input.push_back("[DEVICE]");
  read.ReadFromList(input);
  EXPECT_EQ(input, TStringList{"[DEVICE]"}) << "every key is taken out, the next section stays";
  EXPECT_FALSE(read.Validated);
  TStringList again;
  read.WriteToList(again);
  EXPECT_EQ(again, expected);
}

TEST_F(PondElementTest, ReadsKeysInAnyCaseAndWizardTypesByName) {
  TPondElement element(&pond);
  TStringList lines{"wiztype=prefab1", "INVERT=0"};
  element.ReadFromList(lines);
  EXPECT_EQ(element.WizType, TWizardType::Prefab1);
  EXPECT_EQ(element.Invert(), 0);
  // A name that matches no type throws, and the message repeats the text as it was read.
  TStringList bad{"WizType=Sideways"};
  EXPECT_EQ(MessageOf([&] { element.ReadFromList(bad); }), "Unknown pond wizard type: Sideways");
}

// The element holds feet while its lines hold metres: 30.48 / 0.3048 = 100 ft on reading, and 100
// ft goes back out as 30.48.
TEST_F(PondElementTest, InvertCrossesTheFileInTheFilesUnits) {
  project.CalcSystem = TUnitsSystem::English;
  project.FileUnits = TUnitsSystem::Metric;
  project.ReadingUnits = TUnitsSystem::Metric;
  TPondElement element(&pond);
  TStringList lines{"Invert=30.48"};
  element.ReadFromList(lines);
  EXPECT_NEAR(element.Invert(), 100, 1e-12);  // feet
  TStringList written;
  element.WriteToList(written);
  EXPECT_EQ(written, TStringList{"Invert=30.48"});
}

TEST_F(PondElementTest, NumbersIgnoreACommaDecimalLocale) {
  // Stays in force until the test ends, so it covers the writing as well as the parsing, for the
  // invert and the material numbers alike.
  TCommaLocale comma;
  TPondElement element(&pond);
  TStringList lines{"Invert=12.5", "MatItem=1.5 2.25 Pipe"};
  element.ReadFromList(lines);
  EXPECT_EQ(element.Invert(), 12.5);
  EXPECT_EQ(element.MaterialList.GetItem(0).UnitCost, 2.25);
  TStringList written;
  element.WriteToList(written);
  EXPECT_EQ(written, (TStringList{"Invert=12.5", "MatItem=1.5 2.25 Pipe"}));
}

TEST(MatList, ItemFromTextKeepsTheInnerBlanksOfItsName) {
  TMatList list;
  list.AddFromText("2 15.5 Geotextile fabric ");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0).Quantity, 2);
  EXPECT_EQ(list.GetItem(0).UnitCost, 15.5);
  EXPECT_EQ(list.GetItem(0).Name, "Geotextile fabric");
  // The quantity fails to parse and throws before an item is added, so the list keeps its single
  // entry.
  EXPECT_EQ(MessageOf([&] { list.AddFromText("two 15.5 Fabric"); }),
            "'two' is not a valid floating point value");
  EXPECT_EQ(list.Count(), 1) << "a bad line adds nothing";
}

TEST(MatList, AssignChangesInPlaceOrRebuilds) {
  TMatList source;
  source.AddFromText("2 15.5 Fabric");
  source.AddFromText("10 3 Stone");
  TMatList target;
  EXPECT_TRUE(target.Assign(source)) << "another length is always a change";
  EXPECT_EQ(target.Count(), 2);
  EXPECT_FALSE(target.Assign(source)) << "the same values are no change";
  // The length stays 2 and only one cost differs, 3 against 4, so this reaches the comparison of
  // values and not that of lengths.
  source.GetItem(1).UnitCost = 4;
  EXPECT_TRUE(target.Assign(source));
  EXPECT_EQ(target.GetItem(1).UnitCost, 4);
  TMatList empty;
  EXPECT_TRUE(target.Assign(empty));
  EXPECT_EQ(target.Count(), 0);
  EXPECT_FALSE(target.Assign(empty));
}

// Text equal to the default is not stored: Desc stays empty and GetDescription goes on supplying
// the default. Other text is stored and returned as it is.
TEST_F(PondElementTest, DefaultDescriptionTypedBackStaysEmpty) {
  TNamedElement element(&pond);
  EXPECT_EQ(element.GetDescription(), "Outlet");
  element.SetDescription("Outlet");
  EXPECT_TRUE(element.Desc.empty());
  element.SetDescription("Riser");
  EXPECT_EQ(element.Desc, "Riser");
  EXPECT_EQ(element.GetDescription(), "Riser");
}

TEST_F(PondElementTest, AssignCommonSignalsOnlyRealChanges) {
  TPondElement source(&pond);
  source.Desc = "Riser";
  source.SetInvert(100);
  source.WizGroup = "A";
  source.WizType = TWizardType::Prefab1;
  source.ListIndex = 3;
  source.MaterialList.AddFromText("1 2 Grate");
  TPondElement target(&pond);
  target.Validated = true;

  // A signal would show as Calculated turning false or Modified turning true. Both are set only
  // after the two elements are prepared, so nothing done in preparing them counts.
  pond.Calculated = true;
  pond.Modified = false;
  target.AssignCommon(source, false);
  EXPECT_TRUE(pond.Calculated && !pond.Modified) << "without notify nothing is signalled";
  EXPECT_FALSE(target.Validated);
  EXPECT_EQ(target.Desc, "Riser");
  EXPECT_EQ(target.Invert(), 100);
  EXPECT_EQ(target.WizGroup, "A");
  EXPECT_EQ(target.WizType, TWizardType::Prefab1);
  EXPECT_EQ(target.ListIndex, 3);
  EXPECT_EQ(target.MaterialList.Count(), 1);

  target.AssignCommon(source, true);
  EXPECT_TRUE(pond.Calculated && !pond.Modified) << "equal values signal nothing";

  source.MaterialList.GetItem(0).UnitCost = 5;
  target.AssignCommon(source, true);
  EXPECT_TRUE(pond.Modified);
  EXPECT_TRUE(pond.Calculated) << "a material only changes costs, not results";

  // An invert affects the routing, so going from 100 to 99 must also drop the calculated results,
  // unlike the cost change before it.
  source.SetInvert(99);
  target.AssignCommon(source, true);
  EXPECT_FALSE(pond.Calculated);
  EXPECT_EQ(target.Invert(), 99);
}

// The group moves on by the base's place in the alphabet, A counting as 1. Group A with base C
// moves 3 letters, to D; Bx with Bq moves B by 2, also to D, and the x is dropped.
TEST(ShiftWizardGroup, MovesGroupsPastThoseAlreadyPresent) {
  struct Case {
    const char* name;
    const char* group;
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {"base A moves one letter on", "A", "A", "B"},
      {"base C moves three", "A", "C", "D"},
      {"only the first characters count", "Bx", "Bq", "D"},
      {"empty base leaves the group", "A", "", "A"},
      {"empty group stays empty", "", "B", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShiftWizardGroup(c.group, c.base), c.expected);
  }
}

}  // namespace
