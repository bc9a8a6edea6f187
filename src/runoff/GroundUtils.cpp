// Ground-cover tables: reading the base and override files, merging overrides, the layer-set
// placeholder and the row writer.
#include "runoff/GroundUtils.h"

#include <algorithm>

#include "platform/Exception.h"
#include "project/Csv.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/CurveText.h"

const std::array<TGroundItem TGroundEntry::*, GroundStoredItemCount> GroundStoredItems = {
    &TGroundEntry::Extra,     &TGroundEntry::Condition, &TGroundEntry::CNA,
    &TGroundEntry::CNB,       &TGroundEntry::CNC,       &TGroundEntry::CND,
    &TGroundEntry::Cover,     &TGroundEntry::LandUse,   &TGroundEntry::LayerName,
    &TGroundEntry::LayerPattern, &TGroundEntry::LayerColor, &TGroundEntry::LayerOrder,
};

namespace {

constexpr int GroundFileHelp = 9770;

// Items an override replaces when it holds text; FullDesc only when matched by code.
constexpr TGroundItem TGroundEntry::*MergedItems[] = {
    &TGroundEntry::Extra,     &TGroundEntry::Condition,    &TGroundEntry::CNA,
    &TGroundEntry::CNB,       &TGroundEntry::CNC,          &TGroundEntry::CND,
    &TGroundEntry::Cover,     &TGroundEntry::LandUse,      &TGroundEntry::LayerName,
    &TGroundEntry::Layer,     &TGroundEntry::LayerPattern, &TGroundEntry::LayerColor,
    &TGroundEntry::LayerOrder,
};

// The next field of the fixed format: the text between the next pair of double quotes, the rest
// of the line when the closing quote is missing, empty when no quote is left.
std::string TakeFixedField(std::string& text) {
  if (text.find('"') == std::string::npos) {
    text.clear();
    return {};
  }
  return TakeQuoted(text);
}

void CombineDescription(TGroundEntry& entry) {
  if (!entry.Cover.Text.empty() && !entry.Condition.Text.empty())
    entry.FullDesc.Text = entry.Cover.Text + ", " + entry.Condition.Text;
}

// Index of the first row the override matches; -1 when none.
int FindMatch(const TGroundEntry& entry, const TGroundList& list, bool& byCode) {
  byCode = !entry.Code.empty();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TGroundEntry& row = list[i];
    if (byCode ? row.Code == entry.Code
               : !entry.FullDesc.Text.empty() && SameText(row.FullDesc.Text, entry.FullDesc.Text))
      return static_cast<int>(i);
  }
  return -1;
}

void MergeInto(const TGroundEntry& from, TGroundEntry& into, bool byCode) {
  for (TGroundItem TGroundEntry::*item : MergedItems)
    if (!(from.*item).Text.empty()) into.*item = from.*item;
  if (byCode && !from.FullDesc.Text.empty()) into.FullDesc = from.FullDesc;
}

}  // namespace

TGroundEntry ParseGroundEntry(const std::string& value, bool fixedFormat, uint8_t origin) {
  TGroundEntry entry;
  if (fixedFormat) {
    std::string rest = value;
    entry.Code = TakeWord(rest);
    for (TGroundItem TGroundEntry::*item : GroundStoredItems)
      (entry.*item).Text = TakeFixedField(rest);
  } else {
    std::string rest = value;
    entry.Code = TakeQuotedCsvField(rest);
    for (TGroundItem TGroundEntry::*item : GroundStoredItems)
      (entry.*item).Text = TakeQuotedCsvField(rest);
  }
  for (TGroundItem TGroundEntry::*item : GroundStoredItems) (entry.*item).Origin = origin;
  entry.FullDesc = entry.Cover;
  entry.Layer = entry.LayerName;
  return entry;
}

