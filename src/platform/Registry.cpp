// The settings store's files: where each root lives, loading them and replacing them atomically.
#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileWrite.h"

namespace {

// A store is a few kilobytes; anything far larger is not ours, and reading it whole would be unbounded.
constexpr off_t MaximumStoreSize = 16 * 1024 * 1024;

std::string& MachineStoreFile() {
  static std::string fileName;
  return fileName;
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvironmentText("HOME");
  if (!home.empty()) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : ".";
}

std::string ErrorText(int error) { return std::strerror(error); }

// Reads the whole file. A missing file is an empty store; false with a message for anything else
// (a FIFO is refused as no regular file, never waited on).
bool ReadStoreFile(const std::string& fileName, std::string& text, std::string& error) {
  text.clear();
  int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return true;
    error = ErrorText(errno);
    return false;
  }
  struct stat status {};
  bool ok = fstat(descriptor, &status) == 0;
  if (!ok) {
    error = ErrorText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (status.st_size > MaximumStoreSize) {
    error = "file too large";
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = ErrorText(errno);
      ok = false;
    } else if (text.size() + static_cast<size_t>(count) > static_cast<size_t>(MaximumStoreSize)) {
      error = "file too large";
      ok = false;
    } else {
      text.append(buffer, static_cast<size_t>(count));
    }
  }
  close(descriptor);
  return ok;
}

// Writes a temporary file beside the target, makes it durable, then renames it over the target, so the
// store is always either the old file or the new one. Raises, leaving the old file, on any failure.
void ReplaceFileAtomically(const std::string& fileName, const std::string& text) {
  size_t slash = fileName.rfind('/');
  std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash);
  const std::string folderProblem = MakeUserFolders(folder);
  if (!folderProblem.empty())
    throw Exception("Cannot save settings file " + fileName + ": " + folderProblem);
  std::string target;
  const std::string problem = WriteTargetProblem(fileName, target);
  if (!problem.empty()) throw Exception("Cannot save settings file " + fileName + ": " + problem);
  TNewFileAccess access;
  access.Mode = 0600;  // the user's settings are the user's alone
  const int error =
      ReplaceFile(target, [&text](int descriptor) { return WriteAll(descriptor, text); }, access);
  if (error != 0)
    throw Exception("Cannot save settings file " + fileName + ": " + ErrorText(error));
}

}  // namespace

std::string MakeUserFolders(const std::string& folder) {
  // Each step from the top; the first that can be neither made nor found says why.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string step = folder.substr(0, end);
    if (!step.empty() && mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot make the folder " + step + ": " + ErrorText(errno);
    if (end == std::string::npos) break;
  }
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0)
    return "cannot make the folder " + folder + ": " + ErrorText(errno);
  if (!S_ISDIR(status.st_mode)) return "cannot make the folder " + folder + ": it is not a folder";
  return {};
}

std::string UserStoreFolder() {
  std::string folder = EnvironmentText("PLUVEXIS_CONFIG_DIR");
  if (!folder.empty()) return WithTrailingSlash(folder);
  // Relative XDG paths are invalid by that standard and are ignored.
  folder = EnvironmentText("XDG_CONFIG_HOME");
  if (!folder.empty() && folder[0] == '/') return WithTrailingSlash(folder) + "Pluvexis/";
  return WithTrailingSlash(HomeFolder()) + ".config/Pluvexis/";
}

std::string RegistryStoreFile(TRegistryRoot root) {
  switch (root) {
    case TRegistryRoot::CurrentUser:
      return UserStoreFolder() + "settings.ini";
    case TRegistryRoot::LocalMachine:
      return MachineStoreFile();
  }
  return {};
}

void SetMachineStoreFile(std::string fileName) { MachineStoreFile() = std::move(fileName); }

TRegistry::TRegistry(TRegistryRoot root)
    : TRegistry(RegistryStoreFile(root), root == TRegistryRoot::LocalMachine) {}

TRegistry::TRegistry(std::string fileName, bool readOnly)
    : FileName_(std::move(fileName)), ReadOnly_(readOnly) {
  std::string text;
  if (!FileName_.empty()) LoadFailed_ = !ReadStoreFile(FileName_, text, LoadError_);
  Keys_ = ParseRegistryText(text);
}

