// The one rule from a name the user gives to the file a command acts on.
#include "project/GivenFile.h"

#include <sys/stat.h>

#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

// The name with the extension after whatever it holds; a last "." takes its letters.
std::string WithExtension(const std::string& name, const std::string& extension) {
  if (ExtractFileExt(name) == "." && extension.starts_with('.')) return name + extension.substr(1);
  return name + extension;
}

bool IsFolder(const std::string& name) { return !name.empty() && FolderExists(name); }

bool Stands(const std::string& name) {
  struct stat status {};
  return lstat(name.c_str(), &status) == 0;
}

}  // namespace

std::string GivenFile(const std::string& name, const std::string& extension) {
  std::size_t kind = 0;
  return GivenFile(name, std::vector<std::string>{extension}, 0, kind);
}

std::string GivenFile(const std::string& name, const std::vector<std::string>& extensions,
                      std::size_t chosen, std::size_t& kind) {
  const auto leads = [&](const std::string& given) {
    const std::string extension = ExtractFileExt(given);
    for (std::size_t i = 0; i < extensions.size(); ++i) {
      if (SameText(extension, extensions[i])) {
        kind = i;
        return given;
      }
    }
    kind = chosen < extensions.size() ? chosen : 0;
    return extensions.empty() ? given : WithExtension(given, extensions[kind]);
  };
  // "\" is a character of a name here: read as Windows writes folders only where the name as
  // it stands leads to no file and that reading does, or, for a new file, where the name's folder
  // does not stand as written.
  if (name.find('\\') == std::string::npos) return leads(name);
  const std::string asGiven = leads(name);
  if (Stands(asGiven)) return asGiven;
  const std::string windows = leads(NativeFileName(name));
  if (Stands(windows)) return windows;
  return leads(GivenFileName(name));
}

std::string TableExportFile(const TProject& project, const std::string& name) {
  std::size_t kind = 0;
  return GivenFile(project.ResolveFileName(name, ""), {".csv", ".txt"}, 0, kind);
}

std::string GivenFileRefusal(const std::string& verb, const std::string& name,
                             const std::string& file, TGivenUse use, const std::string& what) {
  const std::string cannot = "Cannot " + verb + " \"";
  const std::string given = GivenFileName(name);
  for (const std::string& folder : {given, file})
    if (IsFolder(folder)) return cannot + folder + "\": it is a folder, not " + what + ".";
  if (use == TGivenUse::Write) {
    std::string target;
    const std::string problem = WriteTargetProblem(file, target);
    if (!problem.empty()) return cannot + file + "\": " + problem;
    // A file standing there is replaced only as the user's own and writable, as a read-only
    // drawing is never written back: the folder's permission alone would let a rename replace
    // another user's file or one the user made read-only.
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) return {};
    const std::string owner = OwnFileProblem(target);
    if (!owner.empty()) return cannot + file + "\": it is " + owner + ", not a file of yours to replace.";
    if ((status.st_mode & S_IWUSR) == 0) return cannot + file + "\": it is read-only.";
    return {};
  }
  struct stat status {};
  if (stat(file.c_str(), &status) == 0)
    return S_ISREG(status.st_mode) ? std::string() : cannot + file + "\": it is not a regular file.";
  std::string refusal = cannot + file + "\": there is no such file.";
  // The file the user may have meant is named, and that it was left as it is.
  if (given != file && Stands(given))
    refusal += " The name given, \"" + given + "\", is another file, which was left as it is: " +
               what + "'s name ends in \"" + ExtractFileExt(file) + "\".";
  return refusal;
}

bool MayReplaceGivenFile(const std::string& file, const std::string& askedAbout) {
  if (file == askedAbout || !Stands(file)) return true;
  return ShowMessageDlg(file + " already exists.\rDo you want to replace it?", mtWarning,
                        mbYes | mbNo, {}, mrNone, 0, 0, mrNo) == mrYes;
}

std::string FileToWrite(const std::string& name, const std::vector<std::string>& extensions,
                        std::size_t chosen, std::size_t& kind, const std::string& what,
                        const std::string& askedAbout) {
  const std::string file = GivenFile(name, extensions, chosen, kind);
  const std::string refusal = GivenFileRefusal("write", name, file, TGivenUse::Write, what);
  if (!refusal.empty()) {
    ShowMessageDlg(refusal, mtError, mbOK);
    return {};
  }
  return MayReplaceGivenFile(file, askedAbout) ? file : std::string();
}

std::string FileToWrite(const std::string& name, const std::string& extension,
                        const std::string& what, const std::string& askedAbout) {
  std::size_t kind = 0;
  return FileToWrite(name, std::vector<std::string>{extension}, 0, kind, what, askedAbout);
}
