// Small services the whole program shares: the message dialog's rules, internal errors, the command
// text, delays and sounds, data folders, version texts and report items.
#include "project/Utils.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "Version.h"
#include "platform/OneCopy.h"
#include "platform/Services.h"
#include "project/CalcPosts.h"
#include "project/Mesg.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/TextLines.h"

namespace {

// Highest suppression bit that ShowMessageDlg honours. Bits count from 1, and 0 or less means the
// message has no check box.
constexpr int maxSuppressBit = 55;
// Bit of the "copied to the clipboard" notice, so that a user can silence that notice without
// touching the message being copied.
constexpr int copyConfirmationBit = 29;

// Only this range prints a number: MessagePrefix subtracts 9000, so the printed numbers run from
// 100 to 999. Other help contexts still give a Help button but no number.
bool HelpContextIsNumbered(int helpContext) { return helpContext >= 9100 && helpContext <= 9999; }

// Everything the dialog shows, by the message dialog's rules; kind is never custom here.
TMessageDialogRequest BuildRequest(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                   const std::string& extraCaption, int resultWhenSuppressed,
                                   int suppressBit, int helpContext) {
  TMessageDialogRequest request;
  request.Caption = MessageCaption(kind);
  request.Kind = kind;
  request.HelpContext = helpContext;
  request.SuppressBit = suppressBit > 0 ? suppressBit : 0;
  request.SuppressedResult = resultWhenSuppressed;
  // The blank lines leave room for the check box above the buttons.
  request.Text = MessagePrefix(kind, helpContext) + text + (request.SuppressBit > 0 ? "\r\r\r" : "");

  // The Help button follows the help context alone: it is added when there is a topic and taken
  // away when there is none, whatever the caller asked for.
  if (helpContext > 0)
    buttons |= mbHelp;
  else
    buttons &= static_cast<TMsgDlgButtons>(~mbHelp);
  // A caller's extra button borrows the Ignore button under another caption, so pressing it
  // answers as Ignore. If the caller already asks for Ignore, that button keeps its own meaning
  // and the extra caption is not used.
  if (!extraCaption.empty() && !(buttons & mbIgnore)) {
    buttons |= mbIgnore;
    request.IgnoreCaption = extraCaption;
  }
  // Yes To All serves as the Copy button. Warnings and errors get it unasked, and a caller that
  // passes it for another kind gets a Copy button too; ShowMessageDlg handles the press itself.
  if (kind == mtWarning || kind == mtError) buttons |= mbYesToAll;
  if (buttons & mbYesToAll) {
    request.CopyCaption = "Copy";
    request.CopyHint = "Copy message to clipboard";
  }
  request.Buttons = buttons;
  if (request.SuppressBit > 0) request.CheckBoxCaption = "Don't show this message again";
  return request;
}

}  // namespace

// Help context 9123 on a warning gives "Warning 123:  ". A context outside the numbered range
// gives an empty prefix.
std::string MessagePrefix(TMsgDlgType kind, int helpContext) {
  if (!HelpContextIsNumbered(helpContext)) return {};
  const char* word = kind == mtWarning ? "Warning " : (kind == mtError || kind == mtCustom) ? "Error " : "Message ";
  return word + std::to_string(helpContext - 9000) + ":  ";
}

std::string MessageCaption(TMsgDlgType kind) {
  switch (kind) {
    case mtWarning:
      return "Pluvexis Warning";
    case mtError:
    case mtCustom:
      return "Pluvexis Error";
    case mtInformation:
      return "Pluvexis Information";
    case mtConfirmation:
      return "Pluvexis Confirm";
  }
  return "Pluvexis";
}

