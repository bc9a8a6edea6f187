// The message dialog's rules through a scripted dialog, and the small program services.
#include "project/Utils.h"

#include "platform/OneCopy.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "CommaLocale.h"
#include "Version.h"
#include "platform/Services.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

// Keeps the last text handed over, so a test can compare exactly what a Copy put there. A second
// SetText replaces the first; only SetCount still tells that there were two.
class FakeClipboard : public TClipboardService {
public:
  void SetText(const std::string& text) override {
    Text = text;
    ++SetCount;
  }
  std::string GetText() override { return Text; }
  std::string Text;
  int SetCount = 0;
};

// Records played files and beeps in two lists, each in call order. The order between a beep and a
// file can't be read from them.
class FakeSound : public TSoundService {
public:
  void PlaySoundFile(const std::string& fileName) override { Files.push_back(fileName); }
  void Beep(int dialogKind) override { Beeps.push_back(dialogKind); }
  std::vector<std::string> Files;
  std::vector<int> Beeps;
};

// Counts the rounds of event processing instead of doing any, so a delay can be tested without a
// user interface.
class FakeEventPump : public TEventPumpService {
public:
  void ProcessMessages() override { ++Rounds; }
  int Rounds = 0;
};

// Returns at once and counts the call. A test can thus prove that the wait was asked for without a
// splash screen to wait on.
class FakeMainWindow : public TMainWindowService {
public:
  void WaitWhileSplashShown() override { ++SplashWaits; }
  int SplashWaits = 0;
};

// Every test gets a scripted dialog, fake services and an empty suppressed-message set.
class UtilsTest : public testing::Test {
protected:
  // The settings are copied before anything changes them, so that whatever a test sets in the
  // shared settings is undone as a whole. The services receive plain pointers to this fixture's
  // members, which is why TearDown must take them back before the members are destroyed.
  void SetUp() override {
    savedSettings = Settings();
    Settings().SkipMesgs.reset();
    PlatformServices().Clipboard = &clipboard;
    PlatformServices().Sound = &sound;
    PlatformServices().EventPump = &eventPump;
    ShellServices().MainWindow = &mainWindow;
  }
  // Runs before the fixture's members are destroyed, so after the two resets the global services
  // no longer point at the fakes. Without them the next user of a service would follow a pointer
  // to a dead object.
  void TearDown() override {
    ResetPlatformServices();
    ResetShellServices();
    Settings() = savedSettings;
  }

  TScriptedMessageDialog dialog;
  // Must stay below the dialog it is built on: members are constructed in this order and destroyed
  // in reverse, so the hook is gone before the dialog is.
  TMessageDialogHookScope hookScope{dialog};
  FakeClipboard clipboard;
  FakeSound sound;
  FakeEventPump eventPump;
  FakeMainWindow mainWindow;

private:
  TProgramSettings savedSettings;
};

TEST_F(UtilsTest, TickedSuppressBitIsNeverAskedAgain) {
  // Answers are scripted ahead of the call: first the button that the dialog reports, then whether
  // its box is ticked.
  dialog.Answer(mrYes, true);
  // The sixth argument is the suppress bit and the one before it the result for a suppressed
  // message. While the dialog is shown the scripted mrYes comes back, not that mrNo.
  EXPECT_EQ(ShowMessageDlg("Use the new table?", mtConfirmation, mbYes | mbNo, {}, mrNo, 22, 6053), mrYes);
  EXPECT_TRUE(Settings().SkipMesgs.test(22));
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_EQ(dialog.Requests[0].CheckBoxCaption, "Don't show this message again");

  // Suppressed: nothing shown, no beep, the caller's result.
  sound.Beeps.clear();
  // The same call now gives mrNo: the caller's fallback is returned, not the mrYes that was
  // answered when the box was ticked.
  EXPECT_EQ(ShowMessageDlg("Use the new table?", mtConfirmation, mbYes | mbNo, {}, mrNo, 22, 6053), mrNo);
  EXPECT_EQ(dialog.Requests.size(), 1u);
  EXPECT_TRUE(sound.Beeps.empty());
  EXPECT_EQ(mainWindow.SplashWaits, 2) << "the splash screen is waited for even then";
}

