// Earlier projects written here as record files convert into project files that open and
// calculate; damaged files are refused with their message and nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "BdatWriter.h"
#include "ImportTestSupport.h"
#include "exchange/BDAT.h"
#include "exchange/Import5.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "runoff/Subcat.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double SquareFeetPerAcre = 43560;

// The parts of a diagram file a test may change.
struct TDiagram {
  int Version = 5;
  std::string StormType = "TYPE II 24-HR x2";  // odd length: one pad byte follows
  std::string Runoff = "SCS TR-20";
  std::string Reach = "Stor-Ind+Trans";  // even length: no pad
  std::string Pond = "Stor-Ind";
  int Start = 0, End = 60;  // hours
  double Depth = 5.0;       // inches
  double Increment = 0.1;   // hours
  int Amc = 2;
  // Node entries: type, number, outflow target's type and number.
  std::vector<std::array<int, 4>> Entries = {{1, 1, 4, 2}, {4, 2, 0, 0}};
};

// A subcatchment 1 draining to a link 2 (acres, CN 75, Tc 15 min) under 5 in of rain.
TBdatWriter Diagram(const TDiagram& d = {}) {
  TBdatWriter w(256);
  w.Record(1).Int16(d.Version);
  for (int i = 0; i < 9; ++i) w.Real(i == 6 ? 0.5 : 0);
  w.Int16(static_cast<int>(d.Entries.size())).Real(d.Depth).Str(d.StormType).Str(d.Runoff).Str(d.Reach).Str(d.Pond);
  w.Int16(d.Start).Int16(d.End).Int16(d.Amc);
  if (d.Version > 0) w.Real(0).Int16(0);
  if (d.Version > 2) w.Str("SCS");
  if (d.Version > 4) w.Real(d.Increment).Int16(0);
  w.Record(2);
  double y = static_cast<double>(d.Entries.size()) - 1;
  for (const auto& [type, number, targetType, targetNumber] : d.Entries)
    w.Real(0).Real(y--).Int16(type).Int16(number).Int16(targetType).Int16(targetNumber).Int16(0).Int16(0);
  return w;
}

// A data version 6 subcatchment (10 acres, CN 75) with one Tc segment of the method and values.
TBdatWriter SegmentSubcatchment(int method, const std::array<double, 10>& values) {
  TBdatWriter w = NodeFile(1, "Lot");
  w.Int16(6).Real(10).Int16(1);
  for (int i = 0; i < 8; ++i) w.Real(i == 0 ? 10 : 0);
  for (int i = 0; i < 8; ++i) w.Int16(i == 0 ? 75 : 0);
  for (int i = 0; i < 8; ++i) w.Str("");
  for (int i = 0; i < 3 + 10; ++i) w.Real(0);
  for (int i = 0; i < 6; ++i) w.Str("");
  for (int i = 0; i < 6; ++i) w.Int16(i == 0 ? method : 0);
  for (int i = 0; i < 6; ++i)
    for (double value : values) w.Real(i == 0 ? value : 0);
  return w;
}

// A pond (3P) whose one outlet is a V-notch weir of the angle (degrees), coefficient left to the
// conversion.
TBdatWriter VNotchPond(double angle) {
  TBdatWriter pond = NodeFile(3, "Basin");
  pond.Int16(6).Int16(2).Int16(1).Int16(0).Int16(0).Real(0).Real(0).Real(100).Real(104).Real(0).Real(1);
  pond.Real(0).Int16(1).Int16(0).Int16(1).Int16(0);
  pond.Int16(1).Real(101).Int16(0).Real(1).Int16(0);
  pond.Real(angle).Real(0).Real(0).Real(2);
  for (int i = 0; i < 6; ++i) pond.Real(0);
  pond.Real(0).Real(0);
  return pond;
}

