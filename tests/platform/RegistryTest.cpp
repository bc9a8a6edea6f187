// Tests of the settings store: key and value semantics, the file's text form, atomic saving and
// tolerance of damaged files.
#include "platform/Registry.h"

#include <filesystem>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string EveryByte() {
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

TEST(Registry, UserStoreLivesInTheConfigFolder) {
  TempStoreFolder folder;
  EXPECT_EQ(UserStoreFolder(), folder.Path);
  EXPECT_EQ(RegistryStoreFile(TRegistryRoot::CurrentUser), folder.Path + "settings.ini");
}

TEST(Registry, UserStoreFolderFallsBackToXdgThenHome) {
  ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", std::nullopt);
  ScopedEnvironment xdg("XDG_CONFIG_HOME", "/xdg/config");
  ScopedEnvironment home("HOME", "/home/someone");
  EXPECT_EQ(UserStoreFolder(), "/xdg/config/Pluvexis/");
  {
    ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(UserStoreFolder(), "/home/someone/.config/Pluvexis/");
  }
  ScopedEnvironment noXdg("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(UserStoreFolder(), "/home/someone/.config/Pluvexis/");
}

TEST(Registry, KeysAndValuesIgnoreCaseAndKeepTheirOwn) {
  TempStoreFolder folder;
  TRegistry registry(TRegistryRoot::CurrentUser);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Pluvexis\\Settings", false));
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
  registry.WriteString("PrintDate", "1");
  registry.WriteString("PRINTDATE", "0");  // same value
  registry.WriteString("Sounds", "1");
  EXPECT_EQ(registry.ReadString("printdate"), "0");
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("PrintDate", "Sounds"));
  EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\pluvexis\\settings"));
  EXPECT_TRUE(registry.KeyExists("\\Software\\Pluvexis"));  // parents are created too
  ASSERT_TRUE(registry.OpenKey("\\software\\PLUVEXIS", false));
  EXPECT_THAT(registry.GetKeyNames(), ElementsAre("Settings"));
  EXPECT_FALSE(registry.ReadValue("Sounds").has_value());
}

TEST(Registry, RelativePathsStartAtTheCurrentKey) {
  TempStoreFolder folder;
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis", true));
  ASSERT_TRUE(registry.OpenKey("Pond\\Items", true));
  registry.WriteString("Key1", "a");
  EXPECT_TRUE(registry.KeyExists("\\Software\\Pluvexis\\Pond\\Items"));
  ASSERT_TRUE(registry.OpenKey("\\\\Software\\\\Pluvexis\\Pond\\Items\\", false));  // doubled and end "\"
  EXPECT_EQ(registry.ReadString("key1"), "a");
}

TEST(Registry, DeleteKeyTakesItsSubkeysAndNothingElse) {
  TempStoreFolder folder;
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Pond\\Items", true));
  registry.WriteString("a", "1");
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\PondX", true));
  registry.WriteString("b", "2");
  EXPECT_TRUE(registry.DeleteKey("\\Software\\Pluvexis\\pond"));
  EXPECT_FALSE(registry.DeleteKey("\\Software\\Pluvexis\\Pond"));
  EXPECT_FALSE(registry.KeyExists("\\Software\\Pluvexis\\Pond\\Items"));
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\PondX", false));
  EXPECT_EQ(registry.ReadString("b"), "2");
  EXPECT_TRUE(registry.DeleteValue("B"));
  EXPECT_FALSE(registry.DeleteValue("b"));
  EXPECT_THAT(registry.GetValueNames(), IsEmpty());
}