// What a dialog with a suppress bit shows, and what a tick in its box stores, by bit and answer.
TEST_F(UtilsTest, SuppressBitsShowTheBoxAndATickedAnswerStoresThem) {
  struct Case {
    const char* Name;
    // Zero stands for a message that can't be suppressed, so the box is expected exactly when the
    // bit is above 0.
    int Bit;
    TMsgDlgButtons Buttons;
    int Answer;
    bool Ticked;
    const char* Shown;  // the text as the dialog shows it
    bool Stored;        // the bit is set afterwards
  };
  const Case cases[] = {
      {"no bit: no box and no room for one", 0, mbOK, mrOk, true, "Done", false},
      {"a bit adds three lines of room for the box", 7, mbOK, mrOk, false, "Done\r\r\r", false},
      {"ticked and confirmed stores the bit", 22, mbOK | mbCancel, mrOk, true, "Done\r\r\r", true},
      {"ticked and cancelled stores nothing", 22, mbOK | mbCancel, mrCancel, true, "Done\r\r\r",
       false},
      {"unticked stores nothing", 22, mbOK | mbCancel, mrOk, false, "Done\r\r\r", false},
      {"bits above 55 show the box but are never stored", 56, mbOK, mrOk, true, "Done\r\r\r",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Needed for each case: the third one stores bit 22 and the two after it use the same bit, so
    // they would be suppressed and never reach the dialog.
    Settings().SkipMesgs.reset();
    dialog.Requests.clear();
    dialog.Answer(c.Answer, c.Ticked);
    EXPECT_EQ(ShowMessageDlg("Done", mtInformation, c.Buttons, {}, mrOk, c.Bit), c.Answer);
    ASSERT_EQ(dialog.Requests.size(), 1u);
    const TMessageDialogRequest& request = dialog.Requests[0];
    EXPECT_EQ(request.Text, c.Shown);
    EXPECT_EQ(request.HasCheckBox(), c.Bit > 0);
    EXPECT_EQ(request.SuppressBit, c.Bit);
    EXPECT_EQ(request.SuppressedResult, mrOk) << "the caller's result, kept with the request";
    // Counting the set bits also catches a wrong one being stored, which a test of the expected
    // bit alone would miss.
    EXPECT_EQ(Settings().SkipMesgs.count(), c.Stored ? 1u : 0u);
    // The bit is looked up only for a case that stores it, so bit 56, which is never stored, isn't
    // passed to test().
    EXPECT_TRUE(!c.Stored || Settings().SkipMesgs.test(static_cast<std::size_t>(c.Bit)));
  }
}

// The prefix number is the help context less 9000, for contexts from 9100 to 9999: 9447 gives 447
// and 9100 gives 100, while 9099 and 10000 leave the text as it is. The word before the number
// follows the kind, with "Message" for both information and confirmation. Any context other than 0
// in the table brings the Help button, numbered or not.
TEST_F(UtilsTest, PrefixCaptionAndHelpButton) {
  struct Case {
    const char* name;
    TMsgDlgType kind;
    int helpContext;
    const char* caption;
    const char* text;
    bool help;
  };
  const Case cases[] = {
      {"error 9447", mtError, 9447, "Pluvexis Error", "Error 447:  Bad", true},
      {"information 9447", mtInformation, 9447, "Pluvexis Information", "Message 447:  Bad", true},
      {"warning 9447", mtWarning, 9447, "Pluvexis Warning", "Warning 447:  Bad", true},
      {"confirmation 9447", mtConfirmation, 9447, "Pluvexis Confirm", "Message 447:  Bad", true},
      {"custom is an error", mtCustom, 9447, "Pluvexis Error", "Error 447:  Bad", true},
      {"lowest numbered context", mtError, 9100, "Pluvexis Error", "Error 100:  Bad", true},
      {"highest numbered context", mtError, 9999, "Pluvexis Error", "Error 999:  Bad", true},
      {"just below the numbered range", mtError, 9099, "Pluvexis Error", "Bad", true},
      {"above the numbered range", mtError, 10000, "Pluvexis Error", "Bad", true},
      {"6073: no prefix but Help", mtConfirmation, 6073, "Pluvexis Confirm", "Bad", true},
      {"0: no Help", mtError, 0, "Pluvexis Error", "Bad", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No answer is scripted here, as only the request is looked at. Clearing the list keeps each
    // case's request at index 0.
    dialog.Requests.clear();
    // The caller's Help bit is overruled by the help context.
    ShowMessageDlg("Bad", c.kind, mbOK | mbHelp, {}, mrNone, 0, c.helpContext);
    ASSERT_EQ(dialog.Requests.size(), 1u);
    const TMessageDialogRequest& request = dialog.Requests[0];
    EXPECT_EQ(request.Caption, c.caption);
    EXPECT_EQ(request.Text, c.text);
    EXPECT_EQ((request.Buttons & mbHelp) != 0, c.help);
    EXPECT_EQ(request.HelpContext, c.helpContext);
    EXPECT_NE(request.Kind, mtCustom);
  }
}

// One call for each kind, in the order of their numeric values, so the recorded beeps should count
// up from 0.
TEST_F(UtilsTest, BeepsWithTheKindAsGiven) {
  for (TMsgDlgType kind : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom})
    ShowMessageDlg("x", kind, mbOK);
  // The last beep is 4 and not the 1 of an error. The sound therefore gets the caller's kind,
  // before custom is turned into error for the dialog.
  EXPECT_EQ(sound.Beeps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(dialog.Requests.back().Kind, mtError) << "custom is shown as an error";
}

// The mbYesToAll bit serves as the Copy button. Warnings, errors and custom messages get it
// unasked; information and confirmation get it only when the caller passes the bit.
TEST_F(UtilsTest, CopyButtonForWarningsErrorsAndOnRequest) {
  struct Case {
    const char* name;
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
    bool copy;
  };
  const Case cases[] = {
      {"warning", mtWarning, mbOK, true},
      {"error", mtError, mbOK, true},
      {"custom", mtCustom, mbOK, true},
      {"information", mtInformation, mbOK, false},
      {"confirmation", mtConfirmation, mbYes | mbNo, false},
      {"information asking for it", mtInformation, mbOK | mbYesToAll, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.Requests.clear();
    ShowMessageDlg("x", c.kind, c.buttons);
    // at() throws when no request was recorded, where plain indexing of an empty list would be
    // undefined.
    const TMessageDialogRequest& request = dialog.Requests.at(0);
    // The Copy bit is masked out on both sides because it may have been added or passed in. The
    // remaining buttons must arrive unchanged.
    EXPECT_EQ(request.Buttons & ~mbYesToAll, c.buttons & ~mbYesToAll);
    EXPECT_EQ((request.Buttons & mbYesToAll) != 0, c.copy);
    EXPECT_EQ(request.CopyCaption, c.copy ? "Copy" : "");
    EXPECT_EQ(request.CopyHint, c.copy ? "Copy message to clipboard" : "");
  }
}

// Copy doesn't end the call. The message goes to the clipboard, a confirmation is shown through
// the same dialog, and the original message is asked again until another button is chosen. The
// three scripted answers are used up in that order, and only the last one reaches the caller.
TEST_F(UtilsTest, CopyPutsTheMessageOnTheClipboardConfirmsAndAsksAgain) {
  dialog.Answer(mrYesToAll);  // Copy
  dialog.Answer(mrOk);        // the confirmation
  dialog.Answer(mrCancel);    // the error again
  EXPECT_EQ(ShowMessageDlg("Disk full", mtError, mbOK | mbCancel, {}, mrNone, 0, 9447), mrCancel);
  // The copied text is the caption, an empty line, the message with its prefix and a closing
  // carriage return. The 447 comes from help context 9447.
  EXPECT_EQ(clipboard.Text, "Pluvexis Error\r\rError 447:  Disk full\r");
  ASSERT_EQ(dialog.Requests.size(), 3u);
  const TMessageDialogRequest& confirmation = dialog.Requests[1];
  // The three trailing returns are the room for the check box, since the confirmation has a
  // suppress bit of its own, 29.
  EXPECT_EQ(confirmation.Text, "Message has been copied to the clipboard\r\r\r");
  EXPECT_EQ(confirmation.Kind, mtInformation);
  // Being an information message, the confirmation has no Copy button, so copying can't be started
  // again from it.
  EXPECT_EQ(confirmation.Buttons, mbOK);
  EXPECT_EQ(confirmation.SuppressBit, 29);
  EXPECT_EQ(confirmation.HelpContext, 0);
  EXPECT_EQ(dialog.Requests[2].Text, dialog.Requests[0].Text);
  EXPECT_EQ(dialog.Requests[2].Buttons, dialog.Requests[0].Buttons);
}

TEST_F(UtilsTest, SuppressedCopyConfirmationStillCopies) {
  // Bit 29 belongs to the copy confirmation, so that message is suppressed while the warning
  // itself still shows.
  Settings().SkipMesgs.set(29);
  dialog.Answer(mrYesToAll);
  // A suppressed confirmation takes no answer from the script, so this one goes to the warning
  // when it is asked again.
  dialog.Answer(mrOk);
  EXPECT_EQ(ShowMessageDlg("Careful", mtWarning, mbOK), mrOk);
  EXPECT_EQ(clipboard.Text, "Pluvexis Warning\r\rCareful\r");
  // Both requests are the warning, before and after the copy.
  EXPECT_EQ(dialog.Requests.size(), 2u);
}

// A fourth argument that isn't empty adds an Ignore button and becomes its caption. Unlike Copy,
// that button closes the dialog, and the caller learns of it as mrIgnore.
TEST_F(UtilsTest, ExtraCaptionAddsAnIgnoreButton) {
  dialog.Answer(mrIgnore);
  EXPECT_EQ(ShowMessageDlg("Calculation failed", mtError, mbOK, "Details"), mrIgnore);
  // The mbYesToAll bit is the Copy button that an error gets in any case.
  EXPECT_EQ(dialog.Requests[0].Buttons, mbOK | mbIgnore | mbYesToAll);
  EXPECT_EQ(dialog.Requests[0].IgnoreCaption, "Details");

  // When Ignore is there already, it stays the plain Ignore button.
  ShowMessageDlg("Calculation failed", mtError, mbAbort | mbIgnore, "Details");
  EXPECT_EQ(dialog.Requests[1].Buttons, mbAbort | mbIgnore | mbYesToAll);
  EXPECT_EQ(dialog.Requests[1].IgnoreCaption, "");
}

// The function only builds the exception, so a caller has to write the throw itself. Calling it as
// a plain statement would let the program run on.
TEST_F(UtilsTest, InternalErrorIsReturnedNotThrown) {
  const Exception error = InternalError("Tc type mismatch");
  EXPECT_EQ(error.Message, "Internal error: Tc type mismatch");
  EXPECT_EQ(error.HelpContext, 9900);
}

// A command naming a project by a path of the longest a project may have (4,072 bytes) travels;
// one longer than the channel carries is said, never sent cut short.
TEST_F(UtilsTest, CommandTextUpToWhatTheChannelCarries) {
  // The path is a slash, 4,067 letters and ".pxp", together 4,072 bytes. With the "/O " switch and
  // the two quotes the command is 4,077 bytes long.
  const std::string longestPath = "/O \"/" + std::string(4067, 'p') + ".pxp\"";
  EXPECT_EQ(CommandToAtom(longestPath), longestPath);
  // Exactly the limit still passes, which fixes the comparison as "longer than" and not "at
  // least".
  const std::string longest(TOneCopy::MaxCommandLength, 'x');
  EXPECT_EQ(CommandToAtom(longest), longest);
  // An empty command also gives an empty result. The return value alone therefore can't tell a
  // refused command from an empty one; only the message does.
  EXPECT_EQ(CommandToAtom(""), "");
  EXPECT_TRUE(dialog.Requests.empty());

  // The switch with its blank takes 3 bytes, and 3 + (MaxCommandLength - 2) is one more than the
  // limit. That sum is the length the message has to name.
  const std::string tooLong = "/O " + std::string(TOneCopy::MaxCommandLength - 2, 'p');
  EXPECT_EQ(CommandToAtom(tooLong), "");
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_EQ(dialog.Requests[0].Text,
            "Pluvexis command too long (" + std::to_string(TOneCopy::MaxCommandLength + 1) + "):\r\r" + tooLong);
  EXPECT_EQ(dialog.Requests[0].Kind, mtError);
  EXPECT_EQ(dialog.Requests[0].Buttons, mbOK | mbYesToAll);
}

// Even a delay of 0 runs one round of events. How many rounds fit into a longer delay depends on
// the machine, so only the lower bound is tested.
TEST_F(UtilsTest, DelayPumpsEventsAtLeastOnce) {
  DelayProcessingMessages(0);
  EXPECT_GE(eventPump.Rounds, 1);
  // Without this the round counted for the delay of 0 would already satisfy the next check.
  eventPump.Rounds = 0;
  DelayProcessingMessages(3);
  EXPECT_GE(eventPump.Rounds, 1);
}

// The program's own sounds are found by joining ProgramFolder and the file name, with no separator
// put between them, so the folder must end in a slash. A file given by the caller is played under
// the path it came with.
TEST_F(UtilsTest, SoundsFollowTheSetting) {
  Settings().ProgramFolder = "/opt/pluvexis/";
  Settings().Sounds = true;
  PlayCalcSound();
  PlayImportSound();
  PlaySoundFile("/tmp/x.wav");
  EXPECT_EQ(sound.Files, (std::vector<std::string>{"/opt/pluvexis/Calc.wav", "/opt/pluvexis/Import.wav", "/tmp/x.wav"}));
  Settings().Sounds = false;
  PlayCalcSound();
  PlayImportSound();
  // Still the three files from above: with Sounds off, neither call reached the sound service.
  EXPECT_EQ(sound.Files.size(), 3u);
}

// Each folder is DataFolder with a fixed name and a closing slash appended, so DataFolder must
// itself end in one. Unit hydrographs share the Rainfall folder.
TEST_F(UtilsTest, DataFolders) {
  Settings().DataFolder = "/srv/data/";
  EXPECT_EQ(GetRainfallFolder(), "/srv/data/Rainfall/");
  EXPECT_EQ(GetIDFFolder(), "/srv/data/IDF/");
  EXPECT_EQ(GetUnitHydrographFolder(), "/srv/data/Rainfall/");
  EXPECT_EQ(GetChambersFolder(), "/srv/data/Chambers/");
}

TEST(UtilsVersionTest, VersionTexts) {
  struct Case {
    const char* name;
    // The numbers are major, minor, release and build, in that order.
    TBuildInfo info;
    const char* version;
    const char* fullVersion;
    double numeric;
  };
  // The minor number is padded to two digits, and builds 1 to 26 become the letters a to z. The
  // numeric form adds minor/100, release/10,000 and build/1,000,000 to the major number: 10 + 0.02
  // + 0.0003 + 0.000002 is 10.020302. A minor number of 100 carries into the whole part, so 1.100
  // release 4 build 27 gives 2.000427.
  const Case cases[] = {
      {"release 3 build 2", {10, 2, 3, 2, {}}, "10.02", "10.02-3b", 10.020302},
      {"build 0 has no letter", {10, 2, 3, 0, {}}, "10.02", "10.02-3", 10.0203},
      {"build 26 is z", {1, 15, 0, 26, {}}, "1.15", "1.15-0z", 1.150026},
      {"build 27 has no letter", {1, 100, 4, 27, {}}, "1.100", "1.100-4", 2.000427},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VersionText(c.info), c.version);
    EXPECT_EQ(FullVersionText(c.info), c.fullVersion);
    EXPECT_NEAR(NumericVersion(c.info), c.numeric, 1e-12);
  }
  const TBuildInfo& program = ProgramBuildInfo();
  EXPECT_EQ(program.Major, PLUVEXIS_VERSION_MAJOR);
  EXPECT_EQ(program.Minor, PLUVEXIS_VERSION_MINOR);
  EXPECT_EQ(program.Release, PLUVEXIS_VERSION_PATCH);
  EXPECT_EQ(program.Build, PLUVEXIS_VERSION_BUILD);
  // Called without an argument, the function describes the running program.
  EXPECT_EQ(VersionText(), VersionText(program));
}

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment {
public:
  LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(names[i]);
      // The value is copied into a string because the pointer from getenv may no longer be valid
      // once the variable is changed.
      if (value) saved[i] = value;
    }
  }
  // A variable that didn't exist before is removed again rather than left behind as an empty one.
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) Set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
  }
  // Null removes the variable, while an empty string sets it to empty. The environment belongs to
  // the whole process, so no other thread may read it meanwhile.
  void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

