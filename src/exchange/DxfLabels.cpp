// Labels of a drawing's layers, and the labelling of a layer's areas by them.
#include "exchange/DxfAreas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "exchange/DxfAreaNotes.h"
#include "exchange/DxfCodePages.h"
#include "platform/Exception.h"
#include "project/Sutils.h"

using namespace DxfNotes;
using TWarning = TCadBridge::TWarning;

namespace {

// Why a text cannot be a label in the program's text, Windows-1252 ("" when it can): the
// characters it lacks, or a code page the import does not read. A node number read with "?" for
// a letter would name another node, or none.
std::string LackedWhy(const TDxfDrawing& drawing, const TDxfRecord& text) {
  const std::string lacked = drawing.LackedCharacters(text);
  if (lacked.empty()) return lacked;
  return lacked.front() == '<' ? "holds " + lacked + ", which Windows-1252, the text the project keeps, has no form for"
                               : "holds " + lacked;
}

}  // namespace

TDxfPoint TDxfAreaWork::LabelPoint(const TDxfPlaced& placed) {
  // A text's point: its insertion point, or the alignment point of an aligned one, in its own
  // plane at its own height; an MTEXT's is in world coordinates.
  const TDxfRecord& text = *placed.Entity;
  const std::string type = text.Type();
  const bool attribute = type == "ATTRIB" || type == "ATTDEF";
  const bool aligned = type != "MTEXT" && (text.GetInt(72) != 0 || text.GetInt(attribute ? 74 : 73) != 0) &&
                       text.Has(11);
  const int x = aligned ? 11 : 10;
  return placed.World({text.GetDouble(x), text.GetDouble(x + 10)}, text.GetDouble(x + 20));
}

TDxfAreaWork::TLabelScan TDxfAreaWork::ScanLabels(const std::string& layer) {
  TLabelScan scan;
  const std::string key = DxfNameKey(layer);
  // An attribute knows its block reference from the walk that found it beside the reference: no
  // walk back over the attributes before it, which would cost the square of a block's attributes.
  for (const TDxfPlaced& entity : EntitiesOn(layer)) {
    const std::string type = entity.Type();
    if (type == "TEXT" || type == "MTEXT" ||
        (type == "ATTRIB" && (entity.Owner == nullptr || Drawing.LayerKey(entity.OwnerLayer()) != key))) {
      TLabel label{"", LabelPoint(entity), entity, "", 1};
      for (const std::string& paragraph : Drawing.PlainParagraphs(*entity.Entity)) {
        const std::string text = Trim(paragraph);
        if (text.empty()) continue;
        if (label.Text.empty())
          label.Text = text;
        else
          label.Rest += (label.Rest.empty() ? "" : " / ") + text;
      }
      if (label.Text.empty())
        scan.Unusable.push_back({label, "is blank"});
      else if (const std::string why = LackedWhy(Drawing, *entity.Entity); !why.empty())
        scan.Unusable.push_back({label, why});
      else
        scan.Labels.push_back(std::move(label));
    } else if (type == "INSERT") {
      // A block reference labels by its one attribute that shows text.
      TLabel label{"", LabelPoint(entity), entity, "", 1};
      std::vector<std::string> texts;
      std::string lacked;
      // Its attributes' texts; a block reference without one that shows text is read through,
      // what it places counted where it stands.
      std::vector<TDxfPlaced> attributes = Placements().Attributes(entity);
      const std::size_t own = attributes.size();
      // Its block's constant attributes show their text in every reference, with no attribute
      // of its own; as definitions, they are no entities of the layer.
      for (const TDxfPlaced& constant : Placements().Constants(entity)) attributes.push_back(constant);
      for (std::size_t k = 0; k < attributes.size(); ++k) {
        const TDxfPlaced& attribute = attributes[k];
        if (k < own && Drawing.LayerKey(attribute.Layer()) == key) ++label.Records;
        const std::string text = Trim(Drawing.PlainText(*attribute.Entity));
        if ((attribute.Entity->GetInt(70) & 1) != 0 || text.empty()) continue;
        texts.push_back(text);
        if (lacked.empty()) lacked = LackedWhy(Drawing, *attribute.Entity);
        label.Text = text;
        label.Position = LabelPoint(attribute);
      }
      const std::string block = " (block " + entity.Entity->Get(2) + ")";
      if (texts.size() == 1 && !lacked.empty()) {
        scan.Unusable.push_back({label, lacked});
        continue;
      }
      if (texts.size() == 1) {
        scan.Labels.push_back(std::move(label));
        continue;
      }
      if (texts.empty() && Placements().Fault(entity).empty()) {
        scan.ReadThrough += label.Records;
        continue;
      }
      std::string named;
      for (const std::string& text : texts) named += (named.empty() ? "" : ", ") + text;
      label.Text.clear();
      scan.Unusable.push_back({label, texts.empty() ? "is a block reference" + block + " with no attribute that shows text"
                                                    : "is a block reference" + block + " with " +
                                                          std::to_string(texts.size()) + " attributes that show text (" +
                                                          named + ")"});
    } else if (type != "ATTRIB") {
      scan.Others.push_back(entity);
    }
  }
  return scan;
}