// Names and values with every byte, the separator, line ends, blanks at the ends and escape-like text
// must come back from the file exactly.
TEST(Registry, EveryByteRoundTripsThroughTheFile) {
  TempStoreFolder folder;
  const std::vector<std::pair<std::string, std::string>> values = {
      {"every byte", EveryByte()},
      {"a=b", "x=y=z"},
      {"line ends", "one\r\ntwo\rthree\nfour\n"},
      {" blanks ", "  both ends  "},
      {"[looks like a key]", "[Software]"},
      {";comment", "; not a comment"},
      {"#hash", "%41%%zz%"},
      {"", "default value"},
      {"empty", ""},
      {"\xC9t\xE9", "caf\xE9"},
  };
  {
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Odd]Key [x] %20", true));
    for (const auto& [name, value] : values) registry.WriteString(name, value);
    registry.Flush();
  }
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Odd]Key [x] %20", false));
  ASSERT_EQ(registry.GetValueNames().size(), values.size());
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    EXPECT_EQ(registry.ReadValue(name), value);
  }
  EXPECT_TRUE(registry.ValueExists("\xE9T\xC9"));  // Windows-1252 letters fold too
}

TEST(Registry, FileIsReadableText) {
  TempStoreFolder folder;
  {
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
    registry.WriteString("ImpPath", "c:\\pluvexis\\pxdata\\");
    registry.WriteString("Note", "a\r\nb");
  }  // the destructor flushes
  std::string text = ReadTestFile(folder.Path + "settings.ini");
  EXPECT_NE(text.find("\n[Software\\Pluvexis\\Settings]\nImpPath=c:\\pluvexis\\pxdata\\\nNote=a%0D%0Ab\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("[Software]"), std::string::npos) << "parents without values are implied";
}

TEST(Registry, DamagedFileKeepsWhatCanBeRead) {
  TempStoreFolder folder;
  std::string text =
      "garbage without separator\n"
      "orphan=before any key\n"
      "[Software\\Pluvexis\\Settings]\r\n"
      "Sounds=0\r\n";
  text += std::string("\x01\x02\xFF binary\0junk\n", 16);
  text +=
      "[broken key line\n"
      "Lost=value under a broken key\n"
      "  [Software\\Pluvexis\\Reports]  \n"
      "  Mine =kept=%zz\n";
  WriteTestFile(folder.Path + "settings.ini", text);
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", false));
  EXPECT_THAT(registry.GetValueNames(), ElementsAre("Sounds"));
  EXPECT_EQ(registry.ReadString("Sounds"), "0");
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Reports", false));
  EXPECT_EQ(registry.ReadString("Mine"), "kept=%zz");
  EXPECT_FALSE(registry.OpenKey("\\", false) && registry.ValueExists("orphan"));
}

// Many values in one key are read in about linear time (a quadratic reader would not finish).
TEST(Registry, LargeStoreIsReadWhole) {
  TempStoreFolder folder;
  std::string text = "[Software\\Pluvexis\\Settings]\n";
  const int count = 20000;
  for (int i = 0; i < count; ++i) text += "Value" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  WriteTestFile(folder.Path + "settings.ini", text);
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", false));
  EXPECT_EQ(registry.GetValueNames().size(), static_cast<size_t>(count));
  EXPECT_EQ(registry.ReadString("VALUE19999"), "19999");
  EXPECT_TRUE(registry.DeleteValue("value5"));
  EXPECT_EQ(registry.ReadString("Value6"), "6");
  EXPECT_EQ(registry.GetValueNames()[5], "Value6");
}

TEST(Registry, ChangesOfAnotherHandleAreKept) {
  TempStoreFolder folder;
  TRegistry first(TRegistryRoot::CurrentUser);
  TRegistry second(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(first.OpenKey("\\Software\\Pluvexis\\Settings", true));
  ASSERT_TRUE(second.OpenKey("\\Software\\Pluvexis\\Settings", true));
  first.WriteString("A", "1");
  second.WriteString("B", "2");
  first.Flush();
  second.Flush();
  TRegistry reader(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(reader.OpenKey("\\Software\\Pluvexis\\Settings", false));
  EXPECT_EQ(reader.ReadString("A"), "1");
  EXPECT_EQ(reader.ReadString("B"), "2");
}

TEST(Registry, SuccessfulSaveLeavesNoTemporaryFile) {
  TempStoreFolder folder;
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
  registry.WriteString("A", "1");
  registry.Flush();
  registry.WriteString("A", "2");
  registry.Flush();
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("settings.ini"));
}

// A write that fails half way (here: the file size limit) must leave the old file as it was.
TEST(Registry, FailedSaveLeavesTheOldFileIntact) {
  TempStoreFolder folder;
  {
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
    registry.WriteString("Company", "Old");
  }
  std::string before = ReadTestFile(folder.Path + "settings.ini");
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", false));
  registry.WriteString("Company", std::string(200000, 'x'));

  bool raised = false;
  {
    TFileSizeLimitScope limit(4096);
    try {
      registry.Flush();
    } catch (const Exception& error) {
      raised = true;
      EXPECT_NE(error.Message.find("settings.ini"), std::string::npos) << error.Message;
    }
  }

  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadTestFile(folder.Path + "settings.ini"), before);
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("settings.ini"));
  registry.Flush();  // the change is still pending and is saved once writing works again
  TRegistry reader(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(reader.OpenKey("\\Software\\Pluvexis\\Settings", false));
  EXPECT_EQ(reader.ReadString("Company").size(), 200000u);
}

TEST(Registry, SaveIntoAReadOnlyFolderLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
  TempStoreFolder folder;
  WriteTestFile(folder.Path + "settings.ini", "[Software\\Pluvexis\\Settings]\nA=old\n");
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", false));
  registry.WriteString("A", "new");
  std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  EXPECT_THROW(registry.Flush(), Exception);
  std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadTestFile(folder.Path + "settings.ini"), "[Software\\Pluvexis\\Settings]\nA=old\n");
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("settings.ini"));
}

