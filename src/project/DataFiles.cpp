// Listing the data files a picker offers (rainfall, IDF, unit hydrographs, chambers), with the
// "hidden" and "category" keys that keep a file out of a list.
#include "project/Sutils.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Services.h"
#include "project/Futils.h"

namespace {

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// "*" and "?" wildcards without regard to ASCII case; the greedy scan with one backtrack point
// runs in linear time for any pattern.
bool MatchesMask(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starPattern = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Last write time in Windows file-time units (100 ns since 1601-01-01) / 100,000,000, that is
// 10-second units; 0 when the file cannot be examined. Not the access time: reading a file moves
// that, so a refresh of a viewer would take every file it had read for a new one.
int64_t WriteTimeTenSeconds(const std::string& fileName) {
  struct stat info {};
  if (stat(fileName.c_str(), &info) != 0) return 0;
  constexpr int64_t SecondsFrom1601To1970 = 11644473600;
  const int64_t ticks = (static_cast<int64_t>(info.st_mtim.tv_sec) + SecondsFrom1601To1970) *
                            10'000'000 +
                        info.st_mtim.tv_nsec / 100;
  return ticks / 100'000'000;
}

}  // namespace

bool IsHiddenDataFile(const std::string& fileName, int flags) {
  if ((flags & (DataFileSkipHidden | DataFileSkipCategory)) == 0) return false;
  TStringList lines;
  try {
    lines = ReadTextLines(fileName);
  } catch (const Exception&) {
    return false;  // an unreadable file stays in the list, where opening it reports the fault
  }
  std::string value;
  if ((flags & DataFileSkipHidden) != 0 && TakeKeyValue(lines, "hidden", value) &&
      SameText(value, "true"))
    return true;
  return (flags & DataFileSkipCategory) != 0 && TakeKeyValue(lines, "category", value) &&
         !value.empty();
}

void ListDataFiles(TObjectStringList& lines, const std::string& mask, int flags) {
  TBusyCursorScope busy;
  const std::size_t slash = mask.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);

  // Names are sorted so that every run lists a folder the same way, whatever the file system.
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !entries->is_regular_file(typeError)) continue;
    if (MatchesMask(name, pattern)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return ToLowerAscii(x) < ToLowerAscii(y); });
  });

  for (const std::string& name : names) {
    const std::string path = folder + name;
    if (IsHiddenDataFile(path, flags)) continue;
    const std::string listed =
        (flags & DataFileWithExtension) != 0 ? name : ChangeFileExt(name, "");
    AddOrSetObject(lines, listed, WriteTimeTenSeconds(path));
  }
}

void GetNewestFile(const TObjectStringList& lines, TNewestFile& newest) {
  newest = TNewestFile{};
  for (const TObjectString& line : lines) {
    if (line.Object > newest.FileDate) {
      newest.FileName = line.Text;
      newest.FileDate = line.Object;
    }
  }
}
