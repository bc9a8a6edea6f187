#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "project/Csv.h"
#include "project/Node.h"
#include "project/NodeTableRow.h"

// A routing node's row of the all-nodes table as it is printed: each cell by its column's title
// (one line, without its unit).
inline std::map<std::string, std::string> PrintedRow(TNode& node) {
  std::string heading = NodeTableRow(node, true, true, false);
  std::string values = NodeTableRow(node, false, true, false);
  std::map<std::string, std::string> row;
  while (!heading.empty()) {
    std::string title = TakeQuotedCsvField(heading, false);
    const std::string value = values.empty() ? std::string() : TakeQuotedCsvField(values, false);
    std::replace(title.begin(), title.end(), '\n', ' ');
    if (const std::size_t unit = title.find(" ("); unit != std::string::npos) title.erase(unit);
    row[title] = value;
  }
  return row;
}
