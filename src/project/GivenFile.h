// The file a command acts on, from the name the user gives it (typed in a file dialog, or named
// on the command line): one rule for every command that opens, reads, writes, replaces or deletes
// a file the user names, the check of that very file, and the question before it is replaced.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TProject;

// The file a name leads to, for a command whose files end in extension (".pxp", ".csv"): the
// name as it stands when it ends in extension, in any case ("Site.PXP"); else the name with the
// extension after whatever it holds ("R.old" gives "R.old.pxp", "Lot 4.5" gives "Lot 4.5.pxp",
// "R" gives "R.pxp"), so that no name leads to another file that stands beside it. A name ending
// in "." takes the extension's letters after it ("R." gives "R.pxp"), as Windows reads a last
// dot away. A "\" (a character a name may hold here) is read as Windows writes folders only where
// the name as it stands leads to no file and that reading leads to one, or, for a new file, where
// the name's folder does not stand as written (GivenFileName).
std::string GivenFile(const std::string& name, const std::string& extension);
// The same for a command that writes one of several kinds of file (a save dialog's types, each by
// its extension): a name ending in one of the kinds' extensions, in any case, is that kind's file
// as it stands; any other takes the extension of the kind chosen (0-based) as above. kind is set
// to the index of the kind of the file.
std::string GivenFile(const std::string& name, const std::vector<std::string>& extensions,
                      std::size_t chosen, std::size_t& kind);

// The file a table export given the name writes: a name without a folder lies in the project's;
// a name ending in ".csv" or ".txt" (any case) is written as it stands, any other takes ".csv"
// after whatever it has ("Site.pxp" writes "Site.pxp.csv", never the project).
std::string TableExportFile(const TProject& project, const std::string& name);

// What a command does with the file a name leads to.
enum class TGivenUse {
  Read,    // reads it: it must stand
  Write,   // writes it, new or replaced
  Delete,  // removes it: it must stand
};

// Why the command may not act on file, the file name leads to (GivenFile), as a whole sentence
// naming the file: "Cannot <verb> \"<file>\": ..."; empty when it may. what says what a file of
// the command's kind is ("a project file"). Refused: a folder, under the name as given or under
// file, rather than a file the user never named beside it; for Read and Delete, no file under
// file (saying where a file under the name as given is another one, left alone); for Write, what
// WriteTargetProblem refuses, and a file standing there that is another user's or read-only.
std::string GivenFileRefusal(const std::string& verb, const std::string& name,
                             const std::string& file, TGivenUse use, const std::string& what);

// Whether a command may write over what stands at file: true when nothing stands there, or when
// the file dialog asked about that very name already (askedAbout); else the user's answer to
// "<file> already exists.\rDo you want to replace it?", No the default (and an unattended run's
// answer).
bool MayReplaceGivenFile(const std::string& file, const std::string& askedAbout = {});

// The file a save dialog's answer (or a command line's name) leads to, ready to be written: the
// file (GivenFile) when it may be written there (GivenFileRefusal, shown when refused) and
// nothing stands there or the user agrees to replace it (MayReplaceGivenFile, askedAbout the name
// the dialog asked about already); else empty. what names a file of the kind in a refusal.
std::string FileToWrite(const std::string& name, const std::vector<std::string>& extensions,
                        std::size_t chosen, std::size_t& kind, const std::string& what,
                        const std::string& askedAbout = {});
std::string FileToWrite(const std::string& name, const std::string& extension,
                        const std::string& what, const std::string& askedAbout = {});
