// Names of files and folders in the project text: every key that holds one keeps any name the
// file system allows through a save and a reopening, and the program finds the file it names;
// names written by Windows and by earlier versions read as they did.
#include "project/FileNameValue.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DataFolderScope.h"
#include "platform/MessageDialog.h"
#include "platform/RecordingCanvas.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "exchange/DrawingLink.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/ImageUtils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/TextNode.h"
#include "project/Uunits.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "runoff/CurveText.h"
#include "runoff/ExtData.h"
#include "runoff/IDF.h"
#include "runoff/Link.h"
#include "runoff/RainEvent.h"
#include "runoff/Storm.h"
#include "runoff/Subcat.h"
#include "runoff/UH.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Loads nothing but remembers the file it was asked for.
class TRecordingLoader : public TImageLoader {
public:
  std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool) override {
    Asked.push_back(fileName);
    return std::make_unique<TAnyImage>();
  }
  std::vector<std::string> Asked;
};

// The file the ground-cover table reads for the name (its reason when it finds none).
std::string GroundFileRead(const std::string& name, const TProject& p) {
  TStringList lines;
  std::string path, error;
  ReadDataFileLines(name, p.Path, Settings().DataFolder, lines, path, error);
  return error.empty() ? path : error;
}

// The file of a units set, once the set has loaded from it (its reason when it cannot).
std::string UnitsRead(TUnits& units) {
  try {
    units.EnsureLoaded();
  } catch (const Exception& error) {
    return error.Message;
  }
  return TUnits::UnitsFilePath(units.Name());
}

// The last file the loader was asked for whose name holds the word: a picture loads once, when
// first drawn or asked for, whoever asked.
std::string AskedFor(const TRecordingLoader& loader, const std::string& word) {
  for (auto name = loader.Asked.rbegin(); name != loader.Asked.rend(); ++name)
    if (ExtractFileName(*name).find(word) != std::string::npos) return *name;
  return {};
}

struct TPaintBoxStub : TPaintBox {
  void Invalidate() override {}
};

TSubcat& SubcatOf(TProject& p) { return static_cast<TSubcat&>(*p.FindNode("1S")); }
TLink& LinkOf(TProject& p) { return static_cast<TLink&>(*p.FindNode("1L")); }
TTextNode& TextOf(TProject& p) { return static_cast<TTextNode&>(*p.FindNode("1T")); }
TChamberPrefab& ChamberOf(TProject& p) {
  return static_cast<TChamberPrefab&>(*static_cast<TPond&>(*p.FindNode("1P")).GetStorage(0));
}
TRainEvent& EventOf(TProject& p) { return *p.RainEvents.FindByName("10-yr"); }

// The file a data-file reader opens for the name.
template <class TLoad>
std::string ReadBy(TLoad load, const std::string& name, const TProject& p) {
  TStringList lines;
  std::string path;
  load(name, p, lines, path);
  return path;
}

class FileNameValueTest : public ::testing::Test {
protected:
  FileNameValueTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = Root.Path + "data/";
    ResetShellServices();
    SetImageLoader(&Loader);
    MakeDataFolderWithUnits(Settings().DataFolder);
  }
  ~FileNameValueTest() override {
    SetImageLoader(nullptr);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  TempStoreFolder Root;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TRecordingLoader Loader;
  TRecordingCanvas Canvas;
  TPaintBoxStub PaintBox;
};

// A key that names a file: how a project is given the name, how it reads it back, and the file
// the program opens for it, found as the program finds it.
struct TNameKey {
  const char* Section;
  const char* Key;
  const char* Extension;  // of the file named
  bool StoredWithExtension;
  bool InDataFolder;  // else in the project's folder
  std::function<void(TProject&, const std::string&)> Set;
  std::function<std::string(TProject&)> Get;
  std::function<std::string(TProject&)> Found;
};

