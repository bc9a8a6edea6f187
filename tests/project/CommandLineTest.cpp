// The command line: how parameters split into names and switches, and the command text one copy
// of the program hands another.
#include "project/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The cases pass plain strings through a chain: CommandFromArguments joins an argument list into
// one command text, CommandParams cuts such a text back into parameters, and SplitCommandParam
// divides one parameter into a name and a switch. CommandHasSwitch and RemoveFirstSwitch work on
// the whole text. The last two tests run the chain end to end, so a change to how names are quoted
// has to be made on the writing and the reading side together. The tests share no state.
TEST(CommandLineTest, ParametersSplitIntoNameAndSwitch) {
  struct Case {
    const char* parameter;
    const char* name;
    const char* switches;
  };
  const Case cases[] = {
      {"/s", "", "/S"},
      {"/S", "", "/S"},
      {"/xa", "", "/XA"},
      {"Site.pxp", "Site.pxp", ""},
      {"Site.pxp/XA", "Site.pxp", "/XA"},
      {"Out.csv/xa", "Out.csv", "/XA"},
      {"/home/sam/My Sites/Site.pxp/IA", "/home/sam/My Sites/Site.pxp", "/IA"},
      // Folders are written with "/": a path never turns into a switch.
      {"/home/a.pxp", "/home/a.pxp", ""},
      {"/srv/a.pxp", "/srv/a.pxp", ""},
      {"/export/a.pxp", "/export/a.pxp", ""},
      {"/home/sam/Site", "/home/sam/Site", ""},
      // Only a known switch ends a name: an unknown one stays part of the path.
      {"/home/sam/XZ", "/home/sam/XZ", ""},
      // "/" and letters alone is a switch even when nobody knows it: its error says so.
      {"/home", "", "/HOME"},
      {"/Q", "", "/Q"},
      {"/", "/", ""},
      {"/S1", "/S1", ""},
      {"a/b.pxp", "a/b.pxp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    // The name keeps its case, while the switch comes back in capitals with its slash: Out.csv/xa
    // gives Out.csv and /XA. A part that is absent is an empty string.
    const TCommandParam split = SplitCommandParam(c.parameter);
    EXPECT_EQ(split.Name, c.name);
    EXPECT_EQ(split.Switch, c.switches);
  }
}

TEST(CommandLineTest, CommandsSplitAtBlanksOutsideQuotes) {
  struct Case {
    const char* command;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a.pxp  /S\tb.pxp", {"a.pxp", "/S", "b.pxp"}},
      {"\"/home/sam/My Sites/Site.pxp\" /S Out.csv/XA",
       {"/home/sam/My Sites/Site.pxp", "/S", "Out.csv/XA"}},
      {"\"\" x", {"x"}},
      {"\"/a b/c.pxp\"/XA", {"/a b/c.pxp/XA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Quotes group blanks and are then dropped, and text touching a closing quote joins the same
    // parameter. A quoted empty parameter vanishes, so "" x yields x alone.
    EXPECT_EQ(CommandParams(c.command), c.params);
  }
}

TEST(CommandLineTest, SwitchesAreFoundByTheSplitNotInsideNames) {
  struct Case {
    const char* command;
    const char* switches;
    bool found;
  };
  const Case cases[] = {
      {"a.pxp /S", "/S", true},
      {"a.pxp/s", "/S", true},
      {"/srv/a.pxp", "/S", false},
      {"/home/a.pxp", "/H", false},
      {"a.pxp /h", "/H", true},
      {"\"/x y/Sites.pxp\"", "/S", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Searching the text for "/H" would hit the folder in /home/a.pxp, so the answer has to come
    // from split parameters.
    EXPECT_EQ(CommandHasSwitch(c.command, c.switches), c.found);
  }
}

TEST(CommandLineTest, OnlyTheFirstSwitchIsRemoved) {
  struct Case {
    const char* command;
    const char* expected;
  };
  const Case cases[] = {
      {"a.pxp /E", "a.pxp"},
      {"/e a.pxp /E", "a.pxp /E"},
      {"a.pxp/E b.pxp", "a.pxp b.pxp"},
      {"/export/a.pxp /S", "/export/a.pxp /S"},
      {"\"/x y/a.pxp\" /E /C", "\"/x y/a.pxp\" /C"},
      {"/E", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The rest of the text must survive, including quotes around a name with blanks. In "/e a.pxp
    // /E" the lower-case switch matches first and the later one stays.
    EXPECT_EQ(RemoveFirstSwitch(c.command, "/E"), c.expected);
  }
}

TEST(CommandLineTest, ArgumentsBecomeACommandWithAbsoluteNames) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected;
  };
  const Case cases[] = {
      {"relative names gain the folder", {"Site.pxp", "sub/b.pxp"},
       "/work/Site.pxp /work/sub/b.pxp"},
      {"absolute names stay", {"/srv/a.pxp"}, "/srv/a.pxp"},
      {"switches stay as typed", {"/s", "Out.csv/xa", "/C"}, "/s /work/Out.csv/xa /C"},
      {"blanks are quoted", {"My Site.pxp", "/S"}, "\"/work/My Site.pxp\" /S"},
      {"empty arguments go", {"", "/E"}, "/E"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = CommandFromArguments(c.arguments, "/work/");
    EXPECT_EQ(command, c.expected);
  }
  // What the sender writes, the receiver reads back parameter by parameter.
  const std::string command = CommandFromArguments({"My Site.pxp/XA", "/S"}, "/my work/");
  // Folder and file name both hold a blank, so the quotes must cover the joined path. The /XA is
  // still attached to its name here; SplitCommandParam separates it later.
  EXPECT_EQ(CommandParams(command), (std::vector<std::string>{"/my work/My Site.pxp/XA", "/S"}));
}

TEST(CommandLineTest, ANameThatReadsLikeASwitchInAFolderIsAFile) {
  // The folder the program was started in, and a file named like a switch in it.
  const std::string folder = std::filesystem::temp_directory_path().string() + "/";
  for (const char* letter : {"e", "h", "a", "c", "E", "xa"}) {
    SCOPED_TRACE(letter);
    const std::string command = CommandFromArguments({letter}, folder);
    const std::vector<std::string> params = CommandParams(command);
    // This check is fatal because the lines below index params[0].
    ASSERT_EQ(params.size(), 1u);
    // The folder plus "e" has the same shape as a name followed by /E, yet the whole path must
    // come back as the name.
    EXPECT_EQ(SplitCommandParam(params[0]).Name, folder + letter);
    EXPECT_EQ(SplitCommandParam(params[0]).Switch, "");
    EXPECT_FALSE(CommandHasSwitch(command, "/E")) << "a file named e never closes the program";
    EXPECT_FALSE(CommandHasSwitch(command, "/H"));
    EXPECT_EQ(RemoveFirstSwitch(command, "/E"), command);
  }
}

TEST(CommandLineTest, AnArgumentHoldingQuotesOrControlCharactersArrivesWhole) {
  const std::vector<std::string> arguments = {
      "a\"b.pxp", "\"x", "x\"", "\"\"", "tab\there.pxp", "new\nline.pxp", "bell\a.pxp", "plain.pxp",
  };
  std::vector<std::string> expected;
  // The expected parameter is the folder followed by the argument's own characters, so "x becomes
  // /w/"x. Comparing whole lists also catches one argument arriving as two.
  for (const std::string& argument : arguments) expected.push_back("/w/" + argument);
  EXPECT_EQ(CommandParams(CommandFromArguments(arguments, "/w/")), expected);
}