TGroundEntry ParseGroundDataRow(const std::string& value, bool fixedFormat, uint8_t origin) {
  TGroundEntry entry = ParseGroundEntry(value, fixedFormat, origin);
  CombineDescription(entry);
  return entry;
}

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// One CSV field of a GroundCover row. The reader skips what leads a field and the project reader
// trims the end of a line, so a field that starts or ends with a blank or control character is
// quoted to come back whole.
std::string GroundField(const std::string& text) {
  std::string field;
  AppendCsvField(field, text);
  const bool padded = !text.empty() && (IsBlankOrControl(text.front()) || IsBlankOrControl(text.back()));
  return padded && field == text ? '"' + text + '"' : field;
}

}  // namespace

std::string FormatGroundEntry(const TGroundEntry& entry) {
  std::string line = GroundField(entry.Code);
  for (TGroundItem TGroundEntry::*item : GroundStoredItems) line += ',' + GroundField((entry.*item).Text);
  return " " + line;
}

namespace {

std::string RowPlace(const std::string& fileName, std::size_t index) {
  return fileName + ", line " + IntToStr(static_cast<int64_t>(index) + 1);
}

}  // namespace

void ParseGroundFile(const TStringList& lines, uint8_t origin, TGroundList& list,
                     const std::string& fileName) {
  bool fixedFormat = true;
  std::string lowerKey, value, key;
  for (const std::string& line : lines) {
    SplitKeyValue(line, lowerKey, value, key);
    if (lowerKey == "format") {
      fixedFormat = !SameText(value, "CSV");
      break;
    }
  }
  TGroundList read;
  std::vector<std::size_t> lineOf;  // the index in lines of each row read
  for (std::size_t index = 0; index < lines.size(); ++index) {
    SplitKeyValue(lines[index], lowerKey, value, key);
    if (lowerKey != "line") continue;
    // The heading row keeps its captions as they stand; a first row of numbers is merged as
    // any data row is, and is checked as one.
    const bool heading = read.empty();
    TGroundEntry row = heading ? ParseGroundEntry(value, fixedFormat, origin) : ParseGroundDataRow(value, fixedFormat, origin);
    if (heading && IsGroundHeadingRow(row)) {
      read.push_back(std::move(row));
      lineOf.push_back(index);
      continue;
    }
    // A number taken in part, or out of its range, would reach the sub-areas and be saved with
    // the project, which would then not open.
    if (const std::string fault = GroundRowFault(row); !fault.empty())
      throw Exception(RowPlace(fileName, index) + ", " + fault);
    // Of two rows of one code only one would be taken: unless they say the same, which is meant
    // is the user's to say.
    const auto data = read.begin() + (!read.empty() && IsGroundHeadingRow(read.front()) ? 1 : 0);
    const auto same = std::find_if(data, read.end(), [&](const TGroundEntry& kept) {
      return !row.Code.empty() && kept.Code == row.Code;
    });
    if (same != read.end()) {
      const std::size_t first = lineOf[static_cast<std::size_t>(same - read.begin())];
      if (SameGroundRow(*same, row)) continue;
      throw Exception(fileName + ", lines " + IntToStr(static_cast<int64_t>(first) + 1) + " and " +
                      IntToStr(static_cast<int64_t>(index) + 1) + ": the code " + row.Code +
                      " is given twice with different values; keep one of the two rows");
    }
    read.push_back(std::move(row));
    lineOf.push_back(index);
  }
  list = std::move(read);
}

void ReadGroundFile(const std::string& folder, const std::string& fileName, uint8_t origin,
                    TGroundList& list) {
  TStringList lines;
  std::string path, error;
  if (!ReadDataFileLines(fileName, folder, Settings().DataFolder, lines, path, error)) throw Exception(error);
  ParseGroundFile(lines, origin, list, path);
}

void LoadGroundFile(const std::string& folder, const std::string& fileName, uint8_t origin,
                    TGroundList& list) {
  try {
    ReadGroundFile(folder, fileName, origin, list);
  } catch (const Exception& error) {
    list.clear();
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, GroundFileHelp);
  }
}

