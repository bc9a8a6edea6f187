// Tests of lookup files and the cached data-folder lookups.
#include "project/Lookup.h"

#include <gtest/gtest.h>

#include "FakeUnitsProject.h"
#include "RaisedText.h"

namespace {

// Checks how lookup files become name and value records, how a name is found in them, and how
// TDataLookup answers from a file in the data folder. The direct tests load into a caller's
// vector, which lets them inspect what a failed load leaves behind.
const std::string LookupFolder = std::string(PLUVEXIS_FIXTURES) + "/lookup/";

// The records stay as the load left them, so the caller can look at them after the error.
std::string LoadError(const std::string& fileName, TLookupRecords& records) {
  return RaisedMessage([&] { LoadLookupFile(fileName, TUnitsSystem::English, records); });
}

}  // namespace

TEST(Lookup, ReadsRecordsInFileOrderAndConvertsUnits) {
  TLookupRecords records;
  LoadLookupFile(LookupFolder + "Kv.txt", TUnitsSystem::English, records);
  // "units=in": inches to feet. Keys after the first "[" line are not read.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Name, "Six inches");
  EXPECT_EQ(records[0].Value, 0.5);
  EXPECT_EQ(records[1].Name, "Thousands, with  inner blanks");
  EXPECT_DOUBLE_EQ(records[1].Value, 1200.5 / 12);
  EXPECT_EQ(records[2].Name, "short grass");

  // Loading into the same vector replaces its content: the count stays 3 instead of growing to 6.
  LoadLookupFile(LookupFolder + "Kv.txt", TUnitsSystem::Metric, records);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[0].Value, 0.1524);  // six inches in metres
}

TEST(Lookup, RecordValueIgnoresCase) {
  const TLookupRecords records = {{"Short Grass", 0.15}, {"short grass", 0.99}, {"Paved", 0.011}};
  // The first match in list order wins, so the later 0.99 is not reached.
  EXPECT_EQ(LookupRecordValue("SHORT GRASS", records, -1), 0.15);
  EXPECT_EQ(LookupRecordValue("gravel", records, -1), -1);
}

TEST(Lookup, ErrorsNameTheFile) {
  TLookupRecords records;
  EXPECT_EQ(LoadError(LookupFolder + "SFRC.txt", records),
            "Unknown data units: yards\rwhile loading lookup file " + LookupFolder + "SFRC.txt");

  const std::string message = LoadError(LookupFolder + "BadNumber.txt", records);
  EXPECT_NE(message.find("'x' is not a valid floating point value"), std::string::npos) << message;
  EXPECT_NE(message.find("\rwhile loading lookup file " + LookupFolder + "BadNumber.txt"),
            std::string::npos);
  ASSERT_EQ(records.size(), 2u);  // records before the bad line stay
  EXPECT_EQ(records[1].Name, "Two");

  const std::string missing = LoadError(LookupFolder + "Missing.txt", records);
  EXPECT_NE(missing.find("\rwhile loading lookup file " + LookupFolder + "Missing.txt"),
            std::string::npos);
  // The two records of the previous load are gone, so the list is emptied even when the file can't
  // be read.
  EXPECT_TRUE(records.empty());
}

TEST(Lookup, DataFolderLookupLoadsOnceAndFollowsTheSystem) {
  TDataFolderScope folder("lookup");
  TDataLookup kv(KvLookupFile);
  EXPECT_EQ(kv.Lookup("six INCHES", TUnitsSystem::English), 0.5);
  EXPECT_EQ(kv.Lookup("not in the file", TUnitsSystem::English), 0);
  // The same object has already answered 0.5 in English units, so a cached table must not serve
  // the other system: 6 x 0.0254 = 0.1524.
  EXPECT_DOUBLE_EQ(kv.Lookup("Six inches", TUnitsSystem::Metric), 0.1524);

  TDataLookup sfrc(SFRCLookupFile);
  try {
    sfrc.Lookup("One", TUnitsSystem::English);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Unknown data units: yards\rwhile loading lookup file " + LookupFolder +
                             "SFRC.txt");
  }
  // A failed load is tried again rather than answering from a half-read table.
  EXPECT_THROW(sfrc.Lookup("One", TUnitsSystem::English), Exception);
}
