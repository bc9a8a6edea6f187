// The settings store: registry-like keys ("\Software\Pluvexis\Settings") holding named text values,
// kept as one INI-style text file per root (the current user's and the local machine's).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryText.h"

enum class TRegistryRoot {
  CurrentUser,   // the user's preferences, read and written
  LocalMachine,  // installation values, read only
};

// Folder of the user's store: $PLUVEXIS_CONFIG_DIR, else $XDG_CONFIG_HOME/Pluvexis, else
// $HOME/.config/Pluvexis; with a trailing "/".
std::string UserStoreFolder();
// Makes the folder and its missing parents, each new one open to its owner only. Empty when the
// folder stands (whether it is usable is left to its use), else why not: "cannot make the folder
// " + the first one that could not be made + ": " + the system's reason.
std::string MakeUserFolders(const std::string& folder);

// The file behind a root: "settings.ini" in `UserStoreFolder()` for the current user; for the local
// machine the file set by `SetMachineStoreFile` (empty: the machine store is empty).
std::string RegistryStoreFile(TRegistryRoot root);
void SetMachineStoreFile(std::string fileName);

// One open store with a current key, in the manner of a registry handle. Key paths are separated by
// "\"; a path starting with "\" is taken from the root, any other from the current key. Key paths and
// value names compare without regard to case and keep the case they were created with. Values are any
// bytes. Changes are kept in memory until `Flush` (also run by `CloseKey` and the destructor), which
// merges them into the file as it then stands and replaces the file atomically.
class TRegistry {
public:
  explicit TRegistry(TRegistryRoot root);
  // A store in the given file; a read-only store refuses every change.
  TRegistry(std::string fileName, bool readOnly);
  ~TRegistry();  // flushes; a failure is lost here, so writers call Flush themselves
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Makes the key current; creates it (and its parents) when missing and canCreate is set.
  // False when the key does not exist and is not created; the current key then stays as it was.
  bool OpenKey(const std::string& key, bool canCreate);
  // Flushes and goes back to the root.
  void CloseKey();
  bool KeyExists(const std::string& key) const;
  // Deletes the key with all its subkeys and values; false when it did not exist.
  bool DeleteKey(const std::string& key);
  // Names of the current key's immediate subkeys.
  std::vector<std::string> GetKeyNames() const;

  // Values of the current key.
  bool ValueExists(const std::string& name) const;
  std::optional<std::string> ReadValue(const std::string& name) const;
  std::string ReadString(const std::string& name) const;  // empty when missing
  void WriteString(const std::string& name, const std::string& value);
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetValueNames() const;  // in the order they were first written

  // Writes pending changes; raises `Exception` naming the file when that fails (the old file is
  // then left as it was) or when the store file exists but could not be read at load.
  void Flush();

  const std::string& FileName() const { return FileName_; }
  bool ReadOnly() const { return ReadOnly_; }

private:
  std::string FullPath(const std::string& key) const;
  const TRegistryKeyData* CurrentKeyData() const;
  void Record(TRegistryChange change);
  void CheckWritable() const;

  std::string FileName_;
  bool ReadOnly_ = false;
  bool LoadFailed_ = false;  // the file exists but could not be read: never overwrite it
  std::string LoadError_;
  TRegistryKeyMap Keys_;
  std::string CurrentKey_;  // full path of the current key
  std::vector<TRegistryChange> Pending_;
};