// Shows a message and returns the button pressed, or resultWhenSuppressed when the user has
// silenced it earlier. The suppression test comes before the beep and the log update, so a
// silenced message has no effect on either. Copying does not end the dialog: the loop shows the
// same request again until another button is pressed.
int ShowMessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                   const std::string& extraCaption, int resultWhenSuppressed, int suppressBit,
                   int helpContext, int defaultButton) {
  WaitWhileSplashShown();
  const bool suppressible = suppressBit >= 1 && suppressBit <= maxSuppressBit;
  if (suppressible && Settings().SkipMesgs.test(suppressBit)) return resultWhenSuppressed;
  // Long work keeps its message lines for a while: a dialog shows beside all of them.
  if (!CalcPostsDeferred() && MessageLog().Batching()) MessageLog().ShowNow();

  PlatformServices().Sound->Beep(kind);
  // The beep above still gets the custom kind; from here on the message is an error, which
  // BuildRequest relies on for its caption, prefix and Copy button.
  if (kind == mtCustom) kind = mtError;
  TMessageDialogRequest request =
      BuildRequest(text, kind, buttons, extraCaption, resultWhenSuppressed, suppressBit, helpContext);
  request.DefaultButton = defaultButton;

  for (;;) {
    const TMessageDialogAnswer answer = MessageDialogHook().Show(request);
    // Cancel never stores the check box, so backing out of a dialog cannot silence it for later.
    if (request.HasCheckBox() && answer.CheckBoxChecked && answer.Result != mrCancel && suppressible)
      Settings().SkipMesgs.set(suppressBit);
    if (answer.Result != mrYesToAll || !(request.Buttons & mbYesToAll)) return answer.Result;
    PlatformServices().Clipboard->SetText(request.Caption + "\r\r" + MessagePrefix(kind, helpContext) +
                                          text + "\r");
    // This nested call cannot nest further: an information message with only OK gets no Copy
    // button.
    ShowMessageDlg("Message has been copied to the clipboard", mtInformation, mbOK, {}, mrOk,
                   copyConfirmationBit, 0);
  }
}

// Builds the exception without raising it; the caller writes the throw. Help context 9900 lies in
// the numbered range, so an error dialog given it shows "Error 900:  ".
Exception InternalError(const std::string& text) { return Exception("Internal error: " + text, 9900); }

// Returns the command unchanged if it fits TOneCopy's limit. A longer one is reported to the user
// and gives an empty string, never a shortened command.
std::string CommandToAtom(const std::string& command) {
  if (command.size() > TOneCopy::MaxCommandLength) {
    ShowMessageDlg("Pluvexis command too long (" + std::to_string(command.size()) + "):\r\r" + command,
                   mtError, mbOK);
    return {};
  }
  return command;
}

// Handlers run inside this call, so program state may have changed when it returns. Messages are
// processed at least once, even for a delay of zero, and a slow handler can make the wait longer
// than asked.
void DelayProcessingMessages(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    PlatformServices().EventPump->ProcessMessages();
    if (Clock::now() >= end) return;
    // Waiting idle between rounds keeps the processor free; a millisecond is below what anyone sees.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PlaySoundFile(const std::string& fileName) { PlatformServices().Sound->PlaySoundFile(fileName); }

void PlayCalcSound() {
  if (Settings().Sounds) PlaySoundFile(Settings().ProgramFolder + "Calc.wav");
}

void PlayImportSound() {
  if (Settings().Sounds) PlaySoundFile(Settings().ProgramFolder + "Import.wav");
}

// The folder names are appended directly, so DataFolder must already end with a separator.
std::string GetRainfallFolder() { return Settings().DataFolder + "Rainfall/"; }
std::string GetIDFFolder() { return Settings().DataFolder + "IDF/"; }
std::string GetUnitHydrographFolder() { return GetRainfallFolder(); }
std::string GetChambersFolder() { return Settings().DataFolder + "Chambers/"; }

const TBuildInfo& ProgramBuildInfo() {
  static const TBuildInfo info{PLUVEXIS_VERSION_MAJOR, PLUVEXIS_VERSION_MINOR, PLUVEXIS_VERSION_PATCH,
                               PLUVEXIS_VERSION_BUILD, {}};
  return info;
}

// The minor number is padded to two digits: 10 and 5 give "10.05".
std::string VersionText(const TBuildInfo& info) {
  std::string minor = std::to_string(info.Minor);
  if (minor.size() < 2) minor.insert(0, 1, '0');
  return std::to_string(info.Major) + "." + minor;
}

std::string FullVersionText(const TBuildInfo& info) {
  std::string text = VersionText(info) + "-" + std::to_string(info.Release);
  // Only builds 1..26 have a letter of the alphabet.
  if (info.Build >= 1 && info.Build <= 26) text += static_cast<char>('a' + info.Build - 1);
  return text;
}

// Packs the version into one number that sorts in version order while minor, release and build
// stay below 100: 10, 5, 3, 2 gives 10.050302.
double NumericVersion(const TBuildInfo& info) {
  return ((info.Build / 100.0 + info.Release) / 100.0 + info.Minor) / 100.0 + info.Major;
}

void CopyReportItems(TReportItems& target, const TReportItems& source) { target = source; }

// Order counts: the same entries in another sequence are not equal.
bool SameReportItems(const TReportItems& a, const TReportItems& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Key != b[i].Key || a[i].Items != b[i].Items) return false;
  return true;
}

