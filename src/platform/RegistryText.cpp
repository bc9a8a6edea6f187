// Keys and values of a settings store in memory, and the INI-style text they are kept in.
#include "platform/RegistryText.h"

#include <algorithm>

namespace {

constexpr char KeySeparator = '\\';

// Each byte folds to one byte and "\" stays as it is, so a folded path keeps its components at the
// same offsets.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252 capitals: Latin-1 range (but the multiplication sign) and the four in 0x80..0x9F.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == KeySeparator) {
      if (!part.empty()) parts.push_back(std::move(part));
      // A moved-from string holds an unspecified value, so it must be cleared before the next
      // component is collected.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) path += KeySeparator;
    path += parts[i];
  }
  return path;
}

// The separator test keeps "ab" from counting as a subkey of "a", and the length test before it
// keeps the index in range. Under the root's "" a normalized path gives false, since it has no
// leading "\".
bool IsSubkeyPath(const std::string& folded, const std::string& foldedParent) {
  return folded.size() > foldedParent.size() + 1 &&
         folded.compare(0, foldedParent.size(), foldedParent) == 0 &&
         folded[foldedParent.size()] == KeySeparator;
}

// Creates the key and every missing parent, keeping the case of keys that exist already.
TRegistryKeyData& EnsureKey(TRegistryKeyMap& keys, const std::string& path) {
  std::vector<std::string> parts = SplitKeyPath(path);
  TRegistryKeyData* key = nullptr;
  // Counting from 0 takes in the root, so the pointer is set even for an empty path; "a\b" visits
  // "", "a" and "a\b".
  for (size_t count = 0; count <= parts.size(); ++count) {
    std::string prefix = JoinKeyPath(parts, count);
    auto [entry, added] = keys.try_emplace(FoldCase(prefix));
    if (added) entry->second.Path = prefix;
    key = &entry->second;
  }
  // Map entries stay in place when others are inserted, so the reference holds until this key is
  // erased.
  return *key;
}

void WriteKeyValue(TRegistryKeyData& key, const std::string& name, const std::string& value) {
  // The size before adding is the position a new value gets. When the folded name is known, its
  // position stays, and the value is replaced there under the name's first spelling.
  auto [entry, added] = key.Index.try_emplace(FoldCase(name), key.Values.size());
  if (added)
    key.Values.emplace_back(name, value);
  else
    key.Values[entry->second].second = value;
}

// --- text form ---

const char HexDigits[] = "0123456789ABCDEF";

