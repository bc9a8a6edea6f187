// What the drawing-link tests share: reading back the sub-area table the bridge writes.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// How a drawing's entities are carried into another plane: into the plane of the extrusion
// (0, 0.6, 0.8) at a height h, or kept flat and raised by it. By the arbitrary-axis rule that
// plane's axes are x (-1, 0, 0), y (0, -0.8, 0.6) and z (0, 0.6, 0.8); F, the turn of space taking
// the world's axes to them, takes (x, y, z) to (-x, -0.8 y + 0.6 z, 0.6 y + 0.8 z). A world point
// (x, y, z) is carried to F (x, y + 0.75 (z + h), z + h), which stands above (-x, -0.8 y) whatever
// the heights: seen from above each entity stands where G, (x, y) -> (-x, -0.8 y), puts it, and a
// reference turned half a turn and scaled 1.25 along y undoes G. Raised flat, a point goes to
// (x, y, z + h). An entity written in its own plane, of the extrusion s (0, 0, 1) (s = 1 or -1),
// has the world point (s x, y, s z) at its own (x, y, z); F turns its extrusion to s (0, 0.6, 0.8),
// whose own axes are F's with x and z times s: its own x stays, its own y grows by 0.75 (s z + h)
// and its height becomes s (s z + h).
struct TCarry {
  bool Tilt = false;
  double Height = 0;

  std::array<double, 3> Turned(std::array<double, 3> v) const {
    return Tilt ? std::array<double, 3>{-v[0], -0.8 * v[1] + 0.6 * v[2], 0.6 * v[1] + 0.8 * v[2]} : v;
  }
  std::array<double, 3> Point(double x, double y, double z) const {
    return Turned({x, y + (Tilt ? 0.75 * (z + Height) : 0), z + Height});
  }
  std::array<double, 3> Direction(double x, double y, double z) const { return Turned({x, y + (Tilt ? 0.75 * z : 0), z}); }
  // The own y and height of a point of an entity's own plane of the extrusion's sign s.
  std::pair<double, double> Own(double y, double z, double s) const {
    return {y + (Tilt ? 0.75 * (s * z + Height) : 0), s * (s * z + Height)};
  }
};

// A polyline as its vertices are carried: its plane's height and extrusion's sign as written, or
// in space (a 3D polyline, a mesh).
struct TPolylinePlane {
  double Height = 0, Sign = 1;
  bool World = false;
};