// Every key of the project text that names a file, but the project's own Name and Path.
std::vector<TNameKey> NameKeys(TRecordingLoader& loader) {
  return {
      {"[Pluvexis]", "InputUnits", ".pxu", false, true,
       [](TProject& p, const std::string& name) { p.SetInputUnits(name); },
       [](TProject& p) { return p.InputUnitsName(); },
       [](TProject& p) { return UnitsRead(*p.InputUnits); }},
      {"[Pluvexis]", "ReportUnits", ".pxu", false, true,
       [](TProject& p, const std::string& name) { p.SetReportUnits(name); },
       [](TProject& p) { return p.ReportUnitsName(); },
       [](TProject& p) { return UnitsRead(*p.ReportUnits); }},
      {"[Pluvexis]", "BGFile", ".png", true, false,
       [](TProject& p, const std::string& name) { p.BGFile = name; },
       [](TProject& p) { return p.BGFile; },
       [&loader](TProject& p) {
         p.DrawBackground(*p.Display);
         return AskedFor(loader, "BGFile");
       }},
      {"[Pluvexis]", "UH", ".puh", false, false,
       [](TProject& p, const std::string& name) { p.UH = name; },
       [](TProject& p) { return p.UH; },
       [](TProject& p) { return ReadBy(LoadUnitHydroFile, p.UH, p); }},
      {"[Pluvexis]", "IDFfile", ".pxi", false, false,
       [](TProject& p, const std::string& name) { p.IDFfile = name; },
       [](TProject& p) { return p.IDFfile; },
       [](TProject& p) { return ReadBy(LoadIDFFile, p.IDFfile, p); }},
      {"[Pluvexis]", "StormType", ".pxr", false, false,
       [](TProject& p, const std::string& name) { p.CurrentEvent().StormType = name; },
       [](TProject& p) { return p.CurrentEvent().StormType; },
       [](TProject& p) { return ReadBy(LoadRainfallFile, p.CurrentEvent().StormType, p); }},
      {"[Pluvexis]", "CNlookup", ".txt", true, false,
       [](TProject& p, const std::string& name) { p.CNlookup = name; },
       [](TProject& p) { return p.CNlookup; },
       [](TProject& p) { return GroundFileRead(p.CNlookup, p); }},
      {"[Pluvexis]", "GroundOverride", ".txt", true, false,
       [](TProject& p, const std::string& name) { p.GroundOverride = name; },
       [](TProject& p) { return p.GroundOverride; },
       [](TProject& p) { return GroundFileRead(p.GroundOverride, p); }},
      {"[Pluvexis]", "ImportAreas", ".dxf", true, false,
       [](TProject& p, const std::string& name) { p.ImportAreas = name; },
       [](TProject& p) { return p.ImportAreas; }, [](TProject& p) { return DrawingFileOf(p); }},
      {"[Pluvexis]", "ImportTc", ".csv", true, false,
       [](TProject& p, const std::string& name) { p.ImportTc = name; },
       [](TProject& p) { return p.ImportTc; },
       // As the flow-segment import reads its table.
       [](TProject& p) { return p.LocateFile(p.ImportTc, ".csv"); }},
      {"[EVENT]", "StormType", ".pxr", false, false,
       [](TProject& p, const std::string& name) {
         TRainEvent& event = *p.RainEvents.AddEvent();
         event.Name = "10-yr";
         event.StormType = name;
       },
       [](TProject& p) { return EventOf(p).StormType; },
       [](TProject& p) { return ReadBy(LoadRainfallFile, EventOf(p).StormType, p); }},
      {"[NODE]", "UH", ".puh", false, false,
       [](TProject& p, const std::string& name) {
         static_cast<TSubcat&>(*p.CreateNode(ntSubcat, "1S")).UHName = name;
       },
       [](TProject& p) { return SubcatOf(p).UHName; },
       [](TProject& p) { return ReadBy(LoadUnitHydroFile, SubcatOf(p).UHName, p); }},
      {"[NODE]", "File", ".pxe", true, false,
       [](TProject& p, const std::string& name) {
         TLink& link = static_cast<TLink&>(*p.CreateNode(ntLink, "1L"));
         link.LinkType = TLinkType::File;
         link.File = name;
       },
       [](TProject& p) { return LinkOf(p).File; },
       [](TProject& p) { return TExtData(LinkOf(p).File, p).Path; }},
      {"[NODE]", "ImageFile", ".png", true, false,
       [](TProject& p, const std::string& name) {
         static_cast<TTextNode&>(*p.CreateNode(ntText, "1T")).ImageFile = name;
       },
       [](TProject& p) { return TextOf(p).ImageFile; },
       [&loader](TProject& p) {
         TextOf(p).GetImage();
         return AskedFor(loader, "ImageFile");
       }},
      {"[NODE]", "Model", ".pxc", false, false,
       [](TProject& p, const std::string& name) {
         TPond& pond = static_cast<TPond&>(*p.CreateNode(ntPond, "1P"));
         static_cast<TChamberPrefab&>(pond.AppendStorage(static_cast<int>(TChamberType::Prefab)))
             .Model = name;
       },
       [](TProject& p) { return ChamberOf(p).Model; },
       [](TProject& p) {
         TStringList lines;
         TPrefabSpec3 found;
         OpenChamberFile(ChamberOf(p).Model, {}, p, lines, found);
         return found.Path;
       }},
  };
}

