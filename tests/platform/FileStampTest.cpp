// Tests of a file's stamp: the content hash it keeps (contents that differ anywhere, in the whole
// words it hashes a step at a time or in the bytes left over after them, hash apart) and a stamp
// taken as the file is read.
#include "platform/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>
#include <string>

#include "TempStoreFolder.h"
#include "TestFiles.h"

namespace {

TEST(FileStampTest, ContentsThatDifferInOneByteHashApart) {
  // 21 bytes: two whole words and five left over, so every kind of position is changed.
  const std::string text = "[Pluvexis]\r\nName=Pond";
  for (std::size_t at = 0; at < text.size(); ++at)
    for (const int flip : {0x01, 0x80, 0x20}) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      EXPECT_NE(ContentHash(changed), ContentHash(text)) << "byte " << at << " ^ " << flip;
    }
}

TEST(FileStampTest, ContentsThatDifferInLengthAloneHashApart) {
  // Zero bytes read like the padding of the last word: the length tells them apart.
  const std::string cases[] = {std::string(), std::string(1, '\0'), std::string(7, '\0'),
                               std::string(8, '\0'), std::string(9, '\0'), std::string("a"),
                               std::string("a\0", 2), std::string("abcdefgh"),
                               std::string("abcdefgh\0", 9)};
  for (const std::string& a : cases) {
    for (const std::string& b : cases) {
      if (&a != &b) {
        EXPECT_NE(ContentHash(a), ContentHash(b)) << a.size() << " against " << b.size();
      }
    }
  }
}

// Another program rewrites the file in place with as many bytes, its time moved on, just after
// the bytes were read and before the reading returned.
TEST(FileStampTest, AChangeMadeWhileTheFileIsReadIsNoticed) {
  const TempStoreFolder folder;
  const std::string file = folder.Path + "Site.pxp";
  WriteTestFile(file, "[Pluvexis]\r\nName=Before\r\n");
  TFileStamp stamp;
  const std::string bytes = stamp.Read(file, [](const std::string& name) {
    const std::string read = ReadTestFile(name);
    WriteTestFile(name, "[Pluvexis]\r\nName=Others\r\n");
    const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, name.c_str(), later, 0), 0);
    return read;
  });
  EXPECT_EQ(bytes, "[Pluvexis]\r\nName=Before\r\n");
  EXPECT_TRUE(stamp.Holds(bytes));
  EXPECT_TRUE(stamp.ChangedOnDisk(file));
}

// Other tools put a file's modification time back as they copy or unpack it (touch -r, cp -p,
// rsync -a, tar, unzip, sync clients): an edit of the same length then shows only in what no user
// can set back, the change time and the inode. What holds the same bytes is no change.
TEST(FileStampTest, AnEditWhoseTimeWasPutBackIsNoticed) {
  const TempStoreFolder folder;
  const std::string file = folder.Path + "Site.pxp";
  const std::string other = folder.Path + "Other.pxp";
  const std::string before = "[Pluvexis]\r\nName=Detention pond\r\n";
  const std::string after = "[Pluvexis]\r\nName=DETENTION POND\r\n";
  const timespec earlier[2] = {{1700000000, 0}, {1700000000, 0}};
  struct Case {
    const char* name;
    std::function<void()> change;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"rewritten in place, time put back",
       [&] { WriteTestFile(file, after); },
       true},
      {"replaced by a copy that kept its time",
       [&] {
         WriteTestFile(other, after);
         ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), earlier, 0), 0);
         ASSERT_EQ(rename(other.c_str(), file.c_str()), 0);
       },
       true},
      {"the same bytes written again", [&] { WriteTestFile(file, before); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(file, before);
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), earlier, 0), 0);
    TFileStamp stamp;
    stamp.Read(file, ReadTestFile);
    c.change();
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), earlier, 0), 0);
    EXPECT_EQ(stamp.ChangedOnDisk(file), c.changed);
  }
}

TEST(FileStampTest, AFileReadAndLeftAloneIsNotChangedAndAFailedReadRecordsNothing) {
  const TempStoreFolder folder;
  const std::string file = folder.Path + "Site.pxp";
  WriteTestFile(file, "[Pluvexis]\r\n");
  TFileStamp stamp;
  const std::string bytes = stamp.Read(file, ReadTestFile);
  EXPECT_TRUE(stamp.Holds(bytes));
  EXPECT_FALSE(stamp.ChangedOnDisk(file));
  EXPECT_THROW(stamp.Read(file, [](const std::string&) -> std::string {
                 throw std::runtime_error("unreadable");
               }),
               std::runtime_error);
  EXPECT_FALSE(stamp.Holds(bytes));
}

}  // namespace