// The entity carried as told, its groups changed where they stand. Kinds written in their own
// plane (DXF's object coordinates) carry their points, their plane's height and extrusion; kinds
// written in world coordinates carry their points and directions. A vertex is carried as its
// polyline stood. An entity kind the carry does not know, or an extrusion it cannot turn, fails
// the test.
inline void CarryEntity(TDxfRecord& record, const TCarry& carry, const TPolylinePlane& polyline = {}) {
  const std::string type = record.Type();
  TDxfGroups& groups = record.Pairs;
  const auto value = [&](std::size_t i) { return DxfReal(groups.Value(i)); };
  const auto find = [&](int code, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < groups.size(); ++i)
      if (groups.Code(i) == code) return i;
    return groups.size();
  };
  // The data groups end where extended data begins.
  std::size_t end = 0;
  while (end < groups.size() && groups.Code(end) < 1000) ++end;
  // A group written where it was missing: before the extended data.
  const auto ensure = [&](int code) {
    std::size_t at = find(code, 0, end);
    if (at < end) return at;
    groups.insert(end, code, "0.0");
    return end++;
  };
  // The extrusion's sign; the extrusion set to the carried one.
  double sign = type == "VERTEX" ? polyline.Sign : 1;
  const std::size_t normal = find(210, 0, end);
  if (normal < end) {
    const double nx = value(normal), ny = value(normal + 1), nz = value(normal + 2);
    if (nx != 0 || ny != 0 || nz == 0) ADD_FAILURE() << "the carry cannot turn the extrusion of " << type << " " << record.Id();
    sign = nz < 0 ? -1 : 1;
  }
  const auto setExtrusion = [&] {
    const std::array<double, 3> turned = carry.Turned({0, 0, sign});
    if (const std::size_t at = find(210, 0, end); at < end) {  // groups may have been written before it
      for (int k = 0; k < 3; ++k) groups.SetValue(at + static_cast<std::size_t>(k), DxfNumber(turned[k]));
      return;
    }
    for (int k = 0; k < 3; ++k) groups.insert(end + static_cast<std::size_t>(k), 210 + 10 * k, DxfNumber(turned[k]));
    end += 3;
  };
  // Each point whose x group is one of the codes: its y follows, then its z (written when missing).
  const auto eachPoint = [&](std::initializer_list<int> codes, const auto& carryPoint) {
    for (std::size_t i = 0; i < end; ++i) {
      const int code = groups.Code(i);
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
      const std::size_t y = find(code + 10, i + 1, i + 2);
      if (y == groups.size()) continue;
      std::size_t z = find(code + 20, y + 1, y + 2);
      if (z == groups.size()) {
        groups.insert(y + 1, code + 20, "0.0");
        z = y + 1;
        ++end;
      }
      carryPoint(i, y, z);
    }
  };
  const auto worldPoint = [&](std::size_t x, std::size_t y, std::size_t z) {
    const std::array<double, 3> p = carry.Point(value(x), value(y), value(z));
    groups.SetValue(x, DxfNumber(p[0])), groups.SetValue(y, DxfNumber(p[1])), groups.SetValue(z, DxfNumber(p[2]));
  };
  const auto direction = [&](std::size_t x, std::size_t y, std::size_t z) {
    const std::array<double, 3> d = carry.Direction(value(x), value(y), value(z));
    groups.SetValue(x, DxfNumber(d[0])), groups.SetValue(y, DxfNumber(d[1])), groups.SetValue(z, DxfNumber(d[2]));
  };
  // A point of its own plane at its own height, or (the y groups alone) at the plane's.
  const auto ownPoint = [&](std::size_t, std::size_t y, std::size_t z) {
    const auto [ownY, height] = carry.Own(value(y), value(z), sign);
    groups.SetValue(y, DxfNumber(ownY)), groups.SetValue(z, DxfNumber(height));
  };
  const auto ownYs = [&](std::initializer_list<int> codes, double height, const std::function<bool(std::size_t)>& skip) {
    for (std::size_t i = 0; i < end; ++i)
      if (std::find(codes.begin(), codes.end(), groups.Code(i)) != codes.end() && !skip(i))
        groups.SetValue(i, DxfNumber(carry.Own(value(i), height, sign).first));
  };
  const auto never = [](std::size_t) { return false; };
  if (type == "LINE" || type == "POINT" || type == "3DFACE" || (type == "VERTEX" && polyline.World)) {
    eachPoint({10, 11, 12, 13}, worldPoint);
  } else if (type == "ELLIPSE" || type == "SPLINE" || type == "MTEXT") {
    eachPoint({10}, worldPoint);
    eachPoint({11}, type == "SPLINE" ? std::function<void(std::size_t, std::size_t, std::size_t)>(worldPoint)
                                     : std::function<void(std::size_t, std::size_t, std::size_t)>(direction));
    if (type == "SPLINE") eachPoint({12, 13}, direction);
    if (normal < end || carry.Tilt) setExtrusion();
  } else if (type == "CIRCLE" || type == "ARC" || type == "TEXT" || type == "ATTRIB" || type == "ATTDEF" ||
             type == "INSERT" || type == "SOLID" || type == "TRACE") {
    eachPoint({10, 11, 12, 13}, ownPoint);
    setExtrusion();
  } else if (type == "LWPOLYLINE" || (type == "POLYLINE" && !polyline.World)) {
    // A 2D polyline's height is its own point's, whatever its vertices write.
    const std::size_t elevation = ensure(type == "LWPOLYLINE" ? 38 : 30);
    const double height = value(elevation);
    if (type == "LWPOLYLINE") ownYs({20}, height, never);
    groups.SetValue(elevation, DxfNumber(carry.Own(0, height, sign).second));
    setExtrusion();
  } else if (type == "VERTEX") {
    ownYs({20}, polyline.Height, never);
  } else if (type == "HATCH") {
    // The elevation point's height; every point of the paths and the seeds, but an elliptic
    // edge's major axis, written beside its centre as a direction.
    const std::size_t elevation = ensure(30);
    const double height = value(elevation);
    std::vector<bool> axis(end, false);
    int edge = 0;
    for (std::size_t i = find(91, 0, end); i < end; ++i) {
      if (groups.Code(i) == 72) edge = static_cast<int>(value(i));
      if (groups.Code(i) == 92) edge = 0;
      axis[i] = edge == 3 && groups.Code(i) == 21;
    }
    ownYs({20, 21}, height, [&](std::size_t i) { return axis[i]; });
    groups.SetValue(elevation, DxfNumber(carry.Own(0, height, sign).second));
    setExtrusion();
  } else if (type != "SEQEND" && !(type == "POLYLINE" && polyline.World)) {
    ADD_FAILURE() << "the carry does not know the kind " << type;
  }
}