// A project whose folder, file and every named file hold a name of each kind is saved, opened
// again, and finds each file; the text holds each name as its key's value, plain where it can be.
TEST_F(FileNameValueTest, EveryKeyKeepsAnyNameThroughASaveAndFindsItsFile) {
  const std::vector<TNameKey> keys = NameKeys(Loader);
  std::set<std::pair<std::string, std::string>> untested;
  for (const TFileNameKey& key : FileNameKeys()) untested.insert({key.Section, key.Key});
  untested.erase({"[Pluvexis]", "Name"});  // the project file's own name and folder
  untested.erase({"[Pluvexis]", "Path"});
  for (const TNameKey& key : keys) untested.erase({key.Section, key.Key});
  EXPECT_THAT(untested, IsEmpty()) << "a key that names a file without a case here";

  struct Case {
    const char* kind;
    std::string name;
    bool plain;  // written as it is, not quoted
    bool utf8;   // the file in UTF-8, so that the name stands in it as it is
  };
  const std::vector<Case> cases = {
      {"a line break", "Storm\nA", false, false},
      {"letters of Windows-1252", "\xC3\xBCn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9", true, true},
      {"a CJK character", "\xE6\xB0\xB4", false, false},
      {"a backslash", "back\\slash", true, false},
  };
  const std::string inflow = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/runoff/link/Inflow.pxe");
  const std::string units = ReadTestFile(Settings().DataFolder + "English.pxu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string folder = Root.Path + c.name + "/";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string projectFile = folder + c.name + ".pxp";
    WriteTestFile(projectFile, "[Pluvexis]\r\nFileUnits=English\r\n");
    const auto stored = [&](const TNameKey& key) {
      return c.name + " " + key.Key + (key.StoredWithExtension ? key.Extension : "");
    };
    const auto fileOf = [&](const TNameKey& key) {
      return (key.InDataFolder ? Settings().DataFolder : folder) + stored(key) +
             (key.StoredWithExtension ? "" : key.Extension);
    };
    const std::map<std::string, std::string> contents = {{"File", inflow}, {"InputUnits", units},
                                                         {"ReportUnits", units}};
    for (const TNameKey& key : keys)
      WriteTestFile(fileOf(key), contents.contains(key.Key) ? contents.at(key.Key) : "x\r\n");
    {
      TProject project;
      ASSERT_TRUE(project.OpenProject(projectFile, true)) << Dialogs.Texts();
      for (const TNameKey& key : keys) key.Set(project, stored(key));
      project.Changed(false, true, false);
      ASSERT_TRUE(project.Save(true)) << Dialogs.Texts();
    }
    const std::string text = ReadTestFile(projectFile);
    Loader.Asked.clear();
    TProject reopened(&PaintBox, &Canvas);
    ASSERT_TRUE(reopened.OpenProject(projectFile, true)) << Dialogs.Texts();
    EXPECT_EQ(reopened.Name, c.name);
    EXPECT_EQ(reopened.Path, folder);
    for (const TNameKey& key : keys) {
      SCOPED_TRACE(std::string(key.Section) + " " + key.Key);
      EXPECT_EQ(key.Get(reopened), stored(key));
      EXPECT_EQ(key.Found(reopened), fileOf(key));
      // (A link's file loses the ".pxe" the reader adds back.)
      const std::string line = "\n" + std::string(key.Key) + "=" + c.name + " " + key.Key;
      EXPECT_EQ(text.find(line) != std::string::npos, c.plain) << text;
    }
    EXPECT_EQ(text.starts_with("\xEF\xBB\xBF"), c.utf8) << "UTF-8 only where a name needs it";
    EXPECT_THAT(Dialogs.Requests, IsEmpty()) << Dialogs.Texts();
    reopened.UnlockFile();
  }
}

