// What the drawing-link tests share: reading back the sub-area table the bridge writes.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/DxfModel.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "runoff/GroundUtils.h"

// The import's chord tolerance in a drawing in feet, 0.005 ft: chords fall inside a curve by at
// most its perimeter times it.
inline constexpr double Chord = 0.005;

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

// The drawing with every length scaled by the factor and its header naming the unit (its $INSUNITS
// code): the same ground drawn in another unit. Lengths are what each kind of entity writes as
// lengths: points, radii, text heights, an ellipse's major axis, a polyline's widths, a hatch's
// vertices, edges and arc radii, an array's spacing; not angles, bulges, ratios, scales, knots,
// weights or directions (a spline's end tangents, an MTEXT's direction).
inline std::string ScaledDrawing(const std::string& bytes, double factor, int units) {
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "scaled");
  for (auto& record : drawing.Records) {
    if (record->Section != "ENTITIES" && record->Section != "BLOCKS") continue;
    const std::string type = record->Type();
    TDxfGroups& groups = record->Pairs;
    int edge = -1;  // a hatch's edge being read: 2 an arc, whose 40 is its radius
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const int code = groups.Code(i);
      if (code >= 1000) break;  // extended data
      const double value = DxfReal(groups.Value(i));
      if (type == "HATCH" && code == 72) edge = static_cast<int>(value);
      const bool direction = (type == "SPLINE" && (code % 10 == 2 || code % 10 == 3)) || (type == "MTEXT" && code % 10 == 1);
      const bool point = code >= 10 && code <= 39 && !direction;
      const bool radius = code == 40 && (type == "CIRCLE" || type == "ARC" || type == "TEXT" || type == "MTEXT" ||
                                         type == "ATTRIB" || (type == "HATCH" && edge == 2));
      const bool width = (type == "LWPOLYLINE" || type == "POLYLINE" || type == "VERTEX") && code >= 40 && code <= 43 && code != 42;
      const bool spacing = type == "INSERT" && (code == 44 || code == 45);
      if (point || radius || width || spacing) groups.SetValue(i, DxfNumber(value * factor));
    }
  }
  TDxfRecord* header = nullptr;
  for (auto& record : drawing.Records)
    if (record->Section == "HEADER" && record->Type() == "SECTION") header = record.get();
  if (header == nullptr) {
    drawing.Records.insert(drawing.Records.begin(), NewDxfRecord("HEADER", {{0, "ENDSEC"}}));
    drawing.Records.insert(drawing.Records.begin(), NewDxfRecord("HEADER", {{0, "SECTION"}, {2, "HEADER"}}));
    header = drawing.Records.front().get();
  }
  TDxfGroups& groups = header->Pairs;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups.Code(i) == 9 && Trim(std::string(groups.Value(i))) == "$INSUNITS") {
      groups.SetValue(i + 1, std::to_string(units));
      return drawing.Text();
    }
  groups.emplace_back(9, "$INSUNITS");
  groups.emplace_back(70, std::to_string(units));
  return drawing.Text();
}

// How a drawing's entities are put into blocks: one block placed from layer 0 as it stands,
// rotated, mirrored, or placed by another block (both turned); or a block a layer, each entity on
// layer 0 inside it, placed from the layer it stood on.
enum class TBlockPlacing { Plain, Rotated, Mirrored, Nested, FromItsLayer };