// How a drawing's entities are put into blocks: one block placed from layer 0 as it stands,
// rotated, mirrored, or placed by another block (both turned, the inner mirrored); or a block a
// layer, each entity on layer 0 inside it, placed from the layer it stood on: as they stand, each
// carried into a tilted plane at a height of its own (the references turned half a turn and
// scaled 1.25 along y, undoing the tilt seen from above), or raised flat by a height a layer and
// placed by references in the tilted plane at a height a layer. Every block's base point lies far
// from its entities, each layer's elsewhere.
enum class TBlockPlacing { Plain, Rotated, Mirrored, Nested, FromItsLayer, TiltedEntities, TiltedReferences };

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
  struct TReference {
    double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0, Z = 0;
    bool Tilted = false;
  };
  const auto reference = [](const std::string& layer, const std::string& name, const TReference& r) {
    std::vector<TDxfPair> groups{{0, "INSERT"},           {8, layer},
                                 {2, name},               {10, DxfNumber(r.X)},
                                 {20, DxfNumber(r.Y)},    {30, DxfNumber(r.Z)},
                                 {41, DxfNumber(r.ScaleX)}, {42, DxfNumber(r.ScaleY)},
                                 {50, DxfNumber(r.Angle)}};
    if (r.Tilted) groups.insert(groups.end(), {{210, "0.0"}, {220, "0.6"}, {230, "0.8"}});
    return NewDxfRecord("ENTITIES", std::move(groups));
  };
  // Each entity carried as told; a polyline's vertices as it stood, by its carry.
  const auto carryAll = [](std::vector<std::unique_ptr<TDxfRecord>>& records, const std::function<TCarry(std::size_t)>& carryOf) {
    TPolylinePlane polyline;
    TCarry carry;
    for (std::size_t k = 0; k < records.size(); ++k) {
      TDxfRecord& record = *records[k];
      const std::string type = record.Type();
      if (type == "POLYLINE")
        polyline = {record.GetDouble(30), record.GetDouble(230, 1) < 0 ? -1.0 : 1.0, (record.GetInt(70) & (8 | 16 | 64)) != 0};
      if (type != "VERTEX" && type != "SEQEND") carry = carryOf(k);
      CarryEntity(record, carry, polyline);
    }
  };
  std::vector<std::unique_ptr<TDxfRecord>> references;
  const bool byLayer = placing == TBlockPlacing::FromItsLayer || placing == TBlockPlacing::TiltedEntities ||
                       placing == TBlockPlacing::TiltedReferences;
  if (byLayer) {
    int n = 0;
    for (auto& [layer, members] : taken) {
      for (auto& member : members)
        if (member->Has(8)) member->Set(8, "0");
      const double baseX = 52000 + 7000 * n, baseY = -31000 + 3000 * n;
      const double raised = 40 + 23 * n, height = 300 + 41 * n;
      ++n;
      TReference at{baseX, baseY};
      if (placing == TBlockPlacing::TiltedEntities) {
        carryAll(members, [](std::size_t k) { return TCarry{true, 300 + 37.0 * static_cast<double>(k)}; });
        at = {-baseX, -1.25 * baseY, 1, 1.25, 180};
      } else if (placing == TBlockPlacing::TiltedReferences) {
        // Seen from above the reference puts the block's point (x, y) at its height z at
        // (x - baseX - X, y - baseY - 0.8 Y + 0.6 (z + Z)).
        carryAll(members, [&](std::size_t) { return TCarry{false, raised}; });
        at = {-baseX, (0.6 * (raised + height) - baseY) / 0.8, 1, 1.25, 180, height, true};
      }
      block(layer + "-BLOCK", baseX, baseY, std::move(members));
      references.push_back(reference(layer, layer + "-BLOCK", at));
    }
  } else {
    std::vector<std::unique_ptr<TDxfRecord>> members;
    for (auto& [layer, records] : taken)
      for (auto& record : records) members.push_back(std::move(record));
    block("SITE", 52000, -31000, std::move(members));
    if (placing == TBlockPlacing::Nested) {
      // SITE mirrored and turned 25 degrees about its base in OUTER, whose base point (7, 3) lands
      // at (100, -50), turned 65 degrees more.
      std::vector<std::unique_ptr<TDxfRecord>> outer;
      outer.push_back(reference("0", "SITE", {0, 0, -1, 1, 25}));
      outer.back()->Section = "BLOCKS";
      block("OUTER", 7, 3, std::move(outer));
      references.push_back(reference("0", "OUTER", {100, -50, 1, 1, 65}));
    } else {
      const double angle = placing == TBlockPlacing::Rotated ? 37 : 0;
      references.push_back(reference("0", "SITE", {52000, -31000, placing == TBlockPlacing::Mirrored ? -1.0 : 1.0, 1, angle}));
    }
  }
  std::size_t end = at("ENTITIES", "ENDSEC");
  for (auto& record : references) drawing.Records.insert(drawing.Records.begin() + static_cast<std::ptrdiff_t>(end++), std::move(record));
  return drawing.Text();
}

