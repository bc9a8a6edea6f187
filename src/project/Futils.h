// File helpers: whole-file reading and atomic writing, path and extension helpers, the side files
// that stand beside a project, data-file location, and the folder-access test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/TextLines.h"

// ---- Paths ----
// File names use "/". Names read from the program's files may hold "\" from Windows-era
// projects; NativeFileName turns every "\" into "/" before such a name is used.
std::string NativeFileName(const std::string& storedName);
// A name given to open or save a project (a dialog's, the command line's): as it is when its folder
// exists as given, as the file system allows "\" in a name; else as NativeFileName reads it.
std::string GivenFileName(const std::string& name);
// The folder part with its trailing "/" (empty when the name has none), the name after the last
// "/", the extension from the name's last "." (empty when none), and the name without it.
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// The folder with a trailing "/" (an empty folder stays empty).
std::string IncludeTrailingSlash(const std::string& folder);
bool FileExists(const std::string& fileName);  // a regular file (links followed)
bool FolderExists(const std::string& folder);
// True when both names reach the same file (same device and inode: case variants, links and
// "." or ".." steps included), or, when either does not exist, when the names are equal.
bool SameFile(const std::string& a, const std::string& b);
// The system's temporary folder with a trailing "/" ($TMPDIR, else "/tmp/").
std::string GetTempFolder();

// ---- Dialog filters and extensions ----
// The four characters after the n-th (1-based) "(*" of a filter string ("Project (*.pxp)|*.pxp"
// gives ".pxp" for n 1); empty when there are fewer than n.
std::string FilterExtension(const std::string& filter, int n);
// The 1-based number of the first "(*" followed by the extension (any case); else defaultIndex.
int FilterIndex(const std::string& filter, const std::string& extension, int defaultIndex);
// The folder in front of a name without one; the extension appended to a name without one.
std::string DefaultPathAndExt(const std::string& fileName, const std::string& folder,
                              const std::string& extension);
// Each of  " * / : < > ? \ |  becomes a blank.
std::string SafeFileName(const std::string& text);
// Each of  " * / : < > ? \ |  and the percent sign becomes "%" and its two upper-case hex digits
// ("A/1" gives "A%2F1"); every other character stays. Two texts never give one name, and a
// text without those characters is its own name.
std::string DistinctFileName(const std::string& text);

// ---- Reading and writing whole files ----
// The whole content as bytes. Raises Exception naming the file when it cannot be read or is
// larger than MaxTextFileBytes.
std::string ReadFileToString(const std::string& fileName);
// The file's lines (ReadTextLines: CR LF, CR and LF line ends; UTF-8 turned into Windows-1252).
// An empty file gives no lines.
void LoadLinesFromFile(const std::string& fileName, TStringList& lines);
// Removes the UTF-8 byte-order mark from the front of the first line.
void StripUtf8Bom(TStringList& lines);
// Appends the lines, each followed by CR LF, creating the file when missing: only to the user's
// own regular file, through no one else's link (WriteTarget). Raises on failure.
void AppendLinesToFile(const std::string& fileName, const TStringList& lines);
// Replaces the file's content all at once: a temporary file in the same folder is written, flushed
// to disk and renamed over the old one, so a crash or a full disk leaves either the old content or
// the new. A new file gets the usual permissions, a replaced one keeps its own and its group; a
// file written beside a project passes the project file as permissionsOf and gets no wider
// permissions than it and its group (where the user may not give it that group, no group
// permissions), and replaces only the user's own regular file under that name: a name the
// program made beside a project is never followed through a link, which is refused and stays.
// Any other name's link is followed and the file it names is replaced, as WriteTarget allows:
// never through another user's link, never over a name that is not a regular file. Raises
// Exception naming the file; the old file then stands.
void WriteFileAtomic(const std::string& fileName, const std::string& bytes,
                     const std::string& permissionsOf = {});
// The same with the content written by write on the temporary file's descriptor, a piece at a
// time, for contents too large to hold whole; write returns false (errno set) when it failed.
// beforeRename, when given, is asked once the new content is on disk, just before it takes the
// file's name: false keeps the old file and raises.
void WriteFileAtomic(const std::string& fileName, const std::function<bool(int descriptor)>& write,
                     const std::string& permissionsOf = {},
                     const std::function<bool()>& beforeRename = {});
// Says (ShowFileNote) what the file writer had to say once (TakeFileSystemNote): every writer of
// the program's files calls it after a write.
void SayFileSystemNote();
// Whether the user may create and delete files in the folder, by writing and deleting a test
// file. False with the reason in message (empty on success) and, when asked, the system's error
// number of the step that failed in systemError (0 when it gave none).
bool CanWriteToFolder(const std::string& folder, std::string& message, int* systemError = nullptr);
// The file's modification date-time in days since 1899-12-30, on the same clock as NowDateTime;
// -1 when the file does not exist; 0 when its date cannot be read or converted.
double GetFileDateTime(const std::string& fileName);