class Import5Test : public ImportTest {
protected:
  void WriteProject(const TBdatWriter& diagram, const TBdatWriter& subcat) {
    Write("P7", diagram.Bytes());
    Write("P7T1.N1", subcat.Bytes());
    Write("P7T4.N2", NodeFile(4, "Road").Int16(0).Bytes());
  }
  std::string NewFile() const { return Folder.Path + "Main Street.pxp"; }
};

TEST_F(Import5Test, ASmallProjectConvertsAndCalculates) {
  WriteProject(Diagram(), Subcatchment());
  EXPECT_THAT(ImportVersion5Project(Folder.Path + "P7", NewFile()), ElementsAre());
  const TStringList lines = SplitTextLines(ReadTestFile(NewFile()));
  EXPECT_THAT(lines, testing::Contains("StormType=TYPE II 24-HR"));
  EXPECT_THAT(lines, testing::Contains("BBStorms=2"));
  EXPECT_THAT(lines, testing::Contains("NodeDiam=1")) << "twice the stored half";
  // The link's file holds no data: its section keeps only its place and routing.
  const auto link = std::find(lines.begin(), lines.end(), "Number=2L");
  ASSERT_NE(link, lines.end());
  EXPECT_EQ(TStringList(link, link + 4), (TStringList{"Number=2L", "Type=Link", "XYPos=0 0", "Outflow="}));

  TProject project;
  ASSERT_TRUE(project.OpenProject(NewFile(), false)) << Shown();
  auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(subcat, nullptr);
  EXPECT_EQ(subcat->Name, "Lot");
  EXPECT_EQ(subcat->GetOutflowTarget(1), "2L");
  EXPECT_DOUBLE_EQ(subcat->TotalArea(), 10 * SquareFeetPerAcre);
  ASSERT_TRUE(project.CalculateAll()) << Shown();
  // TR-55 eq. 2-3 on the 10 in of two storms back to back: S = 1000/75 - 10 = 3.333 in,
  // Q = (10 - 0.667)^2 / (10 + 2.667) = 6.88 in over 10 acres (1 % for the run's end).
  const double s = 1000.0 / 75 - 10;
  const double q = (10 - 0.2 * s) * (10 - 0.2 * s) / (10 + 0.8 * s);
  const double volume = q / 12 * 10 * SquareFeetPerAcre;
  EXPECT_NEAR(project.FindNode("2L")->GetOutflow(1).GetVolume().Value, volume, 0.01 * volume);
  ASSERT_TRUE(project.Save(true));
}

TEST_F(Import5Test, AProjectKeepingUnsavedWorkIsNotReplaced) {
  WriteProject(Diagram(), Subcatchment());
  WriteTestFile(NewFile(), "old project");
  const std::string backup = BesideBackupFileName(NewFile(), 2);
  WriteTestFile(backup, "unsaved work");
  const auto before = FolderEntries(Folder.Path);
  try {
    ImportVersion5Project(Folder.Path + "P7", NewFile());
    ADD_FAILURE() << "imported";
  } catch (const Exception& error) {
    EXPECT_THAT(error.Message, testing::HasSubstr("unsaved work in its backup " + backup));
  }
  EXPECT_EQ(FolderEntries(Folder.Path), before);
  EXPECT_EQ(ReadTestFile(backup), "unsaved work");
  EXPECT_EQ(ReadTestFile(NewFile()), "old project");
}