// Ways of writing the same ground otherwise, as drawing programs do: every spline weighted (a
// rational spline's weights all multiplied by 3, a polynomial one given weights of 2.5 and flagged
// rational: weights alike give the same curve); each polyline of straight sides written as a
// spline-fit polyline whose fit vertices are its corners, its frame far off (the frame is not on
// the curve), or as a curve-fit polyline with every other vertex flagged as one the fitting added
// (those are on it); every other line edge of a hatch's edge paths, the first among them, and
// every arc and elliptic arc edge written end to start (an arc's turn then reversed, its angles
// written mirrored: a counter-clockwise edge clockwise and the other way); each hatch polyline
// path and each polyline of straight sides starting at its next vertex.
enum class TRewrite { Weights, SplineFit, CurveFit, ReversedEdges, NextStart };

namespace DrawingRewrite {

inline int Whole(std::string_view value) { return static_cast<int>(DxfReal(value, 0)); }

// The record's groups as (code, value).
inline std::vector<std::pair<int, std::string>> GroupsOf(const TDxfRecord& record) {
  std::vector<std::pair<int, std::string>> groups;
  for (std::size_t i = 0; i < record.Pairs.size(); ++i) groups.emplace_back(record.Pairs.Code(i), std::string(record.Pairs.Value(i)));
  return groups;
}

inline std::unique_ptr<TDxfRecord> RecordOf(const std::string& section, const std::vector<std::pair<int, std::string>>& groups) {
  std::vector<TDxfPair> pairs;
  for (const auto& [code, value] : groups) pairs.emplace_back(code, value);
  return NewDxfRecord(section, std::move(pairs));
}

// A polyline of straight sides as its vertices (x, y), flags, elevation and extrusion; false for one
// with bulges or widths.
struct TStraight {
  std::vector<std::pair<std::string, std::string>> Vertices;
  std::vector<std::pair<int, std::string>> Head;  // layer, handle, elevation, extrusion
  int Flags = 0;
};
inline bool Straight(const TDxfRecord& record, TStraight& polyline) {
  for (const auto& [code, value] : GroupsOf(record)) {
    if (code == 42 || code == 40 || code == 41 || code == 43) {
      if (DxfReal(value, 0) != 0) return false;
    } else if (code == 10) {
      polyline.Vertices.push_back({value, "0"});
    } else if (code == 20 && !polyline.Vertices.empty()) {
      polyline.Vertices.back().second = value;
    } else if (code == 70) {
      polyline.Flags = Whole(value);
    } else if (code == 5 || code == 8 || code == 67 || code == 210 || code == 220 || code == 230) {
      polyline.Head.emplace_back(code, value);
    } else if (code == 38) {
      polyline.Head.emplace_back(30, value);
    }
  }
  return polyline.Vertices.size() >= 3;
}

}  // namespace DrawingRewrite