// ---- The system ----

namespace {

struct TCountryAbbreviation {
  const char* Code2;
  const char* Code3;
};

// The countries whose users are most likely; others fall back to their two-letter code.
constexpr TCountryAbbreviation countryAbbreviations[] = {
    {"US", "USA"}, {"CA", "CAN"}, {"MX", "MEX"}, {"GB", "GBR"}, {"IE", "IRL"}, {"AU", "AUS"},
    {"NZ", "NZL"}, {"ZA", "ZAF"}, {"IN", "IND"}, {"DE", "DEU"}, {"AT", "AUT"}, {"CH", "CHE"},
    {"FR", "FRA"}, {"BE", "BEL"}, {"NL", "NLD"}, {"LU", "LUX"}, {"IT", "ITA"}, {"ES", "ESP"},
    {"PT", "PRT"}, {"SE", "SWE"}, {"NO", "NOR"}, {"DK", "DNK"}, {"FI", "FIN"}, {"IS", "ISL"},
    {"PL", "POL"}, {"CZ", "CZE"}, {"SK", "SVK"}, {"HU", "HUN"}, {"RO", "ROU"}, {"GR", "GRC"},
    {"TR", "TUR"}, {"RU", "RUS"}, {"UA", "UKR"}, {"IL", "ISR"}, {"SA", "SAU"}, {"AE", "ARE"},
    {"EG", "EGY"}, {"JP", "JPN"}, {"CN", "CHN"}, {"TW", "TWN"}, {"HK", "HKG"}, {"KR", "KOR"},
    {"SG", "SGP"}, {"MY", "MYS"}, {"PH", "PHL"}, {"ID", "IDN"}, {"TH", "THA"}, {"VN", "VNM"},
    {"BR", "BRA"}, {"AR", "ARG"}, {"CL", "CHL"}, {"CO", "COL"}, {"PE", "PER"}, {"PR", "PRI"},
};

// The locale that governs text, as the C library picks it: LC_ALL, then LC_CTYPE, then LANG.
std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to empty text counts as unset, and the next one is tried.
    if (value && *value) return value;
  }
  return {};
}

// "en_US.UTF-8@euro" gives "US"; a locale without a two-letter territory gives "".
std::string LocaleTerritory(const std::string& locale) {
  // In "en_US.UTF-8" the underscore is at 2 and the period at 5, so the two characters from 3 are
  // taken. "C" has no underscore, and "es_419" fails the length test.
  const size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return {};
  const size_t end = locale.find_first_of(".@", underscore + 1);
  std::string territory = locale.substr(underscore + 1, end == std::string::npos ? std::string::npos
                                                                                  : end - underscore - 1);
  territory = UpperCase(territory);
  if (territory.size() != 2) return {};
  for (char c : territory)
    if (c < 'A' || c > 'Z') return {};
  return territory;
}

