// Text, key/value and number helpers every reader and writer of the program's text files uses.
// Strings hold Windows-1252 bytes; case rules are ASCII-only and nothing follows the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

// A line list that carries one object (here always a number, such as a file date) per line.
// Object 0 stands for "no object".
struct TObjectString {
  std::string Text;
  int64_t Object = 0;
};
using TObjectStringList = std::vector<TObjectString>;

// The newest of a list of data files.
struct TNewestFile {
  std::string FileName;
  int64_t FileDate = 0;  // file time in units of 10 seconds (see ListDataFiles)
};

// ---- Basic text operations (ASCII case rules; "blank" means any character up to ' ') ----
std::string Trim(const std::string& text);       // drops leading and trailing chars <= ' '
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string LowerCase(const std::string& text);  // A-Z only
std::string UpperCase(const std::string& text);  // a-z only
bool SameText(const std::string& a, const std::string& b);  // equal without regard to ASCII case
bool ContainsText(const TStringList& list, const std::string& text);  // an item SameText as text

// ---- Key/value lines: the reading protocol of every sectioned file ----
// With no "=" all three are empty; else key = text before the first "=" as it stands, lowerKey its
// lower case, value = text after the "=", trimmed, with tabs turned into blanks.
void SplitKeyValue(const std::string& line, std::string& lowerKey, std::string& value,
                   std::string& key);
// The trimmed text before the first "="; empty when there is none.
std::string ExtractKey(const std::string& line);
// Index of the first line from startIndex whose text before the first "=" equals the key (any
// case, no trimming); a line beginning with "[" ends the search. Not found: value empty, -1.
int FindKeyValue(const TStringList& lines, const std::string& key, std::string& value,
                 int startIndex = 0);
// FindKeyValue from the first line; a found line is deleted, so repeated calls return successive
// lines of the same key.
bool TakeKeyValue(TStringList& lines, const std::string& key, std::string& value);
// Every value TakeKeyValue would return for the key, called until it finds no more, in their
// order, with their lines taken out in one pass.
TStringList TakeKeyValues(TStringList& lines, const std::string& key);
// Drops blank lines (any line when tolerate) up to the next "[" line: true there, false when the
// list runs empty. Any other line raises Exception "Unknown item:\r" + the line.
bool CheckSectionEnd(TStringList& lines, bool tolerate = false);
// Reads the run of sub-sections headed by the header (compared upper-cased, e.g. "[STAGE]") at the
// front of the lines, as a loop of CheckSectionEnd, taking the header line and reading the section
// would, and takes them out: read gets the lines of one sub-section up to the next "[" line and
// may take from them what it knows. The run ends at another header or when the lines run out.
void ReadSubSections(TStringList& lines, const std::string& header,
                     const std::function<void(TStringList&)>& read);
// Reads the lines as the loop "take the front line off as a header, then read(header, lines)"
// would, until they run out, but takes the lines out in one pass: read gets each header line as it
// stands with the lines up to the next "[" line and, when nestedHeader is given, the run of
// sub-sections headed by it (compared upper-cased) that follows them; it may take from them what
// it knows, and whatever it leaves is read on as if it had stayed at the front. On an error the
// lines hold what the loop would have left.
void ReadEachSubSection(TStringList& lines,
                        const std::function<void(const std::string&, TStringList&)>& read,
                        const std::string& nestedHeader = {});
// Deletes lines first..last (0-based); nothing when last < first. Indexes are clamped to the list.
void DeleteLines(TStringList& list, int first, int last);
// A line longer than one character that starts and ends with a double quote loses both.
void UnquoteLines(TStringList& list);

// ---- Words and fields taken from the front of a text (the text is consumed) ----
// Trims, then takes everything up to the first blank; that blank stays at the front of the text.
std::string TakeWord(std::string& text);
// The word TakeWord would take from text[pos...], moving pos past it instead of cutting the text,
// so that a long line is walked in time linear in its length; false when only blanks remain.
bool NextWord(const std::string& text, std::size_t& pos, std::string& word);
std::string FirstWord(const std::string& text);
// Takes everything after the last blank and cuts the text just before that blank; with no blank
// the word is the trimmed text and the text becomes empty.
std::string TakeLastWord(std::string& text, bool trimFirst = true);
double TakeNumber(std::string& text);    // TakeWord + StrToFloatLoose
int TakeInteger(std::string& text);      // TakeWord + StrToInt
double TakeFraction(std::string& text);  // TakeWord + StrToFraction
// Up to the first comma (all when none), removed with the comma; no trimming, no quotes.
std::string TakeCommaField(std::string& text);
std::string FirstCommaField(const std::string& text);
// The field TakeCommaField would take from text[pos...], moving pos past its comma instead of
// cutting the text; false once pos has reached the end.
bool NextCommaField(const std::string& text, std::size_t& pos, std::string& field);
// Drops everything through the first double quote, then takes the text up to the next one
// (removing it with that quote), or the rest when there is none.
std::string TakeQuoted(std::string& text);
// Next comma-separated field; skipLeading first drops leading blanks and control characters.
// A field starting with a double quote ends at the next quote (doubled quotes are not unescaped)
// and the text through the following comma is dropped.
std::string TakeCsvField(std::string& text, bool skipLeading = true);
// Every field of a line as TakeCsvField takes them one after another, each trimmed, found in one
// pass (a hostile line of many fields costs no more than its length). Empty fields at the end,
// the padding of spreadsheet rows, are dropped.
TDynamicStringArray SplitCsvFields(const std::string& text);
double TakeCsvNumber(std::string& text);        // an empty field raises
double TakeCsvNumberOrZero(std::string& text);  // an empty field gives 0
// Trims; a leading "$" is removed and returned, else returns empty.
std::string TakeCurrencyMark(std::string& text);
// The text between the first "(" and the first ")" after it; empty when either is missing.
std::string ExtractParens(const std::string& text);
// ExtractParens, and removes "(" through ")" from the text (surrounding blanks stay).
std::string TakeParens(std::string& text);
// Appends the words of the text (separated by runs of blanks) to the array.
void AppendWords(TDynamicStringArray& words, const std::string& text);
// The part from the first "/" (at most 99 characters) upper-cased, cut off the text.
std::string TakeSwitches(std::string& text);
// Splits a command line by the Windows rules: the parameter starting at pos (0-based) goes into
// parameter (quotes removed, at most 4,096 characters); returns the position after it.
std::size_t ScanParam(const std::string& text, std::size_t pos, std::string& parameter);
// The return period before "YR" (else "YEAR") in a name such as "Storm 100-yr": 0 when none.
// A found non-zero number is deleted from the text with its separator and the word.
double TakeYears(std::string& text);