TRegistry::~TRegistry() {
  try {
    Flush();
  } catch (...) {
    // Nothing can be reported from here; callers that care flush first.
  }
}

std::string TRegistry::FullPath(const std::string& key) const {
  if (!key.empty() && key[0] == '\\') return NormalizeKeyPath(key);
  return NormalizeKeyPath(CurrentKey_ + '\\' + key);
}

const TRegistryKeyData* TRegistry::CurrentKeyData() const {
  auto entry = Keys_.find(FoldKeyPath(CurrentKey_));
  return entry == Keys_.end() ? nullptr : &entry->second;
}

void TRegistry::CheckWritable() const {
  if (ReadOnly_) throw Exception("The settings store " + FileName_ + " is read-only");
}

void TRegistry::Record(TRegistryChange change) {
  CheckWritable();
  if (ApplyRegistryChange(Keys_, change)) Pending_.push_back(std::move(change));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path = FullPath(key);
  if (!KeyExists('\\' + path)) {
    if (!canCreate || ReadOnly_) return false;
    Record({TRegistryChange::CreateKey, path, {}, {}});
  }
  CurrentKey_ = path;
  return true;
}

void TRegistry::CloseKey() {
  Flush();
  CurrentKey_.clear();
}

bool TRegistry::KeyExists(const std::string& key) const {
  return Keys_.find(FoldCase(FullPath(key))) != Keys_.end();
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string path = FullPath(key);
  if (path.empty() || !KeyExists('\\' + path)) return false;
  Record({TRegistryChange::DeleteKey, path, {}, {}});
  // A deleted current key leaves no current key, as the handle would be invalid.
  std::string current = FoldKeyPath(CurrentKey_);
  std::string folded = FoldCase(path);
  if (current == folded || current.starts_with(folded + '\\')) CurrentKey_.clear();
  return true;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  std::string prefix = FoldKeyPath(CurrentKey_);
  if (!prefix.empty()) prefix += '\\';
  for (auto entry = Keys_.lower_bound(prefix); entry != Keys_.end(); ++entry) {
    if (!entry->first.starts_with(prefix)) break;
    if (entry->first.size() == prefix.size()) continue;
    if (entry->first.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(entry->second.Path.substr(prefix.size()));
  }
  return names;
}

bool TRegistry::ValueExists(const std::string& name) const { return ReadValue(name).has_value(); }

std::optional<std::string> TRegistry::ReadValue(const std::string& name) const {
  const TRegistryKeyData* key = CurrentKeyData();
  if (!key) return std::nullopt;
  int index = FindRegistryValue(*key, name);
  if (index < 0) return std::nullopt;
  return key->Values[static_cast<size_t>(index)].second;
}

std::string TRegistry::ReadString(const std::string& name) const {
  return ReadValue(name).value_or(std::string());
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  std::optional<std::string> old = ReadValue(name);
  if (old && *old == value) return;
  Record({TRegistryChange::WriteValue, CurrentKey_, name, value});
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!ValueExists(name)) return false;
  Record({TRegistryChange::DeleteValue, CurrentKey_, name, {}});
  return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (const TRegistryKeyData* key = CurrentKeyData())
    for (const auto& value : key->Values) names.push_back(value.first);
  return names;
}

void TRegistry::Flush() {
  if (Pending_.empty()) return;
  CheckWritable();
  if (FileName_.empty()) throw Exception("The settings store has no file");
  // Merging into the file as it stands now keeps what another running copy saved meanwhile.
  std::string text;
  std::string error = LoadError_;
  if (LoadFailed_ || !ReadStoreFile(FileName_, text, error))
    throw Exception("Cannot read settings file " + FileName_ + ": " + error +
                    "\r\rThe changed settings were not saved.");
  TRegistryKeyMap merged = ParseRegistryText(text);
  for (const TRegistryChange& change : Pending_) ApplyRegistryChange(merged, change);
  ReplaceFileAtomically(FileName_, FormatRegistryText(merged));
  Keys_ = std::move(merged);
  Pending_.clear();
}
