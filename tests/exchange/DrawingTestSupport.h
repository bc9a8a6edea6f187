// What the drawing-link tests share: reading back the sub-area table the bridge writes.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

// The areas of a sub-area table summed by "node cover soil" (its first, sixth and seventh columns).
inline std::map<std::string, double> SumAreasByNodeCoverSoil(const std::string& table,
                                                             std::string* heading = nullptr) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  if (heading) *heading = line;
  std::map<std::string, double> areas;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    fields.resize(8);
    areas[fields[0] + " " + fields[5] + " " + fields[6]] += std::stod(fields[1]);
  }
  return areas;
}
