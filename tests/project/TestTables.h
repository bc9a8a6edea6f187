// Tables for tests: units made without a project, hydrographs from values, and a time-based
// table of flow columns (hours down the side, half-hour steps by default).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Uunits.h"

// Units made without a project: display value = internal value x factor.
inline TUnit MakeUnit(const char* name, TUnitType type, double factor, const char* longLabel,
               const char* shortLabel, const char* maximumText) {
  return TUnit(name, TUnitsUse::All, "", nullptr, TUnitsSystem::English, type, "", factor,
               longLabel, shortLabel, 0, maximumText);
}

inline const TUnit FlowUnit = MakeUnit("Flow1", TUnitType::Flow, 1, "cfs", "cfs", "999999.00");
inline const TUnit HoursUnit =
    MakeUnit("RealTime", TUnitType::Time, 1.0 / 3600, "hours", "hrs", "9999.99");
inline const TUnit MinutesUnit =
    MakeUnit("RealTime", TUnitType::Time, 1.0 / 60, "minutes", "min", "99999.9");

inline THydro* NewHydro(const char* name, double t0, double dt, const std::vector<double>& values) {
  auto* hydro = new THydro(name);
  hydro->SetT0(t0);
  hydro->SetDt(dt);
  hydro->SetLength(static_cast<int32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    hydro->SetValue(static_cast<int32_t>(i), values[i]);
  return hydro;
}

// A time-based table of owned hydrograph columns.
struct TFlowTable {
  TFlowTable() : table(nullptr, "Time", nullptr, 0) {
    table.RowUnits = &HoursUnit;
    table.Caption = "Hydrograph";
    table.Subject = "Pond 1P: Basin";
  }
  TColData& Add(const char* name, const std::vector<double>& values, double t0 = 0,
                double dt = 1800) {
    return table.AddColumn(std::make_unique<TColData>(NewHydro(name, t0, dt, values), &FlowUnit,
                                                      true, true, 0));
  }
  // A text column titled title, its cells row by row.
  TColData& AddTexts(const char* title, const std::vector<std::string>& texts) {
    TColData& column =
        table.AddColumn(std::make_unique<TColData>(nullptr, nullptr, true, false, 0));
    column.Title = title;
    for (std::size_t row = 0; row < texts.size(); ++row) column.SetRowText(int(row), texts[row]);
    return column;
  }
  TTableData table;
};