// ---- Numbers: "." decimal point and "," thousands separator, whatever the locale ----
// Removes every ",", trims blanks, and parses the rest whole; raises Exception
// "'<text>' is not a valid floating point value" on empty or bad text.
double StrToFloatLoose(const std::string& text);
double StrToFloatDef(const std::string& text, double defaultValue);
// "a/b" gives a / b and "a*b" gives a x b when the operator is not the first character; else the
// number itself. Raises like StrToFloatLoose.
double StrToFraction(const std::string& text);
// Whole text (trimmed) as a 32-bit integer; raises Exception "'<text>' is not a valid integer
// value" otherwise.
int StrToInt(const std::string& text);
int StrToIntDef(const std::string& text, int defaultValue);
std::string SignStr(double x);  // "+" for x >= 0, else "-"

// Shortest text with at most `digits` significant digits (1..17), "." decimal point; fixed
// notation while -5 < exponent < digits, else mantissa "E" exponent ("1.5E-5", "2.5E20", "1E15").
// -0 gives "0"; NaN "NAN"; infinities "INF" and "-INF".
std::string FloatToStrG(double x, int digits = 15);
// Fixed notation with exactly `decimals` decimals (0..30), optionally grouped with "," by
// thousands. Non-finite values as FloatToStrG.
std::string FloatToStrF(double x, int decimals, bool thousands = false);
std::string IntToStr(int64_t value);

// ---- Small string utilities ----
std::string JoinWithSpace(const std::string& a, const std::string& b);
std::string AddTrailingSpace(const std::string& text);  // text + " ", empty stays empty
std::string RemoveReturns(const std::string& text);     // drops every CR, then trims
std::string CollapseSpaces(const std::string& text);    // every run of blanks becomes one
// The text for a message: control characters shown as marks ("<TAB>", "<FF>", "<NUL>", "<1B>"),
// and invisible characters and blanks other than the space as their code points ("<U+00A0>",
// MarkHiddenCharacters), so that none hides as a blank or cuts the message.
std::string MarkControlCharacters(const std::string& text);
std::string AlignRight(const std::string& text, int width);
std::string AlignLeft(const std::string& text, int width);
// (width - length) div 2 blanks before, the rest after; unchanged when the text is wider.
std::string AlignCenter(const std::string& text, int width);
void AddRightAligned(std::string& line, const std::string& text, int width);
void AddLeftAligned(std::string& line, const std::string& text, int width);
// Double blanks become ", "; the text is split at ", " and each trimmed non-empty piece is
// added, up to maxCount pieces.
void AddCommaItems(TStringList& list, const std::string& text, int maxCount);
// Appends ", " + item unless a trimmed element of the list equals it (case-sensitive).
void AddToCommaList(std::string& listText, const std::string& item);
// Searching from the last line back for a line equal to the text: absent, adds it with the
// object and returns true; present, sets its object (unless object is 0) and returns false.
bool AddOrSetObject(TObjectStringList& lines, const std::string& text, int64_t object);
void AppendString(TDynamicStringArray& array, const std::string& text);
void AppendStrings(TDynamicStringArray& array, const TDynamicStringArray& other);
int IndexOfString(const std::string& text, const TDynamicStringArray& array);  // -1 when none
bool IsBlankCsvLine(const std::string& text);  // only commas and blanks (or empty)
int LastCharPos(char character, const std::string& text);  // 1-based, 0 when absent

// ---- Data file listing (rainfall, IDF, unit hydrograph and chamber pickers) ----
// Flag 1: list names with their extension. Flag 2: skip files whose "hidden" key is "true".
// Flag 4: skip files with a non-empty "category" key.
constexpr int DataFileWithExtension = 1;
constexpr int DataFileSkipHidden = 2;
constexpr int DataFileSkipCategory = 4;

// True when a flag-2 "hidden=true" or flag-4 non-empty "category" key stands before the file's
// first "[" line. An unreadable file is not hidden.
bool IsHiddenDataFile(const std::string& fileName, int flags);
// For each regular, non-hidden file matching the mask ("folder/*.pxr"; "*" and "?" wildcards,
// matched without regard to ASCII case) adds or updates (AddOrSetObject) its name with its
// last-write time in 10-second units since 1601-01-01 as the object. A missing folder lists
// nothing. Shows the busy cursor meanwhile.
void ListDataFiles(TObjectStringList& lines, const std::string& mask, int flags);
// The line with the largest object (the first on ties); empty name and 0 when none is above 0.
void GetNewestFile(const TObjectStringList& lines, TNewestFile& newest);
