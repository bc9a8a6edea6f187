// The in-memory form of a settings store (keys with ordered text values) and its INI-style text form.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One key's values, in order, with their names as first written.
struct TRegistryKeyData {
  std::string Path;  // as created: components joined by "\", no leading "\"
  std::vector<std::pair<std::string, std::string>> Values;
  // Position in Values by folded name: a store with very many values must not be read in
  // quadratic time.
  std::unordered_map<std::string, size_t> Index;
};

// All keys by folded path (`FoldKeyPath`); "" is the root, which always exists.
using TRegistryKeyMap = std::map<std::string, TRegistryKeyData>;

// A change to a store, recorded so it can be replayed on the file's contents at flush.
struct TRegistryChange {
  enum TKind { CreateKey, WriteValue, DeleteValue, DeleteKey };
  TKind Kind;
  std::string Key;  // normalized full path
  std::string Name;
  std::string Value;
};

// Lower-cases ASCII and Windows-1252 letters, as key and value names compare without regard to case.
std::string FoldCase(const std::string& text);
// Drops empty components, so "\a\\b\" and "a\b" name the same key.
std::string NormalizeKeyPath(const std::string& path);
std::string FoldKeyPath(const std::string& path);  // normalized and folded

// Applies a change; a value written to or a key created under missing keys creates them.
// Returns false when a deleted value or key was not there.
bool ApplyRegistryChange(TRegistryKeyMap& keys, const TRegistryChange& change);

// Position of the value in the key's list, or -1.
int FindRegistryValue(const TRegistryKeyData& key, const std::string& name);

// The text form: "[key path]" lines, each followed by its "name=value" lines. Bytes the line form
// cannot hold are written as "%" and two hex digits, so every value and name round-trips exactly.
std::string FormatRegistryText(const TRegistryKeyMap& keys);
// Never fails: a line that cannot be read is skipped (values after a broken key line with it), the
// rest is kept.
TRegistryKeyMap ParseRegistryText(const std::string& text);