// The drawing with its entities of model space (each with its vertices or attributes) moved into
// blocks placed as told: the same ground, turned or mirrored as a whole, which holds the same areas.
inline std::string WrappedInBlocks(const std::string& bytes, TBlockPlacing placing) {
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "wrapped");
  // The entities taken, by the layer each stood on; the records left.
  std::map<std::string, std::vector<std::unique_ptr<TDxfRecord>>> taken;
  std::vector<std::unique_ptr<TDxfRecord>> kept;
  std::string owner;  // the layer of the entity whose sub-records follow it
  for (auto& record : drawing.Records) {
    const std::string type = record->Type();
    const bool sub = type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
    if (record->Section == "ENTITIES" && !owner.empty() && sub) {
      taken[owner].push_back(std::move(record));
      continue;
    }
    owner.clear();
    if (record->Section == "ENTITIES" && type != "SECTION" && type != "ENDSEC" && record->GetInt(67) == 0) {
      owner = UpperCase(record->Layer());
      taken[owner].push_back(std::move(record));
      continue;
    }
    kept.push_back(std::move(record));
  }
  drawing.Records = std::move(kept);
  // Blocks go at the end of the blocks section, made before the entities when there is none.
  const auto at = [&](const char* section, const char* type) {
    for (std::size_t i = 0; i < drawing.Records.size(); ++i)
      if (drawing.Records[i]->Section == section && drawing.Records[i]->Type() == type) return i;
    return drawing.Records.size();
  };
  if (at("BLOCKS", "ENDSEC") == drawing.Records.size()) {
    const std::size_t entities = at("ENTITIES", "SECTION");
    drawing.Records.insert(drawing.Records.begin() + static_cast<std::ptrdiff_t>(entities), NewDxfRecord("BLOCKS", {{0, "ENDSEC"}}));
    drawing.Records.insert(drawing.Records.begin() + static_cast<std::ptrdiff_t>(entities),
                           NewDxfRecord("BLOCKS", {{0, "SECTION"}, {2, "BLOCKS"}}));
  }
  const auto block = [&](const std::string& name, double baseX, double baseY, std::vector<std::unique_ptr<TDxfRecord>> members) {
    std::size_t end = at("BLOCKS", "ENDSEC");
    auto put = [&](std::unique_ptr<TDxfRecord> record) {
      record->Section = "BLOCKS";
      drawing.Records.insert(drawing.Records.begin() + static_cast<std::ptrdiff_t>(end++), std::move(record));
    };
    put(NewDxfRecord("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, DxfNumber(baseX)}, {20, DxfNumber(baseY)},
                                {30, "0.0"}, {3, name}}));
    for (auto& member : members) put(std::move(member));
    put(NewDxfRecord("BLOCKS", {{0, "ENDBLK"}, {8, "0"}}));
  };
  const auto reference = [](const std::string& layer, const std::string& name, double x, double y, double scaleX,
                            double angle) {
    return NewDxfRecord("ENTITIES", {{0, "INSERT"}, {8, layer}, {2, name}, {10, DxfNumber(x)}, {20, DxfNumber(y)},
                                     {30, "0.0"}, {41, DxfNumber(scaleX)}, {42, "1.0"}, {50, DxfNumber(angle)}});
  };
  std::vector<std::unique_ptr<TDxfRecord>> references;
  if (placing == TBlockPlacing::FromItsLayer) {
    for (auto& [layer, members] : taken) {
      for (auto& member : members)
        if (member->Has(8)) member->Set(8, "0");
      block(layer + "-BLOCK", 0, 0, std::move(members));
      references.push_back(reference(layer, layer + "-BLOCK", 0, 0, 1, 0));
    }
  } else {
    std::vector<std::unique_ptr<TDxfRecord>> members;
    for (auto& [layer, records] : taken)
      for (auto& record : records) members.push_back(std::move(record));
    block("SITE", 0, 0, std::move(members));
    if (placing == TBlockPlacing::Nested) {
      // SITE turned 25 degrees about its base in OUTER, whose base point (7, 3) lands at
      // (100, -50), turned 65 degrees more.
      std::vector<std::unique_ptr<TDxfRecord>> outer;
      outer.push_back(reference("0", "SITE", 0, 0, 1, 25));
      outer.back()->Section = "BLOCKS";
      block("OUTER", 7, 3, std::move(outer));
      references.push_back(reference("0", "OUTER", 100, -50, 1, 65));
    } else {
      const double angle = placing == TBlockPlacing::Rotated ? 37 : 0;
      references.push_back(reference("0", "SITE", 0, 0, placing == TBlockPlacing::Mirrored ? -1 : 1, angle));
    }
  }
  std::size_t end = at("ENTITIES", "ENDSEC");
  for (auto& record : references) drawing.Records.insert(drawing.Records.begin() + static_cast<std::ptrdiff_t>(end++), std::move(record));
  return drawing.Text();
}
