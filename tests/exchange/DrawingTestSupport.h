// What the drawing-link tests share: reading back the sub-area table the bridge writes.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "project/Project.h"
#include "runoff/GroundUtils.h"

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

// The watershed import's settings of the drawing tests and benchmarks: two covers, the first
// (CN 98, named as given, on COVER-PAVEMENT) drawn over grass (COVER-GRASS) though listed first,
// the layers of every role, and the import of areas in feet, saved and closed.
inline void SetDrawingImportSettings(TProject& project, const std::string& imperviousName) {
  auto row = [](const std::string& line) { return ParseGroundDataRow(line, false, goProject); };
  project.GroundCoverEntries = {row("91,,,98,98,98,98," + imperviousName + ",,COVER-PAVEMENT,ANSI37,8,2"),
                                row("90,,,39,61,74,80,Grass,,COVER-GRASS,GRASS,3,1")};
  for (const char* role : {"Subcats,SUBCATS", "SubcatNumbers,SUBCAT-NUMBERS", "SoilGroups,SOILS",
                           "SoilGroupLetters,SOIL-LETTERS", "Subareas,SUBAREAS",
                           "SubareasText,SUBAREAS-TEXT", "SubareasHatch,SUBAREAS-HATCH"}) {
    const std::string text = role;
    const auto comma = text.find(',');
    project.GroundCoverEntries.push_back(
        row("R" + std::to_string(project.GroundCoverEntries.size()) + ",,,,,,," +
            text.substr(0, comma) + ",," + text.substr(comma + 1) + ",,,"));
  }
  project.GroundCoverKeys = "90, 91";
  project.ImportItems.set(imArea).set(imPosition).set(imFeet).set(imSaveChanges).set(imCloseFile);
}