// Damaged or hostile files: each refused with its message, the old project file left alone.
TEST_F(Import5Test, DamagedFilesAreRefusedAndNothingIsWritten) {
  struct TCase {
    const char* Name;
    std::function<void(TBdatWriter& diagram, TBdatWriter& subcat)> Damage;
    const char* Message;
    TBdatWriter Pond = TBdatWriter();  // written as pond 3P's file when it holds a record
  };
  const TCase cases[] = {
      {"identifier in the wrong byte order",
       [](TBdatWriter& d, TBdatWriter&) { d.Little16(0, 0x8784); }, "Invalid BDAT ID: "},
      {"byte-order flag not 1", [](TBdatWriter& d, TBdatWriter&) { d.Little16(6, 256); },
       "Invalid BDAT Byte Order: "},
      {"diagram version 7", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Version = 7}); },
       "Invalid diagram version: "},
      {"hostile string length",
       [](TBdatWriter& d, TBdatWriter&) {
         d = TBdatWriter(256);
         d.Record(1).Int16(5);
         for (int i = 0; i < 9; ++i) d.Real(0);
         d.Int16(0).Real(5).Int32(0x7FFFFFFF);
       },
       "Invalid string length 2147483647"},
      {"name record beyond the file",
       [](TBdatWriter&, TBdatWriter& s) { s = NodeFile(1, "Lot", 999); }, "Invalid record number 999"},
      {"subcatchment version 5", [](TBdatWriter&, TBdatWriter& s) { s = NodeFile(1, "Lot").Int16(5); },
       "Invalid subcat version 5"},
      // Values the project reader would refuse, each named where the file holds it.
      {"empty time span", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.End = 0}); },
       "Invalid time span 0 to 0 hours in record 1 of "},
      {"time increment 0", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Increment = 0}); },
       "Invalid time increment 0 hours in record 1 of "},
      // The file holds no infinite value (its reader refuses one), but a conversion can make one.
      {"time increment too large to convert", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Increment = 1e307}); },
       "Invalid value "},
      {"negative storm depth", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Depth = -1}); },
       "Invalid storm depth -1 in record 1 of "},
      {"unknown runoff method", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Runoff = "SCS TR-55"}); },
       "Invalid runoff method \"SCS TR-55\" in record 1 of "},
      {"unknown pond method", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Pond = "Euler"}); },
       "Invalid pond routing method \"Euler\" in record 1 of "},
      {"node of type 5 in the diagram",
       [](TBdatWriter& d, TBdatWriter&) {
         d = TBdatWriter(256);
         d.Record(1).Int16(5);
         for (int i = 0; i < 9; ++i) d.Real(0);
         d.Int16(1).Real(5).Str("TYPE II 24-HR").Str("SCS TR-20").Str("Stor-Ind").Str("Stor-Ind");
         d.Int16(0).Int16(60).Int16(2).Real(0).Int16(0).Str("SCS").Real(0.1).Int16(0);
         d.Record(2).Real(0).Real(0).Int16(5).Int16(3).Int16(0).Int16(0).Int16(0).Int16(0);
       },
       "Invalid node type 5 in node entry 1, record 2 of "},
      {"negative CN", [](TBdatWriter&, TBdatWriter& s) { s = Subcatchment(-75); },
       "Invalid curve number -75 in record "},
      {"negative Tc length",
       [](TBdatWriter&, TBdatWriter& s) { s = SegmentSubcatchment(4, {2, 0, -300, 0.02}); },
       "Invalid Tc segment value -300 in record "},
      {"trapezoid side slope near 0",
       [](TBdatWriter&, TBdatWriter& s) { s = SegmentSubcatchment(8, {4, 2, 0.5, 1e-300, 0, 0, 0.01, 0.03, 0, 500}); },
       "Invalid side slope "},
      // What the project reader would refuse is refused here, naming the record.
      {"a V-notch too narrow for a coefficient", [](TBdatWriter&, TBdatWriter&) {},
       "Invalid V-notch weir angle 1E-15 in record ", VNotchPond(1e-15)},
      {"a reach whose outflow is itself",
       [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Entries = {{1, 1, 4, 2}, {4, 2, 0, 0}, {2, 0, 2, 0}}}); },
       "Invalid outflow: 0R flows into itself in node entry 3, record 2 of "},
      {"an area beyond the project reader's bound", [](TBdatWriter&, TBdatWriter& s) { s = Subcatchment(75, "Lot", 1e12); },
       "Invalid value 4.356E16 in record "},
      {"a curve number of 150", [](TBdatWriter&, TBdatWriter& s) { s = Subcatchment(150); },
       "Invalid curve number 150 in record "},
      // Caught as the written project is read back, by the one range of each value: the record it
      // came from is named.
      {"moisture condition 0", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Amc = 0}); },
       "AMC=0\rmust be 1 to 3, whole numbers\rin record 1 of "},
      {"moisture condition 4", [](TBdatWriter& d, TBdatWriter&) { d = Diagram({.Amc = 4}); },
       "AMC=4\rmust be 1 to 3, whole numbers\rin record 1 of "},
      // Caught only as the written project is read back: the node file is named.
      {"a velocity factor beyond the project reader's bound",
       [](TBdatWriter&, TBdatWriter& s) { s = SegmentSubcatchment(4, {1, 1e16, 300, 0.02}); },
       "Value out of range"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBdatWriter diagram = Diagram();
    TBdatWriter subcat = Subcatchment();
    c.Damage(diagram, subcat);
    WriteProject(diagram, subcat);
    std::filesystem::remove(Folder.Path + "P7T3.N3");
    if (c.Pond.Bytes().size() > 256) Write("P7T3.N3", c.Pond.Bytes());
    Write("Main Street.pxp", "old");
    try {
      ImportVersion5Project(Folder.Path + "P7", NewFile());
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_THAT(error.Message, HasSubstr(c.Message));
      EXPECT_THAT(error.Message, HasSubstr(Folder.Path + "P7"));
    }
    EXPECT_EQ(ReadTestFile(NewFile()), "old");
  }
}