inline std::string RewrittenDrawing(const std::string& bytes, TRewrite rewrite) {
  using namespace DrawingRewrite;
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "rewritten");
  std::vector<std::unique_ptr<TDxfRecord>> records;
  for (auto& record : drawing.Records) {
    const std::string type = record->Type();
    const std::string section = record->Section;
    if (section != "ENTITIES" && section != "BLOCKS") {
      records.push_back(std::move(record));
      continue;
    }
    auto groups = GroupsOf(*record);
    TStraight straight;
    if (type == "SPLINE" && rewrite == TRewrite::Weights && record->GetInt(73) > 0) {
      const bool rational = record->Has(41);
      std::vector<std::pair<int, std::string>> weighted;
      for (auto& [code, value] : groups) {
        if (code == 70 && !rational) value = std::to_string(Whole(value) | 4);
        if (code == 41) value = DxfNumber(DxfReal(value, 1) * 3);
        if (code == 10 && !rational) weighted.emplace_back(41, "2.5");
      }
      // Weights stand before the control points, one a point.
      if (!rational) {
        const auto first = std::find_if(groups.begin(), groups.end(), [](const auto& group) { return group.first == 10; });
        groups.insert(first, weighted.begin(), weighted.end());
      }
      records.push_back(RecordOf(section, groups));
    } else if (type == "LWPOLYLINE" && (rewrite == TRewrite::SplineFit || rewrite == TRewrite::CurveFit) &&
               Straight(*record, straight)) {
      const bool spline = rewrite == TRewrite::SplineFit;
      std::vector<std::pair<int, std::string>> head{{0, "POLYLINE"}};
      for (const auto& group : straight.Head)
        if (group.first != 30) head.push_back(group);
      std::string elevation = "0.0";
      for (const auto& [code, value] : straight.Head)
        if (code == 30) elevation = value;
      head.insert(head.end(), {{66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, elevation},
                               {70, std::to_string((straight.Flags & 1) | (spline ? 4 : 2))}});
      if (spline) head.emplace_back(75, "6");
      records.push_back(RecordOf(section, head));
      // Its vertices and end stand where it stands: on its layer, in its space.
      std::string layer = "0", space = "0";
      for (const auto& [code, value] : straight.Head) {
        if (code == 8) layer = value;
        if (code == 67) space = value;
      }
      const auto vertex = [&](const std::string& x, const std::string& y, int flags) {
        records.push_back(RecordOf(section, {{0, "VERTEX"}, {67, space}, {8, layer}, {10, x}, {20, y}, {30, "0.0"},
                                             {70, std::to_string(flags)}}));
      };
      for (std::size_t k = 0; k < straight.Vertices.size(); ++k)
        vertex(straight.Vertices[k].first, straight.Vertices[k].second, spline ? 8 : (k % 2 == 1 ? 1 : 0));
      if (spline)
        for (const auto& [x, y] : straight.Vertices)
          vertex(DxfNumber(DxfReal(x, 0) * 3 + 5000), DxfNumber(DxfReal(y, 0) * 3 - 7000), 16);
      records.push_back(RecordOf(section, {{0, "SEQEND"}, {67, space}, {8, layer}}));
    } else if (type == "LWPOLYLINE" && rewrite == TRewrite::NextStart && Straight(*record, straight)) {
      std::size_t k = 0;
      const std::size_t count = straight.Vertices.size();
      for (auto& [code, value] : groups) {
        if (code == 10) value = straight.Vertices[(k + 1) % count].first;
        if (code == 20) value = straight.Vertices[(k++ + 1) % count].second;
      }
      records.push_back(RecordOf(section, groups));
    } else if (type == "HATCH" && (rewrite == TRewrite::ReversedEdges || rewrite == TRewrite::NextStart)) {
      // The groups of each path: its flags at 92, then its vertices or edges up to its 97.
      const std::size_t paths = record->Pairs.Find(91);
      bool edges = false, polyline = false;
      int edge = 0, type = 0;
      std::vector<std::size_t> vertexX;  // a polyline path's x groups
      std::size_t start = 0;           // the edge's first group
      const auto endEdge = [&](std::size_t end) {
        if (rewrite != TRewrite::ReversedEdges) return;
        if (type == 1 && edge % 2 == 1) {
          for (std::size_t i = start; i < end; ++i)
            if (groups[i].first == 10 || groups[i].first == 20)
              for (std::size_t j = i + 1; j < end; ++j)
                if (groups[j].first == groups[i].first + 1) std::swap(groups[i].second, groups[j].second);
        } else if (type == 2 || type == 3) {
          std::size_t from = end, to = end, turn = end;
          for (std::size_t i = start; i < end; ++i) {
            if (groups[i].first == 50) from = i;
            if (groups[i].first == 51) to = i;
            if (groups[i].first == 73) turn = i;
          }
          const double a = DxfReal(groups[from].second, 0), b = DxfReal(groups[to].second, 0);
          groups[from].second = DxfNumber(360 - b);
          groups[to].second = DxfNumber(360 - a);
          groups[turn].second = Whole(groups[turn].second) != 0 ? "0" : "1";
        }
      };
      const auto endPolyline = [&] {
        if (rewrite != TRewrite::NextStart || !polyline || vertexX.size() < 2) return;
        // Each vertex with its bulge, when every vertex writes one.
        const bool bulged = std::all_of(vertexX.begin(), vertexX.end(),
                                        [&](std::size_t x) { return x + 2 < groups.size() && groups[x + 2].first == 42; });
        // Some with a bulge and some without: the path is left as it stands.
        if (!bulged && std::any_of(vertexX.begin(), vertexX.end(),
                                   [&](std::size_t x) { return x + 2 < groups.size() && groups[x + 2].first == 42; }))
          return;
        const std::size_t width = bulged ? 3 : 2;
        std::vector<std::vector<std::string>> points;
        for (const std::size_t x : vertexX) {
          points.emplace_back();
          for (std::size_t k = 0; k < width; ++k) points.back().push_back(groups[x + k].second);
        }
        for (std::size_t v = 0; v < vertexX.size(); ++v)
          for (std::size_t k = 0; k < width; ++k) groups[vertexX[v] + k].second = points[(v + 1) % points.size()][k];
      };
      for (std::size_t i = paths; i < groups.size(); ++i) {
        const int code = groups[i].first;
        if (code == 92 || code == 97 || code == 75) {
          if (edges && type != 0) endEdge(i);
          if (code == 97 && type == 4) continue;  // a spline edge's fit data
          endPolyline();
          vertexX.clear();
          edges = polyline = false;
          type = 0;
          if (code == 92) {
            edges = (Whole(groups[i].second) & 2) == 0;
            polyline = !edges;
            edge = 0;
          }
          if (code == 75) break;
        } else if (edges && code == 72) {
          if (type != 0) endEdge(i);
          type = Whole(groups[i].second);
          start = i;
          ++edge;
        } else if (polyline && code == 10 && i + 1 < groups.size() && groups[i + 1].first == 20) {
          vertexX.push_back(i);
        }
      }
      records.push_back(RecordOf(section, groups));
    } else {
      records.push_back(std::move(record));
    }
    // The new record knows its section by name; its own id comes from its handle, or anew.
  }
  drawing.Records = std::move(records);
  return drawing.Text();
}
