// Tests of the settings store: key and value semantics, the file's text form, atomic saving and
// tolerance of damaged files.
#include "platform/Registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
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

// Every file below the folder with its bytes, folders marked with a trailing "/".
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_directory())
      contents[name + "/"] = {};
    else
      contents[name] = ReadTestFile(entry.path().string());
  }
  return contents;
}

// Ways a save of the store can fail. Each must raise and leave everything that stood before as it
// was: no half-written store, no temporary file, nothing overwritten.
TEST(Registry, FailedSavesLeaveWhatStoodBefore) {
  namespace fs = std::filesystem;
  struct TCase {
    const char* Name;
    // Makes the save fail; returns the store folder to use (the temporary folder by default).
    std::function<std::string(const std::string& folder)> Prepare;
    // Undoes what Prepare did to permissions, so that the folder can be removed.
    std::function<void(const std::string& folder)> Restore;
    bool WriteLimit;         // the write fails part-way, as on a full disk
    bool NeedsUnprivileged;  // the superuser may write anywhere
    const char* Reason = "";  // what the message must say of the failure
  };
  const auto none = [](const std::string&) {};
  const TCase cases[] = {
      {"a write that fails half way", [](const std::string& f) { return f; }, none, true, false},
      {"a read-only folder",
       [](const std::string& f) {
         fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec);
         return f;
       },
       [](const std::string& f) { fs::permissions(f, fs::perms::owner_all); }, false, true},
      {"a folder that cannot be made",
       [](const std::string& f) {
         WriteTestFile(f + "plain-file", "x");
         return f + "plain-file/sub/";
       },
       none, false, false},
      {"a folder that cannot be made in a read-only one (HOME, XDG_CONFIG_HOME)",
       [](const std::string& f) {
         fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec);
         return f + "Pluvexis/";
       },
       [](const std::string& f) { fs::permissions(f, fs::perms::owner_all); }, false, true,
       "cannot make the folder "},
      {"a store that exists but cannot be read (a folder in its place)",
       [](const std::string& f) {
         fs::remove(f + "settings.ini");
         fs::create_directory(f + "settings.ini");
         WriteTestFile(f + "settings.ini/keep", "x");
         return f;
       },
       none, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsUnprivileged && geteuid() == 0) continue;  // run unprivileged by the test wrapper
    TempStoreFolder folder;
    WriteTestFile(folder.Path + "settings.ini", "[Software\\Pluvexis\\Settings]\nCompany=Old\n");
    ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", c.Prepare(folder.Path));
    const auto before = FolderContents(folder.Path);

    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
    registry.WriteString("Company", std::string(200000, 'x'));
    {
      std::optional<TFileSizeLimitScope> limit;
      if (c.WriteLimit) limit.emplace(4096);
      try {
        registry.Flush();
        ADD_FAILURE() << "saved";
      } catch (const Exception& error) {
        EXPECT_NE(error.Message.find("settings.ini"), std::string::npos) << error.Message;
        EXPECT_THAT(error.Message, HasSubstr(c.Reason));
        EXPECT_THAT(error.Message, ::testing::Not(HasSubstr(std::strerror(ENOENT))));
      }
    }
    c.Restore(folder.Path);
    EXPECT_EQ(FolderContents(folder.Path), before);
    if (!c.WriteLimit) continue;
    // The change is still pending and is saved once writing works again.
    registry.Flush();
    TRegistry reader(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(reader.OpenKey("\\Software\\Pluvexis\\Settings", false));
    EXPECT_EQ(reader.ReadString("Company").size(), 200000u);
  }
}

// A store name that is no regular file of ours (a FIFO, a socket, a device link, another user's
// link) is neither waited on, nor replaced, nor written through.
TEST(Registry, AStoreThatIsNoRegularFileOfOursIsLeftAsItIs) {
  TempStoreFolder folder;
  const std::string others = folder.Path + "others/";
  std::filesystem::create_directory(others);
  const std::string store = folder.Path + "settings.ini";
  for (const TUnwritableName& name : MakeUnwritableNames(others)) {
    SCOPED_TRACE(name.Kind);
    std::filesystem::remove_all(store);
    std::filesystem::rename(others + name.Kind + ".pxp", store);
    const auto before = EntryIdentity(store);
    const pid_t child = fork();
    if (child == 0) {
      alarm(20);  // a blocked open ends the child by the signal instead of hanging the test
      TRegistry registry(TRegistryRoot::CurrentUser);
      if (!registry.OpenKey("\\Software\\Pluvexis\\Settings", true)) _exit(0);
      registry.WriteString("Company", "New");
      try {
        registry.Flush();
      } catch (const Exception&) {
        _exit(0);
      }
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(EntryIdentity(store), before);
  }
  if (geteuid() == 0) { EXPECT_EQ(ReadTestFile(others + "Victim.txt"), "precious"); }
}

// The settings folder named may be another user's link in a shared folder: it is not followed,
// so nothing of the user's settings lands in a folder that user may change at will.
TEST(Registry, AStoreFolderThatIsAnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a link away";
  TempStoreFolder folder;
  const std::string theirs = folder.Path + "theirs";
  std::filesystem::create_directory(theirs);
  std::filesystem::create_directory_symlink(theirs, folder.Path + "config");
  ASSERT_EQ(lchown((folder.Path + "config").c_str(), 54321, 54321), 0);
  const ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", folder.Path + "config/");
  TRegistry registry(TRegistryRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
  registry.WriteString("Company", "New");
  std::string refusal;
  try {
    registry.Flush();
  } catch (const Exception& error) {
    refusal = error.Message;
  }
  EXPECT_NE(refusal.find("the link " + folder.Path + "config belongs to another user"), std::string::npos)
      << refusal;
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
}

// A store folder named through a folder that does not exist yet: the save's own read of the store
// finds nothing there, and only once the save has made the folder does the name lead to a FIFO
// or a socket. The writer's look at the name, just before it replaces it, is what refuses it.
TEST(Registry, AStoreFoundOnlyOnceTheSaveMadeItsFolderIsLeftAsItIs) {
  TempStoreFolder folder;
  const std::string others = folder.Path + "others/";
  std::filesystem::create_directory(others);
  std::filesystem::create_directory(folder.Path + "config");
  const std::string store = folder.Path + "config/settings.ini";
  const ScopedEnvironment config("PLUVEXIS_CONFIG_DIR", folder.Path + "missing/../config/");
  for (const TUnwritableName& name : MakeUnwritableNames(others)) {
    // Links and folders are kept by the rename that would replace them; these two are not.
    if (std::string(name.Kind) != "Fifo" && std::string(name.Kind) != "Socket") continue;
    SCOPED_TRACE(name.Kind);
    std::filesystem::remove_all(folder.Path + "missing");
    std::filesystem::remove(store);
    std::filesystem::rename(others + name.Kind + ".pxp", store);
    const auto before = EntryIdentity(store);
    TRegistry registry(TRegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pluvexis\\Settings", true));
    registry.WriteString("Company", "New");
    try {
      registry.Flush();
      ADD_FAILURE() << "saved";
    } catch (const Exception& error) {
      EXPECT_THAT(error.Message, HasSubstr(name.Problem));
    }
    EXPECT_EQ(EntryIdentity(store), before);
  }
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
