// The override file written from a project's rows: the previous file's rows are carried along
// only when every one of them can be read back.
#include "exchange/GroundOverrideFile.h"

#include <gtest/gtest.h>

#include "RaisedText.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

TEST(GroundOverrideFile, APreviousFileIsCarriedAlongOnlyWhenItCanBeReadBack) {
  TempStoreFolder folder;
  const TGroundList own = {ParseGroundDataRow(" 3,,,,70,,,,,,,,", false, goProject)};
  WriteTestFile(folder.Path + "CO-Old.txt", "Format=CSV\r\nLine= 12,,,39,61,74,80,Lawn,,,,,\r\n");
  const TStringList lines = GroundOverrideFileLines(folder.Path, "CO-Old.txt", own);
  EXPECT_EQ(lines, (TStringList{"// Pluvexis custom Ground Cover Override File", "", "Format=CSV", "",
                                "// Contents of previous override file: CO-Old.txt", "Line= 12,,,39,61,74,80,Lawn,,,,,",
                                "", "// Manual Overrides", "Line= 3,,,,70,,,,,,,,"}));
  // Carried along, a row at fault would make a file that is refused when it is read.
  WriteTestFile(folder.Path + "CO-Old.txt", "Format=CSV\r\nLine= 12,,,39,61,74,80,Lawn,,,,,\r\nLine= 13,,,39,105,74,80,,,,,,\r\n");
  EXPECT_EQ(RaisedMessage([&] { GroundOverrideFileLines(folder.Path, "CO-Old.txt", own); }),
            folder.Path + "CO-Old.txt, line 3, curve number of soil group B: Curve number 105 out of range (0 to 100)");
}

}  // namespace