void MergeGroundEntries(const TGroundList& overrides, TGroundList& list) {
  for (const TGroundEntry& entry : overrides) {
    bool byCode = false;
    const int match = FindMatch(entry, list, byCode);
    if (match >= 0) {
      MergeInto(entry, list[static_cast<std::size_t>(match)], byCode);
    } else if (byCode) {
      list.push_back(entry);
    }
  }
}

void ApplyLayerSet(TGroundList& list, const std::string& layerSet) {
  for (TGroundEntry& entry : list) {
    entry.Layer = entry.LayerName;
    // A name a user gave (an override file's, a project row's) is the layer looked up: "Existing
    // Bldg" is no placeholder of the set.
    if (entry.LayerName.Origin != goBaseFile) continue;
    const std::string& name = entry.LayerName.Text;
    const std::size_t placeholder = name.find('x');
    if (name.size() >= 2 && placeholder < 4)
      entry.Layer.Text = name.substr(0, placeholder) + layerSet + name.substr(placeholder + 1);
  }
}

namespace {

using TGroundFileReader = void (*)(const std::string&, const std::string&, uint8_t, TGroundList&);

void BuildGroundCovers(TGroundFileReader readFile, const std::string& folder, const std::string& baseFile,
                       const std::string& overrideFile, TGroundList& list, const std::string& layerSet,
                       const TGroundList& projectRows) {
  readFile(folder, baseFile, goBaseFile, list);
  if (!overrideFile.empty()) {
    TGroundList overrides;
    readFile(folder, overrideFile, goOverrideFile, overrides);
    MergeGroundEntries(overrides, list);
  }
  if (!projectRows.empty()) MergeGroundEntries(projectRows, list);
  ApplyLayerSet(list, layerSet);
}

}  // namespace

void LoadGroundCovers(const std::string& folder, const std::string& baseFile,
                      const std::string& overrideFile, TGroundList& list,
                      const std::string& layerSet, const TGroundList& projectRows) {
  BuildGroundCovers(LoadGroundFile, folder, baseFile, overrideFile, list, layerSet, projectRows);
}

void ReadGroundCovers(const std::string& folder, const std::string& baseFile,
                      const std::string& overrideFile, TGroundList& list,
                      const std::string& layerSet, const TGroundList& projectRows) {
  for (const TGroundEntry& row : projectRows)
    if (const std::string fault = GroundRowFault(row); !fault.empty())
      throw Exception("The project's ground-cover row " + (row.Code.empty() ? row.FullDesc.Text : row.Code) +
                      ", " + fault);
  TGroundList table;
  BuildGroundCovers(ReadGroundFile, folder, baseFile, overrideFile, table, layerSet, projectRows);
  list = std::move(table);
}

void AppendGroundEntry(const TGroundEntry& entry, TGroundList& list) { list.push_back(entry); }

const TGroundEntry* FindGroundEntryByCode(const TGroundList& list, const std::string& code) {
  if (code.empty()) return nullptr;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].Code == code) return &list[i];
  return nullptr;
}

const TGroundEntry* FindGroundEntryByDesc(const TGroundList& list, const std::string& description) {
  std::string wanted = description;
  while (!wanted.empty() && (wanted.back() == ',' || static_cast<unsigned char>(wanted.back()) <= ' '))
    wanted.pop_back();
  if (wanted.empty()) return nullptr;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (SameText(list[i].FullDesc.Text, wanted)) return &list[i];
  return nullptr;
}

const TGroundItem* GroundCNItem(const TGroundEntry& entry, char soilGroup) {
  switch (soilGroup) {
    case 'A': case 'a': return &entry.CNA;
    case 'B': case 'b': return &entry.CNB;
    case 'C': case 'c': return &entry.CNC;
    case 'D': case 'd': return &entry.CND;
    default: return nullptr;
  }
}
