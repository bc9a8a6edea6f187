// Small services the whole program shares: the one message dialog, internal errors, the command
// text, delays and sounds, data folders, version texts, system names, report items, number helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/MessageDialog.h"
#include "project/PXTypes.h"

// ---- The message dialog ----

// Shows a message and returns the pressed button's result code (mrOk ...). Every message goes
// through here: caption "Pluvexis " + the kind; for help contexts 9100..9999 a numbered prefix
// ("Error 447:  "); a Help button for a context above 0; an Ignore button captioned with the
// extra caption when one is given; a "Copy" button for warnings and errors (and whenever the
// caller asks for mbYesToAll); with a suppress bit above 0 a "Don't show this message again" box,
// which suppresses the message for good when ticked (bits 1..55, not with Cancel). A suppressed
// message returns resultWhenSuppressed at once, unseen. Copy puts the message on the clipboard and
// shows it again. A defaultButton other than mrNone is the one Enter presses and an unattended
// run answers (for a question whose usual default would do harm). Raises nothing.
int ShowMessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                   const std::string& extraCaption = {}, int resultWhenSuppressed = mrNone,
                   int suppressBit = 0, int helpContext = 0, int defaultButton = mrNone);

// "Warning 447:  ", "Error 447:  " or "Message 447:  " for help contexts 9100..9999, else empty.
std::string MessagePrefix(TMsgDlgType kind, int helpContext);
// "Pluvexis Warning", "Pluvexis Error", "Pluvexis Information" or "Pluvexis Confirm"
// (custom is an error).
std::string MessageCaption(TMsgDlgType kind);

// The exception for an impossible state, for the caller to throw:
// "Internal error: " + text, help context 9900.
Exception InternalError(const std::string& text);

// The command text another instance is sent. A command longer than the command channel carries
// (TOneCopy::MaxCommandLength) cannot travel: it is reported ("Pluvexis command too long (n):" and
// the command) and the result is empty.
std::string CommandToAtom(const std::string& command);

// Lets the interface process its events for the given time before returning.
void DelayProcessingMessages(int milliseconds);

// Plays a wave file without waiting and without cutting off a sound already playing.
void PlaySoundFile(const std::string& fileName);
// "Calc.wav" after a calculation and "Import.wav" after an import, from the program folder, when
// the Sounds setting is on.
void PlayCalcSound();
void PlayImportSound();

// Data folders under the program data folder, each with a trailing "/". Unit hydrograph files
// share the rainfall folder.
std::string GetRainfallFolder();
std::string GetIDFFolder();
std::string GetUnitHydrographFolder();
std::string GetChambersFolder();

// ---- Version ----

struct TBuildInfo {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
  std::string Copyright;
};

// This program's version numbers, from the build (the patch number is the release). No copyright
// text is built in: it is empty.
const TBuildInfo& ProgramBuildInfo();
// "10.02": major, then minor with at least two digits.
std::string VersionText(const TBuildInfo& info = ProgramBuildInfo());
// Version text + "-" + release + the build's letter (1 "a" ... 26 "z"); a build of 0 (or above 26)
// adds no letter: "10.02-3b", "10.02-3".
std::string FullVersionText(const TBuildInfo& info = ProgramBuildInfo());
// ((build / 100 + release) / 100 + minor) / 100 + major.
double NumericVersion(const TBuildInfo& info = ProgramBuildInfo());

// ---- The system ----

// Three-letter abbreviation of the user's country from the locale (LC_ALL, LC_CTYPE, LANG):
// "USA", "GBR", "DEU" ...; an unlisted country gives its two-letter code upper-cased; "USA" when
// the locale names no country.
std::string GetLocaleCountry();
// The computer's and the logged-on user's names; "Unknown" when the system gives none.
std::string GetComputerNameText();
std::string GetUserNameText();

// ---- Report items: the saved item selections of one report kind ----

struct TReportItemsRecord {
  std::string Key;
  std::string Items;
};
using TReportItems = std::vector<TReportItemsRecord>;

void CopyReportItems(TReportItems& target, const TReportItems& source);
// Same length and equal key and items texts pair by pair (case-sensitive).
bool SameReportItems(const TReportItems& a, const TReportItems& b);

// ---- Numbers ----

// The multiple of step nearest to x, halves away from zero; x itself when step is 0.
double RoundToMultiple(double step, double x);
// RoundToMultiple(10^exponent, x).
double RoundToPowerOf10(int exponent, double x);
// x with that many significant digits (general format and back); NaN and infinities unchanged.
double RoundToDigits(int digits, double x);
// The smallest whole number not below x.
double CeilReal(double x);
// a div b, plus 1 when a mod b > 0. Raises an internal error when b is 0.
int DivCeil(int a, int b);
// |b - a| < tolerance.
bool SameWithin(double tolerance, double a, double b);
// Inserts x into an ascending array unless it holds x already.
void InsertSortedUnique(TDynamicRealArray& values, double x);
// Inserts x before element index (0..size), shifting the later elements up.
void InsertRealAt(TDynamicRealArray& values, size_t index, double x);

struct TRangeStats {
  double Minimum = 0;
  double Maximum = 0;
  double Range = 0;          // Maximum - Minimum
  double CountPerRange = 1;  // n / Range; 1 when Range is not above 0
};
// Statistics of the first n values (n is clipped to the array); none gives 0, 0, 0, 1.
TRangeStats GetRangeStats(const TDynamicRealArray& values, int n);