std::string SystemNameOrUnknown(const std::string& utf8) {
  return utf8.empty() ? std::string("Unknown") : Utf8ToCp1252(utf8);
}

}  // namespace

std::string GetLocaleCountry() {
  const std::string territory = LocaleTerritory(UserLocaleName());
  // No usable territory, as with the locale "C", counts as the United States.
  if (territory.empty()) return "USA";
  for (const TCountryAbbreviation& country : countryAbbreviations)
    if (territory == country.Code2) return country.Code3;
  return territory;
}

std::string GetComputerNameText() {
  // The zeroed array and the length one short of its size keep the name terminated even if it is
  // cut.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "Unknown";
  return SystemNameOrUnknown(name);
}

std::string GetUserNameText() {
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0) bufferSize = 16384;
  // The entry's strings lie in this buffer, so it must outlive the use of found->pw_name.
  std::vector<char> buffer(static_cast<size_t>(bufferSize));
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry also returns 0 but leaves found null, hence both tests; USER is then
  // the fallback.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return SystemNameOrUnknown(found->pw_name);
  const char* fromEnvironment = std::getenv("USER");
  return SystemNameOrUnknown(fromEnvironment ? fromEnvironment : "");
}

// ---- Numbers ----

double RoundToMultiple(double step, double x) {
  // Step 0 means no rounding and avoids a division by zero.
  if (step == 0) return x;
  const double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  // Halves round away from zero: step 5 and x -12.5 give trunc(2.5 + 0.5) = 3, so -15.
  return sign * step * std::trunc(std::fabs(x) / step + 0.5);
}

// Exponent 2 rounds to hundreds (1250 gives 1300), -1 to tenths.
double RoundToPowerOf10(int exponent, double x) { return RoundToMultiple(std::pow(10.0, exponent), x); }

// Rounds to significant digits by writing the number as text and reading it back. Infinities and
// NaN skip the text and return unchanged.
double RoundToDigits(int digits, double x) {
  if (!std::isfinite(x)) return x;
  return StrToFloatLoose(FloatToStrG(x, std::clamp(digits, 1, 17)));
}

double CeilReal(double x) { return std::ceil(x); }

int DivCeil(int a, int b) {
  if (b == 0) throw InternalError("DivCeil by zero");
  // Division truncates toward zero, so with a positive b only a positive remainder needs the extra
  // 1: 7 / 2 gives 4, -7 / 2 gives -3.
  return a / b + (a % b > 0 ? 1 : 0);
}

// The comparison is strict: a difference equal to the tolerance is not the same, and a tolerance
// of 0 matches nothing.
bool SameWithin(double tolerance, double a, double b) { return std::fabs(b - a) < tolerance; }

void InsertRealAt(TDynamicRealArray& values, size_t index, double x) {
  // An index equal to the size is allowed and appends.
  if (index > values.size()) throw InternalError("Invalid array index " + std::to_string(index));
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(index), x);
}

// The array must already be ascending, as the binary search depends on it. Only an exactly equal
// value counts as a duplicate.
void InsertSortedUnique(TDynamicRealArray& values, double x) {
  const auto place = std::lower_bound(values.begin(), values.end(), x);
  if (place != values.end() && *place == x) return;
  InsertRealAt(values, static_cast<size_t>(place - values.begin()), x);
}

TRangeStats GetRangeStats(const TDynamicRealArray& values, int n) {
  TRangeStats stats;
  // A negative n is raised to 0 before the cast, which would otherwise turn it into a huge count;
  // an n beyond the array is cut to its size.
  const size_t count = std::min(values.size(), static_cast<size_t>(std::max(n, 0)));
  if (count == 0) return stats;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
  stats.Minimum = *lowest;
  stats.Maximum = *highest;
  stats.Range = stats.Maximum - stats.Minimum;
  // Eleven values spanning 0 to 5 give 2.2 per unit. When all values are equal the range is 0, and
  // 1 stands in for the quotient.
  stats.CountPerRange = stats.Range > 0 ? static_cast<double>(count) / stats.Range : 1.0;
  return stats;
}