// ---- Side files of a project ----
// The side files of a project are the files this program writes beside it under the project's
// name, "~" and a suffix: node hydrograph files (".pxe"), CSV tables (".csv") and the diagram
// pictures ("~Diagram.emf", "~Diagram.bmp"). Other files that merely start with the name and "~"
// are left alone: "A~B.pxp" and its backup, and the side files of such a project "A~B", belong to
// the project A~B, not to A. Full paths, sorted.
std::vector<std::string> ListSideFiles(const std::string& projectFile);
// The name of a side file: projectStart (the project's folder and name, without ".pxp"), "~",
// the suffix and the extension; a suffix that would make the name pass the file system's limit
// (a node's long label) is cut to fit with its hash (NameCutToFit), the same at every export.
std::string FittedSideFileName(const std::string& projectStart, const std::string& suffix,
                               const std::string& extension);
// The project's automatic backup: the project file name + ".bku".
std::string ProjectBackupFileName(const std::string& projectFile);
// The names a backup of the project may take beside it: ProjectBackupFileName first (number 1),
// then "<file>.2.bku" up to "<file>.9.bku", for copies of the program that share the project with
// locking off, each keeping its own changes apart.
std::string BesideBackupFileName(const std::string& projectFile, int number);
constexpr int BesideBackupNames = 9;
// Removes what automatic exports that died part-way left beside the project (killed where the
// file system makes no unnamed files, a FAT disk), and returns their names: the temporaries of its
// side files (named as ReplaceFile names them, cut names included), as RemoveStaleTemporaries
// judges a save's, of any content (the side files themselves go at every opening).
std::vector<std::string> RemoveLeftoversOfExports(const std::string& projectFile);
// Deletes every side file that is the user's own regular file (checked just before each removal).
// Any other (a link, another user's file) is left alone: a failure, or such a file, raises
// "Access denied: " + the side file's path (and what it is) unless ignoreErrors; then the names
// left alone that are not the user's own are returned, each followed by what it is.
std::vector<std::string> DeleteSideFiles(const std::string& projectFile, bool ignoreErrors);
// The files of a project that stand: its file, its backups beside it and its side files, as
// DeleteProjectFiles would remove them.
std::vector<std::string> ExistingProjectFiles(const std::string& projectFile);
// Deletes the project file (refused with "Access denied: " + file when it is not the user's own
// regular file, another holder keeps it locked or it cannot be written), its backups beside it,
// and its side files, each only as the user's own regular file.
void DeleteProjectFiles(const std::string& projectFile);
// Raises refusal + ": the project there keeps unsaved work in its backup <backup>. Open <file> to
// keep or discard that work first." when a backup of projectFile stands beside it: whatever
// replaces a project leaves the work only that project's own opening may reload or drop.
void RefuseReplacingUnsavedWork(const std::string& projectFile, const std::string& refusal);
// Puts a new project file in place of the project that stands under the name, if any (one the
// user chose to replace), the new file whole before the old one goes: write makes it (a
// replacement in one step, WriteFileAtomic, or a move over it), raising on failure, which leaves
// the old project as it stood. Refused first with refusal + the reason, nothing written, when that
// project keeps unsaved work in a backup beside it (RefuseReplacingUnsavedWork), when any of its
// files is not the user's own, or while another holder has it open; its side files (the exports
// of the project replaced) go once the new file stands.
void ReplaceProjectFile(const std::string& projectFile, const std::string& refusal,
                        const std::function<void()>& write);
// Moves each side file to the new project's folder and name, keeping everything from its first
// "~" on, never over a file that stands there. A failing move (or a side file that is not the
// user's own) raises "Access denied:\r\r" + old path + "\r" + new path.
void RenameSideFiles(const std::string& oldFile, const std::string& newFile);
// Moves the project file, its backups and its side files to the new name, over whatever project
// stands at the new name (ReplaceProjectFile: the moved file takes its name before its side files
// go; refused, nothing moved or removed, when that project has a backup beside it, its unsaved
// work). Across file systems each file is copied whole, flushed, before it goes (MoveOwnFile).
// Only the user's own regular files move. Nothing happens when both names reach the same file.
void RenameProjectFiles(const std::string& oldFile, const std::string& newFile);

// ---- Data files ----
// The file's name when it exists; else the first entry (in byte order) of its folder whose name
// equals the file's name without regard to ASCII case; else empty. Files written on Windows are
// named without regard to case, so the projects and data files that name them may differ in case.
std::string FindFileIgnoringCase(const std::string& fileName);
// Where to read a data file from: the project's folder first, then the library folder of its
// kind (GetRainfallFolder ...), each through FindFileIgnoringCase. An absolute name is looked
// for there only. A name holding "\" is looked for as it stands first, then as Windows reads it
// (NativeFileName). Empty when neither holds it.
std::string FindDataFile(const std::string& fileName, const std::string& projectFolder,
                         const std::string& libraryFolder);