// Earlier storm names map to the shipped rainfall files' names.
TEST_F(Import5Test, StormNamesMap) {
  struct TCase {
    std::string Earlier;
    int Version;
    std::string Current;
  };
  const TCase cases[] = {
      {"II 24-HOUR x2", 1, "StormType=TYPE II 24-HR"},
      {"II 24-hour", 1, "StormType=TYPE II 24-hour"},
      {"FDOT 24-HR", 5, "StormType=FDOT  24-hr"},
      {"Spillway 6-HR", 5, "StormDurat=21600"},
      {"HUFF 1Q >10SM 6-HR", 5, "StormType=Huff 10-50sm 1Q"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Earlier);
    WriteProject(Diagram({.Version = c.Version, .StormType = c.Earlier}), Subcatchment());
    ImportVersion5Project(Folder.Path + "P7", NewFile());
    EXPECT_THAT(SplitTextLines(ReadTestFile(NewFile())), testing::Contains(c.Current));
  }
}

// Values an earlier file may hold that would break the new project: an outflow before any node,
// a V-notch of angle 0 (no coefficient can follow from it), a link file named by a DOS path.
TEST_F(Import5Test, HostileValuesConvertSafely) {
  TBdatWriter diagram(256);
  diagram.Record(1).Int16(5);
  for (int i = 0; i < 9; ++i) diagram.Real(0);
  diagram.Int16(3).Real(5).Str("TYPE II 24-HR").Str("SCS TR-20").Str("Stor-Ind+Trans").Str("Stor-Ind");
  diagram.Int16(0).Int16(60).Int16(2).Real(0).Int16(0).Str("SCS").Real(0.1).Int16(0);
  diagram.Record(2);
  diagram.Real(0).Real(0).Int16(0).Int16(0).Int16(4).Int16(9).Int16(0).Int16(0);  // no node yet
  diagram.Real(0).Real(2).Int16(3).Int16(1).Int16(4).Int16(2).Int16(0).Int16(0);
  diagram.Real(0).Real(0).Int16(4).Int16(2).Int16(0).Int16(0).Int16(0).Int16(0);
  Write("P7", diagram.Bytes());

  TBdatWriter pond = NodeFile(3, "Basin");
  pond.Int16(6).Int16(2).Int16(1).Int16(0).Int16(0).Real(0).Real(0).Real(100).Real(104).Real(0).Real(1);
  pond.Real(0).Int16(1).Int16(0).Int16(1).Int16(0);  // base flow, acres, cumulative, 1 step, no auto
  pond.Int16(1).Real(101).Int16(0).Real(1).Int16(0);  // a V-notch weir to the primary outflow
  pond.Real(0).Real(0).Real(0).Real(2);
  for (int i = 0; i < 6; ++i) pond.Real(0);
  pond.Real(0).Real(0);
  Write("P7T3.N1", pond.Bytes());
  TBdatWriter link = NodeFile(4, "Inflow");
  link.Int16(2).Str("..\\..\\ETC\\PASSWD.HYD").Int16(0).Int16(0).Int16(0).Int16(0).Real(0).Real(0).Real(1);
  Write("P7T4.N2", link.Bytes());

  ImportVersion5Project(Folder.Path + "P7", NewFile());
  const TStringList lines = SplitTextLines(ReadTestFile(NewFile()));
  EXPECT_THAT(lines, testing::Contains("Angle=0"));
  for (const std::string& line : lines) {
    EXPECT_NE(line.rfind("c=", 0), 0u) << "no coefficient from a notch of angle 0";
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  }
  EXPECT_THAT(lines, testing::Contains("File=PASSWD"));
  EXPECT_THAT(lines, testing::Contains("CumStore=43560")) << "acre-feet as cubic feet";
  EXPECT_EQ(lines[0], "[Pluvexis]");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Outflow=9L"), 0) << "an outflow of no node";
  TProject project;
  EXPECT_TRUE(project.OpenProject(NewFile(), false)) << Shown();
  EXPECT_EQ(project.Nodes.Count(), 2);
}

