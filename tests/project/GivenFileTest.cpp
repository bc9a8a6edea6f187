// The one rule from a name the user gives a command to the file the command acts on, the check of
// that very file, and the question before it is replaced.
#include "project/GivenFile.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

// The extension is added after the whole name unless the name already ends in it, whatever the
// case: "/p/R.old" becomes "/p/R.old.pxp", while "/p/Site.PXP" stays as typed. A trailing dot is
// not doubled, but a trailing blank is kept as part of the name.
TEST(GivenFile, TheNameTypedLeadsToItsOwnFileNeverOneBesideIt) {
  struct Case {
    const char* name;
    std::string given, extension, file;
  };
  // A dot in a folder's name, as in "/p.d/R", must not count as an extension of the file. The last
  // row also expects backslashes to come out as forward slashes.
  const Case cases[] = {
      {"another extension", "/p/R.old", ".pxp", "/p/R.old.pxp"},
      {"a dotted name", "/p/Lot 4.5", ".pxp", "/p/Lot 4.5.pxp"},
      {"none", "/p.d/R", ".pxp", "/p.d/R.pxp"},
      {"its own, in capitals", "/p/Site.PXP", ".pxp", "/p/Site.PXP"},
      {"two, the last its own", "/p/R.old.pxp", ".pxp", "/p/R.old.pxp"},
      {"a trailing dot", "/p/R.", ".pxp", "/p/R.pxp"},
      {"a trailing blank", "/p/R ", ".pxp", "/p/R .pxp"},
      {"a backup", "/p/R.pxp.bku", ".pxp", "/p/R.pxp.bku.pxp"},
      {"a drawing", "/p/site.dxf", ".csv", "/p/site.dxf.csv"},
      {"a project for a table", "/p/Site.pxp", ".csv", "/p/Site.pxp.csv"},
      {"a Windows folder that does not stand", "C:\\nowhere\\R", ".pxp", "C:/nowhere/R.pxp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GivenFile(c.given, c.extension), c.file);
  }
}

// Among a dialog's types, a name of one of them is that type's file as it stands; any other
// takes the chosen type's extension after what it has.
TEST(GivenFile, ANameOfOneOfTheTypesChoosesThatType) {
  const std::vector<std::string> kinds = {".emf", ".wmf", ".bmp", ".jpg"};
  struct Case {
    const char* name;
    std::string given;
    std::size_t chosen;
    std::string file;
    // The index in kinds of the type the file ends up with. It can differ from chosen: "Fig 3.JPG"
    // with 0 chosen yields 3.
    std::size_t kind;
  };
  const Case cases[] = {
      {"another type's name", "/p/Fig 3.JPG", 0, "/p/Fig 3.JPG", 3},
      {"a type none of them is", "/p/Fig 3.png", 0, "/p/Fig 3.png.emf", 0},
      {"none", "/p/Fig 3", 2, "/p/Fig 3.bmp", 2},
      {"a trailing dot", "/p/Fig.", 1, "/p/Fig.wmf", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is no index of the four kinds, so a call that left kind unset would fail the check below.
    std::size_t kind = 99;
    EXPECT_EQ(GivenFile(c.given, kinds, c.chosen, kind), c.file);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(GivenFile, TheFileActedOnIsTheFileChecked) {
  TempStoreFolder folder;
  const std::string& path = folder.Path;
  WriteTestFile(path + "R.old", "[Pluvexis]\r\n");
  WriteTestFile(path + "Site.pxp", "[Pluvexis]\r\n");
  std::filesystem::create_directories(path + "sub");
  // This folder's name already carries the extension, so typing "box" leads to "box.pxp" and meets
  // a folder only under the name acted on.
  std::filesystem::create_directories(path + "box.pxp");
  ASSERT_EQ(symlink((path + "Site.pxp").c_str(), (path + "Link.pxp").c_str()), 0);
  struct Case {
    const char* name;
    std::string given;
    TGivenUse use;
    // Empty when the file is accepted.
    std::string refusal;
  };
  const std::string project = "a project file";
  // A missing file is refused for Read and Delete but not for Write, which may create it. A folder
  // under the typed name is refused even for Write, although "sub.pxp" itself does not exist.
  const Case cases[] = {
      {"a file under the name typed, none under the name acted on", path + "R.old", TGivenUse::Read,
       "Cannot read \"" + path + "R.old.pxp\": there is no such file. The name given, \"" + path +
           "R.old\", is another file, which was left as it is: a project file's name ends in \".pxp\"."},
      {"nothing at all", path + "None", TGivenUse::Delete,
       "Cannot read \"" + path + "None.pxp\": there is no such file."},
      {"a folder typed", path + "sub", TGivenUse::Write,
       "Cannot read \"" + path + "sub\": it is a folder, not a project file."},
      {"a folder under the name acted on", path + "box", TGivenUse::Read,
       "Cannot read \"" + path + "box.pxp\": it is a folder, not a project file."},
      {"a project to read", path + "Site", TGivenUse::Read, ""},
      {"a link to one", path + "Link.pxp", TGivenUse::Read, ""},
      {"a new one to write", path + "R.old", TGivenUse::Write, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The verb is "read" in each row, so the refusals begin with "Cannot read" whatever the use
    // is.
    EXPECT_EQ(GivenFileRefusal("read", c.given, GivenFile(c.given, ".pxp"), c.use, project), c.refusal);
  }
}

// The question names the file the command writes, which the file dialog did not ask about; No is
// what Enter and an unattended run answer.
TEST(GivenFile, ReplacingIsAskedOfTheFileWritten) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "R.old.pxp";
  TScriptedMessageDialog dialogs;
  // Declared after dialogs, so the hook is gone before the object it refers to is destroyed.
  TMessageDialogHookScope hook(dialogs);
  EXPECT_TRUE(MayReplaceGivenFile(file)) << "nothing stands there";
  WriteTestFile(file, "x");
  EXPECT_TRUE(MayReplaceGivenFile(file, file)) << "the dialog asked about that very name";
  EXPECT_TRUE(dialogs.Requests.empty());
  // The dialog asked about "R.old" but "R.old.pxp" would be replaced, so the question is put; with
  // no answer scripted yet, the result is a refusal.
  EXPECT_FALSE(MayReplaceGivenFile(file, folder.Path + "R.old"));
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Text, file + " already exists.\rDo you want to replace it?");
  EXPECT_EQ(dialogs.Requests[0].DefaultButton, mrNo);
  dialogs.Answer(mrYes);
  // Without a second argument no earlier question is assumed, so an existing file needs the Yes
  // scripted above.
  EXPECT_TRUE(MayReplaceGivenFile(file));
}

}  // namespace