private:
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // No value means that the variable was not set, which is kept apart from one that was set to an
  // empty text.
  std::optional<std::string> saved[3];
};

// The first variable that isn't empty decides, in the order LC_ALL, LC_CTYPE, LANG. Its territory
// is the part after the underscore, up to a dot or an at sign: "fr_CA.UTF-8@euro" gives CA and so
// CAN. A two-letter code without an entry is returned as it is, and a name without such a code
// falls back to USA.
TEST(UtilsSystemTest, LocaleCountry) {
  struct Case {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* country;
  };
  const Case cases[] = {
      {"United States", nullptr, nullptr, "en_US.UTF-8", "USA"},
      {"Germany", nullptr, nullptr, "de_DE.UTF-8", "DEU"},
      {"United Kingdom without a code set", nullptr, nullptr, "en_GB", "GBR"},
      {"modifier", nullptr, nullptr, "fr_CA.UTF-8@euro", "CAN"},
      {"lower-case territory", nullptr, nullptr, "en_us", "USA"},
      {"unlisted country keeps its code", nullptr, nullptr, "sr_RS@latin", "RS"},
      {"C locale names no country", nullptr, nullptr, "C", "USA"},
      {"POSIX names no country", nullptr, nullptr, "POSIX", "USA"},
      {"UN region code is no country", nullptr, nullptr, "es_419.UTF-8", "USA"},
      {"nothing set", nullptr, nullptr, nullptr, "USA"},
      {"LC_ALL comes first", "nl_NL.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "NLD"},
      {"LC_CTYPE before LANG", nullptr, "de_AT.UTF-8", "en_US.UTF-8", "AUT"},
      {"empty LC_ALL is skipped", "", nullptr, "en_AU.UTF-8", "AUS"},
  };
  // Stands outside the loop, so the variables are saved before the first case and restored after
  // the last, even if a check throws.
  LocaleEnvironment environment;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three are written for each case, null included, so nothing is left over from the case
    // before.
    environment.Set("LC_ALL", c.lcAll);
    environment.Set("LC_CTYPE", c.lcCtype);
    environment.Set("LANG", c.lang);
    EXPECT_EQ(GetLocaleCountry(), c.country);
  }
}