// Names as files written before hold them: by Windows (in Windows-1252, "\" between folders)
// and by earlier versions here (the file system's own bytes, a file in UTF-8 or not).
TEST_F(FileNameValueTest, NamesWrittenBeforeReadAsTheyDid) {
  struct Case {
    const char* kind;
    std::string value;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"Windows-1252", "\xDC" "bersicht.png", "\xC3\x9C" "bersicht.png"},
      {"the file system's bytes", "\xC3\x9C" "bersicht.png", "\xC3\x9C" "bersicht.png"},
      {"a quote inside", "a\"b.png", "a\"b.png"},
      {"quoted and escaped", "\"a\\nb\\x01\\\\\"", "a\nb\x01\\"},
      {"a bad escape reads as written", "\"a\\qb\"", "\"a\\qb\""},
      {"a NUL reads as written", "\"a\\x00b\"", "\"a\\x00b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(FileNameFromValue(c.value), c.name);
    TProject project;
    LoadProjectFromStrings(project, {"[Pluvexis]", "FileUnits=English", "BGFile=" + c.value}, lmSkipDuplicates,
                           lsAllSections);
    EXPECT_EQ(project.BGFile, c.name);
  }

  // A Windows project's names with "\" between folders reach files in folders here.
  const std::string folder = Root.Path + "site/";
  std::filesystem::create_directories(folder + "data");
  WriteTestFile(folder + "data/Inflow.pxe",
                ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/runoff/link/Inflow.pxe"));
  WriteTestFile(folder + "data/Site Storm.pxr", "x\r\n");
  TProject project;
  project.Path = folder;
  EXPECT_EQ(TExtData("data\\Inflow.pxe", project).Path, folder + "data/Inflow.pxe");
  EXPECT_EQ(ReadBy(LoadRainfallFile, "data\\Site Storm", project), folder + "data/Site Storm.pxr");
}

// A name in a message (on standard error too) shows as it is where it can; quoted, only what would
// not show as it is gets an escape: accented letters stay letters beside an escaped line break.
TEST(PrintedFileNameTest, OnlyWhatDoesNotShowAsItIsIsEscaped) {
  struct Case {
    const char* kind;
    std::string name;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"plain UTF-8", "Caf\xC3\xA9 \xE6\xB0\xB4 \xF0\x9F\x8C\xA7.pxp", "Caf\xC3\xA9 \xE6\xB0\xB4 \xF0\x9F\x8C\xA7.pxp"},
      {"letters beside a line break", "Sit\xC3\xA9\nB", "\"Sit\xC3\xA9\\nB\""},
      {"letters beside a byte that is no UTF-8", "\xC3\xA9t\xC3\xA9 \xFF", "\"\xC3\xA9t\xC3\xA9 \\xff\""},
      {"a blank at the end", "\xC3\xA9 ", "\"\xC3\xA9 \""},
      {"a C1 control", "a\xC2\x85" "b", "\"a\\xc2\\x85" "b\""},
      {"a direction override", "gpj.\xE2\x80\xAE" "exe", "\"gpj.\\xe2\\x80\\xae" "exe\""},
      {"an overlong form", "\xC0\xAF", "\"\\xc0\\xaf\""},
      {"a cut character", "a\xE6\xB0", "\"a\\xe6\\xb0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(PrintedFileName(c.name), c.printed);
  }
}

}  // namespace