TEST(Registry, SaveIntoAFolderThatCannotBeMadeRaises) {
  TempStoreFolder folder;
  WriteTestFile(folder.Path + "plain-file", "x");
  ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", folder.Path + "plain-file/sub");
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
  registry.WriteString("A", "1");
  EXPECT_THROW(registry.Flush(), Exception);
  EXPECT_EQ(ReadTestFile(folder.Path + "plain-file"), "x");
}

// A store file that exists but cannot be read (here a folder in its place) is never overwritten.
TEST(Registry, UnreadableStoreIsNotOverwritten) {
  TempStoreFolder folder;
  std::filesystem::create_directory(folder.Path + "settings.ini");
  WriteTestFile(folder.Path + "settings.ini/keep", "x");
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
  registry.WriteString("A", "1");
  EXPECT_THROW(registry.Flush(), Exception);
  EXPECT_EQ(ReadTestFile(folder.Path + "settings.ini/keep"), "x");
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("settings.ini"));
}

TEST(Registry, MachineStoreIsReadOnly) {
  TempStoreFolder folder;
  SetMachineStoreFile(folder.Path + "machine.ini");
  {
    TRegistry missing(TRegistryRoot::LocalMachine);
    EXPECT_FALSE(missing.OpenKey("\\Software\\Pluvexis", false));
  }
  WriteTestFile(folder.Path + "machine.ini", "[Software\\Pluvexis]\nDataDir1=/opt/pluvexis/data\n");
  TRegistry registry(TRegistryRoot::LocalMachine);
  EXPECT_TRUE(registry.ReadOnly());
  EXPECT_FALSE(registry.OpenKey("\\Software\\Other", true));
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis", false));
  EXPECT_EQ(registry.ReadString("DataDir1"), "/opt/pluvexis/data");
  EXPECT_THROW(registry.WriteString("DataDir1", "x"), Exception);
  SetMachineStoreFile("");
}

TEST(RegistryText, FormatAndParseAgree) {
  TRegistryKeyMap keys = ParseRegistryText("");
  ApplyRegistryChange(keys, {TRegistryChange::WriteValue, "A\\B", "n", "v"});
  ApplyRegistryChange(keys, {TRegistryChange::CreateKey, "A\\Empty", {}, {}});
  TRegistryKeyMap again = ParseRegistryText(FormatRegistryText(keys));
  ASSERT_EQ(again.size(), keys.size());
  for (const auto& [folded, key] : keys) {
    SCOPED_TRACE(folded);
    ASSERT_EQ(again.count(folded), 1u);
    EXPECT_EQ(again[folded].Path, key.Path);
    EXPECT_EQ(again[folded].Values, key.Values);
  }
}

}  // namespace