std::vector<TDxfAreaWork::TLabel> TDxfAreaWork::Labels(const std::string& layer) {
  return ScanLabels(layer).Labels;
}

TDxfPoint TDxfAreaWork::LabelPosition(const std::string& layer, const std::string& label) {
  for (const TLabel& text : Labels(layer))
    if (SameText(text.Text, Trim(label))) return text.Position;
  throw Exception("Label " + label + " not found on layer " + layer);
}

void TDxfAreaWork::MarkSameGround(const std::string& layer, std::vector<TCadBridge::TLabelling::TArea>& labelled) {
  // Only areas whose label another area reads too are compared, each read again alone.
  std::unordered_map<std::string, std::vector<std::size_t>> byLabel;
  for (std::size_t k = 0; k < labelled.size(); ++k) byLabel[LowerCase(labelled[k].Label)].push_back(k);
  std::unordered_map<std::string, std::size_t> repeated;  // by the entity's id in lower case
  for (const auto& [label, which] : byLabel)
    if (which.size() > 1)
      for (const std::size_t k : which) repeated.emplace(LowerCase(labelled[k].Id), k);
  if (repeated.empty()) return;
  std::vector<std::vector<TDxfGeometry::TShapePtr>> parts(labelled.size());
  ForEachLayerArea(layer, nullptr, [&](TDxfLayerArea& area) {
    if (const auto found = repeated.find(LowerCase(area.Entity.Id())); found != repeated.end())
      parts[found->second].push_back(Geometry.Polygon(area.Area));
  });
  std::vector<TDxfGeometry::TShapePtr> shapes(labelled.size());
  for (const auto& [id, k] : repeated) shapes[k] = Geometry.UnionAll(parts[k]);
  for (const auto& [label, which] : byLabel)
    for (std::size_t b = 1; b < which.size(); ++b)
      for (std::size_t a = 0; a < b; ++a) {
        const auto& earlier = labelled[which[a]];
        if (!earlier.SameGroundAs.empty()) continue;
        const double ground = std::max(earlier.Area, labelled[which[b]].Area);
        if (std::abs(earlier.Area - labelled[which[b]].Area) < Tolerances.Sliver &&
            ground - SharedGround(shapes[which[a]], shapes[which[b]]) < Tolerances.Sliver) {
          labelled[which[b]].SameGroundAs = earlier.Id;
          break;
        }
      }
}