// The first line a shell command prints, without its line end.
std::string CommandOutput(const char* command) {
  std::string text;
  if (FILE* pipe = popen(command, "r")) {
    char buffer[256];
    // Reads at most 255 characters. When the command prints nothing, fgets returns null and the
    // text stays empty, which the caller takes as having no answer.
    if (std::fgets(buffer, sizeof buffer, pipe)) text = buffer;
    pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Checked against what the system says by other ways: the kernel's node name and the user name
// of the effective user as "id" prints it (ASCII names cross the Windows-1252 conversion as they
// are).
TEST(UtilsSystemTest, ComputerAndUserNamesAreTheSystemsOwn) {
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  EXPECT_EQ(GetComputerNameText(), system.nodename);
  const std::string user = CommandOutput("id -un 2>/dev/null");
  // Skipping leaves the test here, after the computer name has already been checked.
  if (user.empty()) GTEST_SKIP() << "no \"id\" command to compare with";
  EXPECT_EQ(GetUserNameText(), user);
}

// Copying replaces what the target held, so the "Old" entry must be gone. Two lists are the same
// only with equal length and equal texts, upper and lower case told apart.
TEST(UtilsReportItemsTest, CopyAndCompare) {
  const TReportItems source = {{"Summary", "1,2,3"}, {"Graph", "Inflow"}};
  TReportItems target = {{"Old", "x"}};
  CopyReportItems(target, source);
  EXPECT_TRUE(SameReportItems(target, source));
  target[0].Items = "1,2";
  EXPECT_FALSE(SameReportItems(target, source)) << "the copy is deep";
  EXPECT_EQ(source[0].Items, "1,2,3");

  EXPECT_TRUE(SameReportItems({}, {}));
  EXPECT_FALSE(SameReportItems(source, {source[0]}));
  EXPECT_FALSE(SameReportItems({{"summary", "1,2,3"}}, {{"Summary", "1,2,3"}})) << "case-sensitive";
}

TEST(UtilsNumberTest, Rounding) {
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  const Case cases[] = {
      {"RoundToMultiple(0.5, -1.25)", RoundToMultiple(0.5, -1.25), -1.5},
      {"RoundToMultiple(0.5, 1.25)", RoundToMultiple(0.5, 1.25), 1.5},
      {"RoundToMultiple(0.5, 1.2)", RoundToMultiple(0.5, 1.2), 1.0},
      {"RoundToMultiple(0, 1.234)", RoundToMultiple(0, 1.234), 1.234},
      {"RoundToMultiple(2, 0)", RoundToMultiple(2, 0), 0},
      {"RoundToPowerOf10(0, 2.5)", RoundToPowerOf10(0, 2.5), 3},
      {"RoundToPowerOf10(0, -2.5)", RoundToPowerOf10(0, -2.5), -3},
      {"RoundToPowerOf10(1, 1234)", RoundToPowerOf10(1, 1234), 1230},
      {"RoundToPowerOf10(-2, 1.2345)", RoundToPowerOf10(-2, 1.2345), 1.23},
      {"RoundToDigits(3, 1234.5678)", RoundToDigits(3, 1234.5678), 1230},
      {"RoundToDigits(2, -0.012345)", RoundToDigits(2, -0.012345), -0.012},
      {"RoundToDigits(14, 1/3)", RoundToDigits(14, 1.0 / 3), 0.33333333333333},
      {"CeilReal(-1.5)", CeilReal(-1.5), -1},
      {"CeilReal(2)", CeilReal(2), 2},
      {"CeilReal(2.0001)", CeilReal(2.0001), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rounded decimals carry binary representation error only.
    EXPECT_NEAR(c.value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
  }
  // NaN is unequal even to itself, so it needs isnan and not a comparison.
  EXPECT_TRUE(std::isnan(RoundToDigits(5, std::nan(""))));
  EXPECT_EQ(RoundToDigits(5, INFINITY), INFINITY);
}

TEST(UtilsNumberTest, NoLocaleInNumbersOrVersions) {
  TCommaLocale locale;
  // If the locale could not be set, the checks below would pass without showing anything, so the
  // test stops here.
  ASSERT_TRUE(locale.Active());
  EXPECT_DOUBLE_EQ(RoundToDigits(3, 1234.5678), 1230);
  EXPECT_DOUBLE_EQ(RoundToDigits(4, 0.123456), 0.1235);
  EXPECT_EQ(VersionText({12345, 7, 1, 1, {}}), "12345.07") << "no thousands separator";
  EXPECT_NEAR(NumericVersion({10, 2, 3, 2, {}}), 10.020302, 1e-12);
}

// The quotient is rounded up, towards positive infinity: 3.5 becomes 4 and -3.5 becomes -3. A
// divisor of 0 raises an Exception, where a plain integer division would be undefined.
TEST(UtilsNumberTest, DivCeilAndSameWithin) {
  EXPECT_EQ(DivCeil(7, 2), 4);
  EXPECT_EQ(DivCeil(6, 2), 3);
  EXPECT_EQ(DivCeil(0, 5), 0);
  EXPECT_EQ(DivCeil(1, 5), 1);
  EXPECT_EQ(DivCeil(-7, 2), -3);
  EXPECT_THROW(DivCeil(1, 0), Exception);

  EXPECT_TRUE(SameWithin(0.01, 1.0, 1.005));
  EXPECT_FALSE(SameWithin(0.01, 1.0, 1.01)) << "the tolerance itself is not within";
  EXPECT_TRUE(SameWithin(0.01, 1.005, 1.0));
}

// The array is expected in ascending order. A value already in it is not added again, which keeps
// the array free of duplicates.
TEST(UtilsNumberTest, InsertSortedUnique) {
  struct Case {
    const char* name;
    TDynamicRealArray values;
    double x;
    TDynamicRealArray expected;
  };
  const Case cases[] = {
      {"present value leaves the array", {1.0, 2.0, 3.0}, 2.0, {1.0, 2.0, 3.0}},
      {"between", {1.0, 2.0, 3.0}, 2.5, {1.0, 2.0, 2.5, 3.0}},
      {"below all", {1.0, 2.0}, 0.5, {0.5, 1.0, 2.0}},
      {"above all", {1.0, 2.0}, 7.0, {1.0, 2.0, 7.0}},
      {"empty", {}, 4.0, {4.0}},
      {"last element equal", {1.0, 2.0}, 2.0, {1.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // InsertSortedUnique changes the array in place, so it works on a copy of the constant case.
    TDynamicRealArray values = c.values;
    InsertSortedUnique(values, c.x);
    EXPECT_EQ(values, c.expected);
  }

  TDynamicRealArray values = {1.0, 3.0};
  // An index may be anything from 0 to the size. Index 3 equals the size by then and appends,
  // while 5 is past the end of the four values and throws.
  InsertRealAt(values, 1, 2.0);
  InsertRealAt(values, 3, 4.0);
  EXPECT_EQ(values, (TDynamicRealArray{1.0, 2.0, 3.0, 4.0}));
  EXPECT_THROW(InsertRealAt(values, 5, 9.0), Exception);
}

// Only the first n values count, and n is cut to the array's size. For 3, -1, 7, 2 the range is 7
// - (-1) = 8 and CountPerRange is 4/8 = 0.5; an n of 10 over two values divides 2, not 10, by the
// range. Without values or without a range CountPerRange is 1, which avoids dividing by 0.
TEST(UtilsNumberTest, RangeStats) {
  struct Case {
    const char* name;
    TDynamicRealArray values;
    int n;
    TRangeStats expected;
  };
  const Case cases[] = {
      {"empty", {}, 0, {0, 0, 0, 1}},
      {"n of 0", {1.0, 2.0}, 0, {0, 0, 0, 1}},
      {"negative n", {1.0, 2.0}, -3, {0, 0, 0, 1}},
      {"four values", {3.0, -1.0, 7.0, 2.0}, 4, {-1, 7, 8, 0.5}},
      {"first two only", {3.0, -1.0, 7.0, 2.0}, 2, {-1, 3, 4, 0.5}},
      {"n beyond the array", {2.0, 4.0}, 10, {2, 4, 2, 1}},
      {"no range", {5.0, 5.0, 5.0}, 3, {5, 5, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRangeStats stats = GetRangeStats(c.values, c.n);
    EXPECT_DOUBLE_EQ(stats.Minimum, c.expected.Minimum);
    EXPECT_DOUBLE_EQ(stats.Maximum, c.expected.Maximum);
    EXPECT_DOUBLE_EQ(stats.Range, c.expected.Range);
    EXPECT_DOUBLE_EQ(stats.CountPerRange, c.expected.CountPerRange);
  }
}

}  // namespace
