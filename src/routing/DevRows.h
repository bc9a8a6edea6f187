// The two-column row tables of outlet devices (rating table, pump curve, weir coefficients, weir
// profiles): their "Key=a b" file lines, resizing, bulk setting and copying through the pond's
// change-aware setters. A row type names its two input columns and their unit types:
//   static constexpr double TRow::*Columns[2];
//   static constexpr TUnitType Units[2];
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "project/Node.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"

template <class TRow>
class TDeviceRows {
public:
  int Count() const { return static_cast<int>(Rows.size()); }
  bool Empty() const { return Rows.empty(); }
  // Row index from 0; out of range is a programmer error.
  const TRow& Get(int index) const {
    if (index < 0 || index >= Count())
      throw InternalError("Row " + IntToStr(index) + " out of range");
    return Rows[static_cast<std::size_t>(index)];
  }
  const TRow& front() const { return Rows.front(); }
  const TRow& back() const { return Rows.back(); }
  auto begin() const { return Rows.begin(); }
  auto end() const { return Rows.end(); }
  auto begin() { return Rows.begin(); }
  auto end() { return Rows.end(); }
  TRow& operator[](std::size_t i) { return Rows[i]; }
  const TRow& operator[](std::size_t i) const { return Rows[i]; }

  // Drops rows from the end, or appends zeroed rows, until there are count (at least 0).
  void SetCount(int count) { Rows.resize(static_cast<std::size_t>(std::max(count, 0))); }

  // The two columns become the rows; arrays of different lengths are a programmer error.
  void Set(const TDynamicRealArray& first, const TDynamicRealArray& second) {
    if (first.size() != second.size())
      throw InternalError("Row table columns differ in length");
    SetCount(static_cast<int>(first.size()));
    for (std::size_t i = 0; i < first.size(); ++i) {
      Rows[i] = TRow{};
      Rows[i].*TRow::Columns[0] = first[i];
      Rows[i].*TRow::Columns[1] = second[i];
    }
  }

  // Appends one row a "key=a b" line (values in the file's units), taking the lines out.
  // A bad line raises "Invalid <key> line: <value>" with the reason.
  void Read(TStringList& lines, const std::string& key, const TProject& project) {
    for (const std::string& value : TakeKeyValues(lines, key)) {
      std::string text = value;
      try {
        TRow row;
        row.*TRow::Columns[0] = project.TakeFileValue(text, TRow::Units[0], false);
        row.*TRow::Columns[1] = project.ParseFileValue(text, TRow::Units[1], false);
        Rows.push_back(row);
      } catch (const Exception& e) {
        throw Exception("Invalid " + key + " line: " + value + "\r" + e.Message);
      }
    }
  }

  // One "key=a b" line a row, in the file's units.
  void Write(TStringList& lines, const std::string& key, const TProject& project) const {
    for (const TRow& row : Rows)
      lines.push_back(key + "=" + project.FormatFileValue(TRow::Units[0], false, row.*TRow::Columns[0]) +
                      " " + project.FormatFileValue(TRow::Units[1], false, row.*TRow::Columns[1]));
  }

  // Resizes to the source's count (a changed count signals the owner when notify is set), then
  // copies both columns through the owner's setters. Returns whether the count changed.
  bool Assign(TNode& pond, const TDeviceRows& source, bool notify) {
    const bool resized = source.Count() != Count();
    if (resized) {
      SetCount(source.Count());
      if (notify) pond.Changed(false, true, true);
    }
    for (std::size_t i = 0; i < Rows.size(); ++i)
      for (double TRow::*column : TRow::Columns)
        pond.SetFloatField(Rows[i].*column, source.Rows[i].*column, notify);
    return resized;
  }

private:
  std::vector<TRow> Rows;
};