// The byte must be unsigned: from 0x80 up a signed one could shift to a negative index. "=" (0x3D)
// becomes "%3D".
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += HexDigits[c >> 4];
  out += HexDigits[c & 15];
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Escapes '%' and control bytes, plus the given extra bytes, plus blanks at either end when asked.
std::string Encode(const std::string& text, const std::string& extra, bool guardEndBlanks) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Escaping the outermost blank at each end is enough, since trimming stops there and the inner
    // ones survive. Tabs are escaped anywhere, as control bytes.
    bool atEnd = i == 0 || i + 1 == text.size();
    if (c == '%' || IsControl(c) || extra.find(static_cast<char>(c)) != std::string::npos ||
        (guardEndBlanks && atEnd && c == ' ')) {
      AppendEscaped(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A '%' not followed by two hex digits stands for itself (hand-edited files).
std::string Decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes the whole escape, and the decoded byte is not read
        // again: "%2541" gives "%41", not "A".
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string EncodeName(const std::string& name) {
  std::string out = Encode(name, "=", true);
  // The parser would take such a line for a key line or a comment, so "[x" is written as "%5Bx". A
  // leading blank is already "%20" here and needs no second look.
  if (!out.empty() && (out[0] == '[' || out[0] == ';' || out[0] == '#')) {
    std::string first;
    AppendEscaped(first, static_cast<unsigned char>(out[0]));
    out.replace(0, 1, first);
  }
  return out;
}

std::string EncodeKeyPath(const std::string& path) {
  std::vector<std::string> parts = SplitKeyPath(path);
  for (std::string& part : parts) part = Encode(part, "[]", true);
  return JoinKeyPath(parts, parts.size());
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return folded;
}

std::string NormalizeKeyPath(const std::string& path) {
  std::vector<std::string> parts = SplitKeyPath(path);
  return JoinKeyPath(parts, parts.size());
}

std::string FoldKeyPath(const std::string& path) { return FoldCase(NormalizeKeyPath(path)); }

int FindRegistryValue(const TRegistryKeyData& key, const std::string& name) {
  auto entry = key.Index.find(FoldCase(name));
  return entry == key.Index.end() ? -1 : static_cast<int>(entry->second);
}

bool ApplyRegistryChange(TRegistryKeyMap& keys, const TRegistryChange& change) {
  std::string folded = FoldKeyPath(change.Key);
  switch (change.Kind) {
    case TRegistryChange::CreateKey:
      EnsureKey(keys, change.Key);
      return true;
    case TRegistryChange::WriteValue:
      WriteKeyValue(EnsureKey(keys, change.Key), change.Name, change.Value);
      return true;
    case TRegistryChange::DeleteValue: {
      auto key = keys.find(folded);
      if (key == keys.end()) return false;
      int index = FindRegistryValue(key->second, change.Name);
      if (index < 0) return false;
      TRegistryKeyData& data = key->second;
      data.Values.erase(data.Values.begin() + index);
      data.Index.erase(FoldCase(change.Name));
      // Later values have moved down one place and their positions must follow: with a, b, c at 0,
      // 1, 2, deleting b takes c from 2 to 1.
      for (auto& entry : data.Index)
        if (entry.second > static_cast<size_t>(index)) --entry.second;
      return true;
    }
    case TRegistryChange::DeleteKey: {
      if (folded.empty() || keys.find(folded) == keys.end()) return false;  // the root stays
      // Subkeys have entries of their own in the flat map, so they must be erased along with the
      // key.
      std::erase_if(keys, [&](const auto& entry) {
        return entry.first == folded || IsSubkeyPath(entry.first, folded);
      });
      return true;
    }
  }
  return false;
}

std::string FormatRegistryText(const TRegistryKeyMap& keys) {
  std::string text =
      "; Pluvexis settings. Key paths and value names ignore case; \"%\" and two hex digits stand\n"
      "; for a byte that cannot stand in a line as it is.\n";
  // Looking at the next key is enough because the map is sorted. Where "a b" sorts between "a" and
  // "a\c", "a" merely gets a key line of its own, which reads back as the same key.
  for (auto entry = keys.begin(); entry != keys.end(); ++entry) {
    auto next = std::next(entry);
    bool hasSubkeys = next != keys.end() && IsSubkeyPath(next->first, entry->first);
    if (entry->first.empty() && entry->second.Values.empty()) continue;
    // Parents are recreated from their subkeys, so only keys with values or without subkeys are kept.
    if (entry->second.Values.empty() && hasSubkeys) continue;
    text += "\n[" + EncodeKeyPath(entry->second.Path) + "]\n";
    for (const auto& [name, value] : entry->second.Values)
      text += EncodeName(name) + "=" + Encode(value, "", false) + "\n";
  }
  return text;
}

TRegistryKeyMap ParseRegistryText(const std::string& text) {
  TRegistryKeyMap keys;
  keys[""];
  // The key the value lines belong to; none before the first key line and after a broken one.
  TRegistryKeyData* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Only a line ending is lost here, since a carriage return inside a value is written as "%0D".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      current = nullptr;
      // The first "]" must also be the last byte; brackets within a key name are written escaped,
      // so formatted key lines pass.
      if (trimmed.size() < 2 || trimmed.find(']') != trimmed.size() - 1) continue;
      std::vector<std::string> parts = SplitKeyPath(trimmed.substr(1, trimmed.size() - 2));
      for (std::string& part : parts) part = Decode(part);
      current = &EnsureKey(keys, JoinKeyPath(parts, parts.size()));
      continue;
    }
    // The untrimmed line is used so that the value keeps its end blanks. The first "=" divides, as
    // names have theirs escaped: "a=b=c" gives "a" and "b=c".
    size_t equals = line.find('=');
    if (!current || equals == std::string::npos) continue;
    // Trimming must come before decoding, or a blank kept as "%20" at either end of a name would
    // be lost. A repeated name replaces the earlier value.
    WriteKeyValue(*current, Decode(TrimBlanks(line.substr(0, equals))), Decode(line.substr(equals + 1)));
  }
  return keys;
}