// Values the earlier program stored in a form the project file has no key for are mapped: a
// culvert given a diameter is round whatever width it also holds, a weir's contractions a whole
// number; the project opens, saves and opens again the same.
TEST_F(Import5Test, ValuesWithoutAKeyOfTheirOwnAreMapped) {
  // A name holding a tab and a NUL, which a project file could not keep.
  WriteProject(Diagram(), Subcatchment(75, std::string("Lot\tA") + '\0'));
  TBdatWriter pond = NodeFile(3, "Basin");
  pond.Int16(6).Int16(2).Int16(2).Int16(0).Int16(0).Real(0).Real(0).Real(100).Real(104).Real(0).Real(1);
  pond.Real(0).Int16(1).Int16(0).Int16(1).Int16(0);
  pond.Int16(5).Int16(2).Real(100).Real(102).Int16(0).Int16(0).Real(1).Real(1).Int16(0).Int16(0);
  for (double p : {18.0, 2.0, 0.0, 0.013, 50.0, 0.01, 0.5, 0.0, 0.0, 0.0}) pond.Real(p);  // culvert
  for (double p : {4.0, 1.0, 1.6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}) pond.Real(p);      // weir
  pond.Real(0).Real(0);
  Write("P7T3.N3", pond.Bytes());

  ImportVersion5Project(Folder.Path + "P7", NewFile());
  const TStringList lines = SplitTextLines(ReadTestFile(NewFile()));
  EXPECT_THAT(lines, testing::Contains("Diam=1.5"));
  EXPECT_THAT(lines, testing::Not(testing::Contains("Width=2")));
  EXPECT_THAT(lines, testing::Contains("Contractions=2"));
  EXPECT_THAT(lines, testing::Contains("Name=Lot A"));
  std::string saved;
  {
    TProject project;
    ASSERT_TRUE(project.OpenProject(NewFile(), false)) << Shown();
    ASSERT_TRUE(project.Save(true)) << Shown();
    saved = ReadTestFile(NewFile());
    project.CloseProject(true);
  }
  TProject reopened;
  ASSERT_TRUE(reopened.OpenProject(NewFile(), false)) << Shown();
  ASSERT_TRUE(reopened.Save(true)) << Shown();
  EXPECT_EQ(ReadTestFile(NewFile()), saved);
  reopened.CloseProject(true);
}

TEST_F(Import5Test, ImportNamesAreSafeFileNames) {
  EXPECT_EQ(MakeImportProjectName("Main \"A\" 1/2: x"), "Main 'A' 1-2- x");
}

}  // namespace
