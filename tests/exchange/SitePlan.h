// A drawing written entity by entity as a drawing program writes it (release 2000, in feet), for
// tests that import sites drawn as users draw them.
#pragma once

#include <algorithm>
#include <array>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/DxfModel.h"

namespace SitePlans {

inline std::string Hex(int value) {
  std::ostringstream text;
  text << std::hex << std::uppercase << value;
  return text.str();
}

using TPoint = std::array<double, 2>;
using TRing = std::vector<TPoint>;

// A drawing of release 2000 in feet, written entity by entity as a drawing program writes it.
class TSitePlan {
public:
  void Polyline(const std::string& layer, const TRing& ring) {
    Groups("LWPOLYLINE", layer, "AcDbPolyline", Vertices(ring));
  }
  // A polyline not flagged closed: its last vertex is where its line ends.
  void OpenPolyline(const std::string& layer, const TRing& ring) {
    std::vector<std::pair<int, std::string>> groups = Vertices(ring);
    groups[1].second = "0";
    Groups("LWPOLYLINE", layer, "AcDbPolyline", groups);
  }
  // A layer of the table that nothing is drawn on (a template's).
  void Layer(const std::string& layer) {
    if (std::find(Layers.begin(), Layers.end(), layer) == Layers.end()) Layers.push_back(layer);
  }
  // A closed polyline whose side from each vertex to the next bends by its bulge (0: straight).
  void BulgedPolyline(const std::string& layer, const TRing& ring, const std::vector<double>& bulges) {
    std::vector<std::pair<int, std::string>> groups{{90, std::to_string(ring.size())}, {70, "1"}};
    for (std::size_t k = 0; k < ring.size(); ++k) {
      groups.insert(groups.end(), {{10, DxfNumber(ring[k][0])}, {20, DxfNumber(ring[k][1])}});
      if (bulges[k] != 0) groups.emplace_back(42, DxfNumber(bulges[k]));
    }
    Groups("LWPOLYLINE", layer, "AcDbPolyline", groups);
  }
  void Circle(const std::string& layer, double x, double y, double radius) {
    Groups("CIRCLE", layer, "AcDbCircle", {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, DxfNumber(radius)}});
  }
  void Text(const std::string& layer, double x, double y, const std::string& text) {
    Groups("TEXT", layer, "AcDbText",
           {{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0.0"}, {40, "4.0"}, {1, text}, {100, "AcDbText"}});
  }
  // A solid hatch of an outer path and its islands, each a polyline path.
  void Hatch(const std::string& layer, const TRing& outer, const std::vector<TRing>& islands = {}) {
    std::vector<std::pair<int, std::string>> groups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {210, "0.0"},
                                                    {220, "0.0"}, {230, "1.0"}, {2, "SOLID"}, {70, "1"},
                                                    {71, "0"}, {91, std::to_string(1 + islands.size())}};
    const auto path = [&](const TRing& ring, bool isOuter) {
      groups.insert(groups.end(), {{92, isOuter ? "3" : "2"}, {72, "0"}, {73, "1"}, {93, std::to_string(ring.size())}});
      for (const auto& [x, y] : ring) groups.insert(groups.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
      groups.emplace_back(97, "0");
    };
    path(outer, true);
    for (const TRing& island : islands) path(island, false);
    groups.insert(groups.end(), {{75, "1"}, {76, "1"}, {98, "1"}, {10, DxfNumber(outer[0][0] + 1)},
                                 {20, DxfNumber(outer[0][1] + 1)}});
    Groups("HATCH", layer, "AcDbHatch", groups);
  }
  // The handle the next entity takes, as written.
  std::string NextHandle() const { return Hex(Handle); }

  // The whole file: header, the layer table holding every layer drawn on, the entities.
  std::string Text() const {
    std::ostringstream text;
    const auto group = [&](int code, const std::string& value) { text << std::setw(3) << code << "\r\n" << value << "\r\n"; };
    for (const auto& [code, value] : std::vector<std::pair<int, std::string>>{
             {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "2"},
             {9, "$HANDSEED"}, {5, "FFFF"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
             {5, "2"}, {100, "AcDbSymbolTable"}, {70, std::to_string(Layers.size() + 1)}})
      group(code, value);
    int handle = 0x20;
    std::vector<std::string> layers{"0"};
    layers.insert(layers.end(), Layers.begin(), Layers.end());
    for (const std::string& layer : layers) {
      for (const auto& [code, value] : std::vector<std::pair<int, std::string>>{
               {0, "LAYER"}, {5, Hex(handle++)}, {330, "2"}, {100, "AcDbSymbolTableRecord"},
               {100, "AcDbLayerTableRecord"}, {2, layer}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}})
        group(code, value);
    }
    for (const auto& [code, value] : std::vector<std::pair<int, std::string>>{
             {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}})
      group(code, value);
    text << Entities;
    group(0, "ENDSEC");
    group(0, "EOF");
    return text.str();
  }

private:
  static std::vector<std::pair<int, std::string>> Vertices(const TRing& ring) {
    std::vector<std::pair<int, std::string>> groups{{90, std::to_string(ring.size())}, {70, "1"}};
    for (const auto& [x, y] : ring) groups.insert(groups.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    return groups;
  }
  void Groups(const std::string& type, const std::string& layer, const std::string& subclass,
              const std::vector<std::pair<int, std::string>>& groups) {
    if (std::find(Layers.begin(), Layers.end(), layer) == Layers.end()) Layers.push_back(layer);
    std::ostringstream text;
    text << "  0\r\n" << type << "\r\n  5\r\n" << Hex(Handle++) << "\r\n100\r\nAcDbEntity\r\n  8\r\n" << layer
         << "\r\n100\r\n" << subclass << "\r\n";
    for (const auto& [code, value] : groups) text << std::setw(3) << code << "\r\n" << value << "\r\n";
    Entities += text.str();
  }
  std::vector<std::string> Layers;
  std::string Entities;
  int Handle = 0x100;
};

inline TRing Box(double x1, double y1, double x2, double y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

// A site of 300 x 200 ft on soil B under a lawn, on the layers of the shipped ground-cover table
// with no layer set: lots 1S (x 0 to 140) and 2S (140 to 280), and the strip 3S along its east side
// (280 to 300, 4,000 sq ft), drawn as the parts say.
struct TThreeLots {
  std::string StripNumber = "3S";  // "": not drawn
  double NumberX = 285;            // where the strip's number stands (310: east of it, in no lot)
  bool StripClosed = true;         // false: its boundary stops 10 mm (0.0328 ft) short of closing
  std::string Soil = "B";          // the soil's label
  bool Redrawn = false;            // a north arrow drawn first: every entity takes another handle
};
inline std::string ThreeLots(const TThreeLots& parts = {}) {
  TSitePlan plan;
  if (parts.Redrawn) plan.Text("0", -50, -50, "N");
  plan.Polyline("-Subcats", Box(0, 0, 140, 200));
  plan.Polyline("-Subcats", Box(140, 0, 280, 200));
  if (parts.StripClosed)
    plan.Polyline("-Subcats", Box(280, 0, 300, 200));
  else
    plan.OpenPolyline("-Subcats", {{280, 0}, {300, 0}, {300, 200}, {280, 200}, {280, 0.0328}});
  plan.Text("-SubcatNumbers", 10, 190, "1S");
  plan.Text("-SubcatNumbers", 150, 190, "2S");
  if (!parts.StripNumber.empty()) plan.Text("-SubcatNumbers", parts.NumberX, 100, parts.StripNumber);
  plan.Polyline("-SoilGroups", Box(0, 0, 300, 200));
  plan.Text("-SoilGroupLetters", 5, 5, parts.Soil);
  plan.Polyline("-OpenSpace", Box(0, 0, 300, 200));
  return plan.Text();
}

// The node's section of a saved project: from its number to the next node ("" without the node).
inline std::string NodeSection(const std::string& saved, const std::string& number) {
  const std::size_t at = saved.find("Number=" + number + "\r\n");
  return at == std::string::npos ? std::string() : saved.substr(at, saved.find("[NODE]", at) - at);
}

}  // namespace SitePlans
