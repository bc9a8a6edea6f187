// The keys every node writes and reads through the base class: positional outflow and tailwater
// lines, the conditions under which keys are written, snapshots of single aspects, Manning's n.
#include <gtest/gtest.h>

#include "RaisedText.h"
#include "TestNodes.h"
#include "project/Node.h"
#include "project/Project.h"

namespace {

// The tests work on plain "Key=value" lists: a node is filled through its setters and written out,
// or handed lines and then asked for its values. Reading takes the lines it uses out of the list
// it is given, so a list that is needed again has to be copied first.
class NodeKeysTest : public NodeProjectTest {
protected:
  // A node type without keys of its own, so the base keys are all there is.
  TNode* NewNode(const std::string& number) { return Source(number); }

  // Starts from an empty list, so an index into the result counts from the first key the node
  // writes. With full false the position and outflow lines are left out.
  TStringList Written(const TNode& node, bool full = true) {
    TStringList lines;
    node.WriteToList(lines, full);
    return lines;
  }
};

TEST_F(NodeKeysTest, OnlyATertiaryOutflowKeepsItsPlace) {
  TNode* node = NewNode("1P");
  node->SetOutflow(3, "9R");
  const TStringList lines = Written(*node);
  // Outflow lines carry no number; their place is their order. Target 3 therefore needs two empty
  // lines ahead of it, or "9R" would be read back as outflow 1. Running to the end of the list
  // also checks that no tailwater lines follow when none is set.
  const TStringList outflows(lines.begin() + 2, lines.end());
  EXPECT_EQ(outflows, (TStringList{"Outflow=", "Outflow=", "Outflow=9R"}));

  TNode* copy = NewNode("2P");
  // The written list is const and reading empties its argument, so a copy is read.
  TStringList section = lines;
  copy->ReadFromList(section);
  EXPECT_EQ(copy->GetOutflowTarget(1), "");
  EXPECT_EQ(copy->GetOutflowTarget(2), "");
  EXPECT_EQ(copy->GetOutflowTarget(3), "9R");
}

TEST_F(NodeKeysTest, TailwaterLines) {
  struct Case {
    const char* name;
    std::string text;
    TTailwaterMode mode;
    double value;
  };
  const Case cases[] = {
      {"empty: free discharge", "", TTailwaterMode::FreeDischarge, 0},
      {"Diff in any case: below the headwater", "0.5 Diff", TTailwaterMode::BelowHeadwater, 0.5},
      {"a number alone: fixed elevation", "101.25", TTailwaterMode::FixedElevation, 101.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case its own node number: "emp", "Dif" and "a n".
    TNode* node = NewNode(std::string(c.name).substr(0, 3));
    TStringList lines = {"Tailwater=" + c.text};
    node->ReadFromList(lines);
    // A single Tailwater line fills place 1, as these lines too are counted by position.
    EXPECT_EQ(node->GetTailwater(1).Mode, c.mode);
    EXPECT_EQ(node->GetTailwater(1).Value, c.value);
  }
  // Another word after the length (a unit, "diff" misspelt) would make a depth a fixed elevation.
  for (const char* text : {"0.5 feet", "0.5 dif", "0.5 diff 2"}) {
    SCOPED_TRACE(text);
    TStringList lines = {"Tailwater=" + std::string(text)};
    EXPECT_THROW(NewNode("9P")->ReadFromList(lines), Exception);
  }
}

// An Outflow= line past the outflows a node of its kind has would carry nothing, kept or dropped:
// it is refused, quoted. A fourth tailwater line and an old program's Source line go as before.
TEST_F(NodeKeysTest, OutflowLinesPastTheKindsOutflowsAreRefused) {
  TNode* node = NewNode("1P");
  TStringList lines = {"Outflow=2P",  "Outflow=3P",  "Outflow=4P",  "Tailwater=1",
                       "Tailwater=2", "Tailwater=3", "Tailwater=4", "Source=Old program"};
  node->ReadFromList(lines);
  EXPECT_EQ(node->GetOutflowTarget(3), "4P");
  EXPECT_EQ(node->GetTailwater(3).Value, 3);
  // The fourth tailwater line and the Source line are swallowed: unlike unknown keys, they do not
  // end up here to be written out again.
  EXPECT_TRUE(node->UnreadLines.empty()) << "nothing left over";
  TStringList fourth = {"Outflow=2P", "Outflow=3P", "Outflow=4P", "Outflow=5P"};
  // The message quotes the refused line and gives the node's kind, number and limit, with \r
  // between its parts.
  EXPECT_EQ(RaisedMessage([&] { NewNode("2P")->ReadFromList(fourth); }),
            "Repeated item:\rOutflow=5P\rSubcat 2P has 3 outflows");
}

TEST_F(NodeKeysTest, WrittenUnderTheirConditions) {
  TNode* node = NewNode("1P");
  node->SetName("Basin");
  node->SetPosition(1.5, -2);
  // Only place 2 is set, so place 1 is written as an empty line to hold its position and place 3
  // gets no line.
  node->SetTailwater(2, {TTailwaterMode::BelowHeadwater, 0.75});
  node->Notes = {"first", "second"};
  node->Messages = {"[28] Note: Updating"};
  node->LargeAreas = true;
  node->SetBaseFlow(0.5);
  node->SetFlowScale(12);
  node->ElevIntervals = 50;
  node->SubIntervals = 3;
  node->AreaMult = 1.2;  // above 1: not written, reads back as the default
  node->Locked = true;
  node->NoImport.set(imArea);
  node->AreaID = "7F";
  const TStringList expected = {
      "Name=Basin",      "XYPos=1.5 -2",   "Tailwater=",       "Tailwater=0.75 diff",
      "Note=first",      "Note=second",    "Message=[28] Note: Updating",
      "LargeAreas=True", "BaseFlow=0.5",   "FlowScale=12",     "ElevIntervals=50",
      "SubIntervals=3",  "Locked=True",    "NoImport=Area ",   "AreaID=7F"};
  // Comparing the whole list pins the order of the keys as well as their values. It also shows
  // that AreaMult and the unset outflows leave no line, and that the blank after "Area" is part of
  // the format.
  EXPECT_EQ(Written(*node), expected);

  TStringList notFull = Written(*node, false);
  // Index 1 comes straight after the name, where XYPos stands in the full list.
  EXPECT_EQ(notFull[1], "Tailwater=") << "no position or outflow lines";

  node->AreaMult = 0.6;
  const TStringList lines = Written(*node);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AreaMult=0.6"), lines.end());
}

TEST_F(NodeKeysTest, ReadingAppendsToNotesAndKeepsTheTypesLines) {
  TNode* node = NewNode("1P");
  node->Notes = {"kept"};
  // StoreMult stands between two base keys to show that an unknown key does not stop the reading:
  // LargeAreas after it is still taken.
  TStringList lines = {"Name=Basin", "Note=added", "StoreMult=2", "LargeAreas=True",
                       "[DEVICE]",   "Type=Orifice"};
  node->ReadFromList(lines);
  EXPECT_EQ(node->Notes, (TStringList{"kept", "added"}));
  EXPECT_TRUE(node->LargeAreas);
  // Order matters here, since Type=Orifice only has meaning below its [DEVICE] line.
  EXPECT_EQ(node->UnreadLines, (TStringList{"StoreMult=2", "[DEVICE]", "Type=Orifice"}));
  EXPECT_TRUE(lines.empty());
  const TStringList written = Written(*node);
  // Lines the base class could not use are written last and unchanged, so they survive a read and
  // a write.
  EXPECT_EQ(TStringList(written.end() - 3, written.end()), node->UnreadLines);
}

TEST_F(NodeKeysTest, BadValuesRaise) {
  struct Case {
    const char* name;
    std::string line;
    std::string message;
  };
  // In the second case "Area" is a valid item, and the message names only the word that is not.
  const Case cases[] = {
      {"flag", "Locked=yes", "Invalid True/False value: yes"},
      {"import item", "NoImport=Area Colour", "Unknown import mode: Colour"},
      {"integer", "ElevIntervals=many", "'many' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode* node = NewNode(std::string(c.name).substr(0, 3));
    TStringList lines = {c.line};
    try {
      node->ReadFromList(lines);
      // Reached only when reading raised nothing; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, c.message);
    }
  }
}

TEST_F(NodeKeysTest, SingleAspectSnapshots) {
  TNode* node = NewNode("1P");
  node->SetPosition(3, 4);
  node->SetOutflow(1, "2R");
  node->SetOutflow(2, "3R");
  TStringList position, outflows;
  node->WriteXYPos(position);
  node->WriteOutflows(outflows);
  EXPECT_EQ(position, (TStringList{"XYPos=3 4"}));
  // The empty third outflow gets no line, as nothing after it needs its place kept.
  EXPECT_EQ(outflows, (TStringList{"Outflow=2R", "Outflow=3R"}));

  // Moves the node away first, so that X can be 3 again only if the snapshot was read.
  node->SetPosition(0, 0);
  node->ReadXYPos(position);
  EXPECT_EQ(node->X, 3);
  TStringList one = {"Outflow=5R"};
  // One line against two set targets: 5R replaces 2R, and 3R goes because no line stands for it.
  node->ReadOutflows(one, true);
  EXPECT_EQ(node->GetOutflowTarget(1), "5R");
  EXPECT_EQ(node->GetOutflowTarget(2), "") << "emptied beyond the lines read";
}

TEST_F(NodeKeysTest, ManningPair) {
  TStringList lines;
  WriteManning(lines, {0, ""});
  EXPECT_TRUE(lines.empty()) << "n of 0 writes nothing";
  WriteManning(lines, {0.035, "Short grass"});
  EXPECT_EQ(lines, (TStringList{"n=0.035", "nDesc=Short grass"}));
  TMannings read{1, "old"};
  ReadManning(lines, read);
  EXPECT_EQ(read, (TMannings{0.035, "Short grass"}));
  // The first read took both lines out of the list, so this one finds neither key and resets both
  // fields instead of leaving 0.035 and "Short grass" standing.
  ReadManning(lines, read);
  EXPECT_EQ(read, (TMannings{0, ""})) << "absent keys";
}

}  // namespace