TCadBridge::TLabelling TDxfAreaWork::AssignLabels(const std::string& textLayer,
                                                  const std::string& polylineLayer,
                                                  const std::string& key) {
  ChooseOrigin(polylineLayer);
  const std::string tagKey = TagKey(key);
  const bool oneLayer = DxfNameKey(textLayer) == DxfNameKey(polylineLayer);
  TCadBridge::TLabelling result;
  TCadBridge::TLayerCount areas{polylineLayer}, texts{textLayer};
  TLabelScan scan = ScanLabels(textLayer);
  std::vector<TLabel>& labels = scan.Labels;
  TDxfBoxIndex near;
  for (const TLabel& label : labels)
    near.Add({label.Position.X, label.Position.Y, label.Position.X, label.Position.Y});
  std::vector<bool> inArea(labels.size()), used(labels.size());
  std::vector<TWarning> areaWarnings;
  std::vector<TDxfAreaFault> faults;
  std::vector<TDxfPlaced> bounding;
  // The label of an area and, under the key, what it names; both emptied for an area left out.
  auto setLabel = [&](const TDxfPlaced& entity, const std::string& label) {
    for (const std::string& name : {tagKey, std::string(LabelKey)}) {
      if (entity.Tag(Drawing, name) != label) entity.SetTag(Drawing, name, label);
      if (SameText(name, LabelKey)) break;
    }
  };
  // An entity's areas (a hatch's paths apart, a ring's parts) take the one label inside any of them.
  const TDxfLayerArea* entity = nullptr;
  std::vector<std::size_t> inside;
  double size = 0;
  auto settle = [&] {
    if (entity == nullptr) return;
    std::sort(inside.begin(), inside.end());
    inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
    for (const std::size_t k : inside) inArea[k] = true;
    // Texts saying one name (a tag copied, a soil letter repeated over a large unit) name the area
    // without doubt; only differing ones leave it in doubt.
    const bool named = !inside.empty() && std::all_of(inside.begin(), inside.end(), [&](std::size_t k) {
      return labels[k].Text == labels[inside.front()].Text;
    });
    // The cut reads the label under "Label" whatever the key, so that it sees this assignment
    // and not a key's tag left by an earlier one.
    const std::string label = named ? labels[inside.front()].Text : std::string();
    setLabel(entity->Entity, label);
    const std::size_t records = 1 + entity->Members.size();
    if (named) {
      for (const std::size_t k : inside) used[k] = true;
      result.Labelled.push_back({entity->Entity.Id(), label, size, {}});
      areas.Imported += records;
    } else {
      areas.LeftOut += records;
      result.LeftOutIds.push_back(entity->Entity.Id());
      std::string found;
      for (const std::size_t k : inside) found += (found.empty() ? "" : ", ") + labels[k].Text;
      const std::string names = EntityNames(entity->Entity, entity->Members);
      areaWarnings.push_back(
          {"Warning: the area " + names + " on layer " + polylineLayer +
               (inside.empty() ? " has no label" : " has " + std::to_string(inside.size()) + " labels (" + found + ")") +
               " on layer " + textLayer + ": its area of " + FormatArea(size) + " square drawing units is left out",
           "areas on layer " + polylineLayer +
               (inside.empty() ? " have no label on layer " : " have more than one label on layer ") + textLayer +
               " and are left out",
           names + (inside.empty() ? "" : " (" + found + ")")});
    }
    entity = nullptr;
    inside.clear();
    size = 0;
  };
  TDxfLayerArea current;
  ForEachLayerArea(
      polylineLayer, &faults,
      [&](TDxfLayerArea& area) {
        if (entity != nullptr && !(entity->Entity == area.Entity)) settle();
        const auto shape = Geometry.Polygon(area.Area);
        for (const std::size_t k : near.Meeting(DxfRingBox(area.Area.Outer)))
          if (Geometry.Contains(shape, labels[k].Position)) inside.push_back(k);
        size += Geometry.Area(shape);
        if (entity == nullptr) {
          current = {area.Entity, {}, area.Outline, area.Members};
          entity = &current;
        }
      },
      &bounding);
  settle();
  // An outline left out keeps no label of an earlier import, which the cut would go by.
  for (const TDxfAreaFault& fault : faults) {
    setLabel(fault.Entity, {});
    areas.LeftOut += 1 + fault.Members.size();
    result.LeftOutIds.push_back(fault.Entity.Id());
  }
  MarkSameGround(polylineLayer, result.Labelled);
  result.LeftOut = faults.size() + areaWarnings.size();
  AppendFaultWarnings(faults, polylineLayer, result.Warnings);
  result.Warnings.insert(result.Warnings.end(), areaWarnings.begin(), areaWarnings.end());
  // What encloses no area: on a layer of labels too, its labels are counted as labels.
  std::vector<TDxfPlaced> others;
  for (const TDxfPlaced& other : bounding) {
    const std::string type = other.Type();
    if (oneLayer && (type == "TEXT" || type == "MTEXT" || type == "INSERT" || type == "ATTRIB")) continue;
    others.push_back(other);
  }
  AppendBoundingWarnings(others, Placements(), polylineLayer, result.Warnings, areas.Imported, areas.LeftOut);
  // Every entity of the text layer: a label taken, or named.
  for (const auto& [label, why] : scan.Unusable) {
    texts.LeftOut += label.Records;
    const std::string type = label.Entity.Type();
    result.Warnings.push_back({"Warning: the " + std::string(type == "INSERT" ? "block reference " : "text ") +
                                   EntityName(label.Entity) + " on layer " + textLayer + " " + why + ": it labels no area",
                               (type == "INSERT" ? "block references on layer " : "texts on layer ") + textLayer + " " +
                                   (why == "is blank" ? "are blank" : "give no label") + " and label no area",
                               EntityName(label.Entity)});
  }
  texts.Imported += scan.ReadThrough;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const TLabel& label = labels[k];
    (used[k] ? texts.Imported : texts.LeftOut) += label.Records;
    if (!used[k]) result.UnusedLabels.push_back(label.Text);
    const std::string named = label.Text + " (" + EntityName(label.Entity) + ")";
    if (!inArea[k])
      result.Warnings.push_back({"Warning: the text " + named + " on layer " + textLayer + " lies in no area of layer " +
                                     polylineLayer + ": it labels none",
                                 "texts on layer " + textLayer + " lie in no area of layer " + polylineLayer +
                                     " and label none",
                                 named});
    if (used[k] && !label.Rest.empty())
      result.Warnings.push_back({"Warning: the text " + named + " on layer " + textLayer +
                                     " holds more than one paragraph: its first, " + label.Text +
                                     ", is its label, and the rest (" + label.Rest + ") is left out",
                                 "texts on layer " + textLayer +
                                     " hold more than one paragraph: the first is the label, the rest is left out",
                                 named + ": " + label.Rest});
  }
  if (!oneLayer) {
    texts.LeftOut += scan.Others.size();
    for (const TDxfPlaced& other : scan.Others)
      result.Warnings.push_back({"Warning: the " + other.Type() + " " + EntityName(other) + " on layer " + textLayer +
                                     " is no text: it labels no area",
                                 "entities on layer " + textLayer + " are no texts and label no area",
                                 other.Type() + " " + EntityName(other)});
  }
  if (oneLayer) {
    areas.Imported += texts.Imported;
    areas.LeftOut += texts.LeftOut;
    result.Counts = {areas};
  } else {
    result.Counts = {areas, texts};
  }
  Drawing.RegisterApplication(DxfTagApplication);
  return result;
}
