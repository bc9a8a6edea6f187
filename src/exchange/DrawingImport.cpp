// The watershed import from a drawing, step by step through the drawing bridge.
#include "exchange/DrawingImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "exchange/CadBridge.h"
#include "exchange/CsvImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfCodePages.h"
#include "exchange/DxfUnits.h"
#include "platform/EndSignals.h"
#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/ExchangeServices.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/UnitConversion.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "runoff/GroundRoles.h"
#include "runoff/Subcat.h"

namespace {

constexpr int InvalidPolylinesHelp = 9188;

TSubAreaImporter& Importer() {
  static TSubAreaImporter importer;
  return importer;
}

// Ends the import quietly when the user cancelled the step.
struct TCancelled {};

// How many of a kind a warning line names before it counts the rest.
constexpr std::size_t NamedInLine = 5;

std::string Thousands(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

class TImportRun {
public:
  TImportRun(TProject& project, const std::string& drawing, TDrawingImportStatus& status)
      : Project(project), Drawing(drawing), Status(status), Bridge(GetCadBridge()) {}

  void Step(const std::string& message) {
    LastStep = message;
    Logged.push_back(message);
    // A signal to end is acted on between steps, as in a calculation: the import stops as failed.
    if (TEndSignals::Requested()) throw Exception("The import was stopped: Pluvexis was asked to end.");
    if (Status.Step(message)) throw TCancelled{};
  }
  bool Flag(TImportItem item) const { return Project.ImportItems.test(item); }
  void Log(const std::string& line) {
    Logged.push_back(line);
    Status.Log(line);
  }

  // Each warning goes to the log file; the status window gets a warning alone of its kind as it
  // stands, and many of one kind (forty thousand texts outside every lot) in one line with their
  // count and the first few names.
  void Warn(const std::vector<TCadBridge::TWarning>& warnings) {
    std::map<std::string, std::vector<const TCadBridge::TWarning*>> byKind;
    for (const auto& warning : warnings)
      if (!warning.Kind.empty()) byKind[warning.Kind].push_back(&warning);
    for (const auto& warning : warnings) {
      Logged.push_back(warning.Text);
      const auto kind = byKind.find(warning.Kind);
      if (kind == byKind.end() || kind->second.size() == 1) {
        Status.Log(warning.Text);
        continue;
      }
      if (kind->second.front() != &warning) continue;
      const auto& all = kind->second;
      // Many made are told as they are, as notes; many of a warning's kind as a warning.
      std::string line = std::string(warning.Text.starts_with("Warning") ? "Warning: " : "") +
                         Thousands(all.size()) + " " + warning.Kind + ": ";
      for (std::size_t k = 0; k < all.size() && k < NamedInLine; ++k) line += (k == 0 ? "" : ", ") + all[k]->Name;
      if (all.size() > NamedInLine) line += ", and " + Thousands(all.size() - NamedInLine) + " more";
      // A project with no file yet has no folder for the log, so the line cannot send the user there.
      Status.Log(line + (Project.Name.empty() ? std::string("; save the project to have each named in an import log")
                                              : "; each is named in " + ExtractFileName(LogName())));
    }
  }

  // Flashes the layer for half a second, then with the polyline checks on, fails on the
  // polylines of the layer that are no closed area, highlighting them.
  void CheckLayer(const std::string& layer) {
    // A layer without entities shows nothing flashed: a new project checks the layer of every
    // cover of its table, and half a second for each came to most of a minute.
    if (HasEntities(layer)) {
      Bridge.FlashLayer(Drawing, layer, true, false);
      PauseDrawingLink(500);
      Bridge.FlashLayer(Drawing, layer, false, false);
    }
    if (!Flag(imCheckPoly) && !Flag(imFixPoly)) return;
    const auto invalid = Bridge.FindInvalidPolylines(Drawing, layer, Flag(imFixPoly));
    if (invalid.empty()) return;
    std::vector<std::string> ids;
    std::string named;
    for (std::size_t k = 0; k < invalid.size(); ++k) {
      ids.push_back(invalid[k].Id);
      // The log names each; the message a few, as a layer may hold thousands.
      Logged.push_back("Invalid polyline on layer " + layer + ": " + invalid[k].Text);
      if (k < NamedInLine) named += "\r" + invalid[k].Text;
    }
    if (invalid.size() > NamedInLine) named += "\rand " + Thousands(invalid.size() - NamedInLine) + " more";
    Bridge.HighlightEntities(Drawing, ids, true, true, false);
    throw Exception(std::to_string(invalid.size()) + " Invalid polylines on layer " + layer + ":" + named,
                    InvalidPolylinesHelp);
  }

  TCadBridge::TLabelling AssignLabels(const std::string& textLayer, const std::string& polylineLayer,
                                      const std::string& key) {
    TCadBridge::TLabelling labelling = Bridge.AssignLabels(Drawing, textLayer, polylineLayer, key);
    Warn(labelling.Warnings);
    for (const auto& count : labelling.Counts) Account(count);
    return labelling;
  }

  // The entities of the import's layers by kind, counted before anything is cut.
  void TakeCensus(const std::vector<std::string>& layers) {
    for (const std::string& layer : layers)
      if (std::none_of(Census.begin(), Census.end(), [&](const auto& kept) { return DxfNameKey(kept.first) == DxfNameKey(layer); })) {
        Census.emplace_back(layer, Bridge.LayerCensus(Drawing, layer));
        LeaveOutPaperSpace(layer, Census.back().second);
        // The log is written once the drawing is closed: why a layer may be missing is asked now.
        if (Census.back().second.empty() && UnreadNames.empty()) UnreadNames = Bridge.UnreadLayerNames(Drawing);
      }
  }
  // A layout's sheet is no ground: what is drawn there on a layer of the import (a roof put on the
  // pavement layer in a layout by mistake) is counted with the layer's entities and named as left
  // out, never lost without a word.
  void LeaveOutPaperSpace(const std::string& layer, std::map<std::string, std::size_t>& kinds) {
    std::vector<TCadBridge::TWarning> warnings;
    for (const auto& [kind, name] : Bridge.PaperSpaceEntities(Drawing, layer)) {
      ++kinds[kind + " in paper space"];
      warnings.push_back({"Warning: the " + kind + " " + name + " on layer " + layer +
                              " is in paper space, a layout, which the import does not read: it is left out; move "
                              "it to model space",
                          "entities on layer " + layer + " are in paper space, a layout, which the import does not "
                              "read, and are left out (move them to model space)",
                          kind + " " + name});
    }
    if (warnings.empty()) return;
    Account({layer, 0, warnings.size()});
    Warn(warnings);
  }
  // Whether the census counted anything on the layer.
  bool HasEntities(const std::string& layer) const {
    for (const auto& [name, kinds] : Census)
      if (SameText(name, layer)) return !kinds.empty();
    return false;
  }
  void Account(const TCadBridge::TLayerCount& count) {
    auto& [imported, leftOut] = Accounts[DxfNameKey(count.Layer)];
    imported += count.Imported;
    leftOut += count.LeftOut;
  }
  // One line a layer: its entities by kind, and how many were imported and left out, which add
  // up to them.
  void LogCensus() {
    for (const auto& [layer, kinds] : Census) {
      std::size_t total = 0;
      std::string byKind;
      for (const auto& [kind, count] : kinds) {
        total += count;
        byKind += (byKind.empty() ? "" : ", ") + Thousands(count) + " " + kind;
      }
      const auto& [imported, leftOut] = Accounts[DxfNameKey(layer)];
      Log("Layer " + layer + ": " +
          (total == 0 ? "no entities" + (UnreadNames.empty() ? std::string() : "; " + UnreadNames)
                      : Thousands(total) + (total == 1 ? " entity (" : " entities (") + byKind + "): " +
                            Thousands(imported) + " imported, " +
                            Thousands(leftOut) + " left out"));
    }
  }

  std::string LogName() const { return DrawingImportLogName(Project); }
  // Every step and warning, each warning on its own line, beside the project.
  void WriteLog() {
    if (Project.Name.empty()) return;  // a project with no file yet has no folder to write in
    // A message breaks its lines as the dialogs do, with lone CRs: each such break ends a line of
    // the log, which ends every line with CR LF as the program's other text files do.
    TStringList lines = {ImportRecordHeading("The watershed import", {Drawing})};
    for (const std::string& message : Logged) {
      const TStringList parts = SplitCp1252Lines(message);
      if (parts.empty()) lines.emplace_back();
      lines.insert(lines.end(), parts.begin(), parts.end());
    }
    WriteFileAtomic(LogName(), JoinLinesCRLF(lines), Project.ProjectFileName());
  }

  TProject& Project;
  const std::string Drawing;
  TDrawingImportStatus& Status;
  TCadBridge& Bridge;
  std::string LastStep;  // empty until the first step
  TDrawingImportOutcome Outcome;
  std::vector<std::string> Logged;
  std::vector<std::pair<std::string, std::map<std::string, std::size_t>>> Census;
  std::string UnreadNames;  // the drawing's layer names in a code page not read, as the census said them
  std::map<std::string, std::pair<std::size_t, std::size_t>> Accounts;  // by layer (DxfNameKey)
};

std::string SquareUnits(double area) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f square drawing units", area);
  return text;
}

// A cover's drawing order: its layers are laid over those of lower orders.
int DrawingOrder(const TGroundEntry& entry) { return std::atoi(entry.LayerOrder.Text.c_str()); }

// Whether covers of more than one drawing order name the layer.
bool NamedByCoversOfSeveralOrders(const std::vector<TGroundEntry>& covers, const std::string& layer) {
  std::set<int> orders;
  for (const TGroundEntry& cover : covers)
    if (SameText(cover.Layer.Text, layer)) orders.insert(DrawingOrder(cover));
  return orders.size() > 1;
}

// A ground-cover entry of a role's layer ("Subcats", ...).
std::string RoleLayer(TProject& project, const std::string& role) {
  return project.GroundCoverLayer(role);
}

}  // namespace

std::vector<TGroundEntry> DrawingImportCovers(const TGroundList& table, const std::string& activeKeys) {
  std::vector<std::string> filter;
  std::string keys = activeKeys + ",";
  for (auto comma = keys.find(','); comma != std::string::npos; comma = keys.find(',')) {
    if (!Trim(keys.substr(0, comma)).empty()) filter.push_back(Trim(keys.substr(0, comma)));
    keys.erase(0, comma + 1);
  }
  std::vector<TGroundEntry> covers;
  for (std::size_t i = table.size(); i-- > 1;) {
    const TGroundEntry& entry = table[i];
    if (!HasCurveNumber(entry) || entry.Layer.Text.empty() || entry.FullDesc.Text.empty() ||
        entry.Code.empty())
      continue;
    if (!filter.empty() && std::none_of(filter.begin(), filter.end(),
                                        [&](const std::string& key) { return SameText(key, entry.Code); }))
      continue;
    const auto before = std::find_if(covers.begin(), covers.end(),
                                     [&](const TGroundEntry& kept) { return DrawingOrder(kept) > DrawingOrder(entry); });
    covers.insert(before, entry);
  }
  return covers;
}

namespace {

// Covers of one drawing order lie beside one another, none over another: where two of them
// overlap, the one laid last takes the ground they share. Each such overlap among the covers of
// the order of covers[first] is named with its areas, as overlapping boundaries are. A layer that
// two of the covers name is one overlap as a whole, named area by area.
void WarnSameOrderOverlaps(TImportRun& run, const std::vector<TGroundEntry>& covers, std::size_t first) {
  std::size_t end = first;
  while (end < covers.size() && DrawingOrder(covers[end]) == DrawingOrder(covers[first])) ++end;
  std::vector<std::size_t> which;  // the covers whose layers hold anything, in the order they are laid
  std::vector<std::string> layers;
  for (std::size_t k = first; k < end; ++k)
    if (run.HasEntities(covers[k].Layer.Text)) {
      which.push_back(k);
      layers.push_back(covers[k].Layer.Text);
    }
  if (which.size() < 2) return;
  // The cover laid last of those whose layer is one of the two: its pieces hold the ground.
  const auto laidLast = [&](const std::string& a, const std::string& b) -> const TGroundEntry& {
    std::size_t last = which.front();
    for (const std::size_t k : which)
      if (SameText(covers[k].Layer.Text, a) || SameText(covers[k].Layer.Text, b)) last = k;
    return covers[last];
  };
  const std::string order = "of one drawing order (" + std::to_string(DrawingOrder(covers[first])) + ")";
  std::vector<TCadBridge::TWarning> warnings;
  for (const TCadBridge::TLayerOverlap& overlap : run.Bridge.LayerOverlaps(run.Drawing, layers)) {
    const std::string& a = layers[overlap.FirstLayer];
    const std::string& b = layers[overlap.SecondLayer];
    const TGroundEntry& winner = laidLast(a, b);
    const std::string area = SquareUnits(overlap.Area);
    if (SameText(a, b)) {
      // A cover of another order laid over the layer takes its ground from all of these: that is
      // what is said of it.
      if (NamedByCoversOfSeveralOrders(covers, a)) continue;
      std::string named;
      for (const std::size_t k : which)
        if (SameText(covers[k].Layer.Text, a)) named += (named.empty() ? "" : ", ") + covers[k].FullDesc.Text;
      warnings.push_back({"Warning: the area " + overlap.FirstArea + " on layer " + a + " is drawn for covers " + order +
                              " (" + named + "): its " + area + " are counted as " + winner.FullDesc.Text +
                              ", laid last; tick only the cover meant in Settings > Watershed, or give each its own layer",
                          "areas are drawn for covers " + order + " on one layer, counted in the cover laid last",
                          overlap.FirstArea + " on layer " + a + ": " + area});
      continue;
    }
    const TGroundEntry& onA = laidLast(a, a);
    const TGroundEntry& onB = laidLast(b, b);
    const std::string pair = overlap.FirstArea + " on layer " + a + " (" + onA.FullDesc.Text + ") and " +
                             overlap.SecondArea + " on layer " + b + " (" + onB.FullDesc.Text + ")";
    warnings.push_back({"Warning: the areas " + pair + ", covers " + order + ", overlap by " + area +
                            ": the overlap is counted as " + winner.FullDesc.Text +
                            ", laid last; give one a higher order in Settings > Watershed to lay it over the other",
                        "areas of covers " + order + " overlap, each overlap counted in the cover laid last",
                        overlap.FirstArea + " and " + overlap.SecondArea + ": " + area});
  }
  run.Warn(warnings);
}

// A layer named by ticked covers of different drawing orders is laid once for each, each cover
// over the ground of the one before: the one laid last takes its whole ground, which the others
// never get. Each such layer that holds anything is named with its covers and the one that takes it.
void WarnLayersOfSeveralOrders(TImportRun& run, const std::vector<TGroundEntry>& covers) {
  std::vector<TCadBridge::TWarning> warnings;
  std::set<std::string> named;
  for (const TGroundEntry& cover : covers) {
    const std::string& layer = cover.Layer.Text;
    if (!named.insert(DxfNameKey(layer)).second || !run.HasEntities(layer) ||
        !NamedByCoversOfSeveralOrders(covers, layer))
      continue;
    std::string listed;
    const TGroundEntry* last = nullptr;
    for (const TGroundEntry& other : covers)
      if (SameText(other.Layer.Text, layer)) {
        listed += (listed.empty() ? "" : ", ") + other.Code + " " + other.FullDesc.Text + " (order " +
                  std::to_string(DrawingOrder(other)) + ")";
        last = &other;
      }
    warnings.push_back({"Warning: the layer " + layer + " is named by ticked covers of different drawing orders: " +
                            listed + ": each lays the layer's areas over the one before, so " + last->FullDesc.Text +
                            ", laid last, takes all their ground and the others none; tick only the cover meant in "
                            "Settings > Watershed, or give each cover its own layer",
                        "layers are named by ticked covers of different drawing orders, the cover laid last taking "
                        "all their ground",
                        layer + " (" + last->FullDesc.Text + ")"});
  }
  run.Warn(warnings);
}

// Moves each subcatchment whose exclusions allow it to the first label that reads its number
// (without regard to case); one without a label stays where it is, and so does one held as it was
// (its label lying in no area read). The labels are read once for all nodes, as the drawing stands
// at this step.
void PositionAtLabels(TProject& project, const std::vector<TCadBridge::TLabel>& labels,
                      const std::vector<std::pair<std::string, std::string>>& held) {
  std::unordered_map<std::string, std::array<double, 2>> first;
  for (const TCadBridge::TLabel& label : labels) first.emplace(LowerCase(label.Text), label.Position);
  for (const auto& [number, why] : held) first.erase(LowerCase(number));
  for (TNode* node : project.Nodes) {
    if (node->Type != ntSubcat || node->IsImportExcluded(imPosition)) continue;
    const auto at = first.find(LowerCase(Trim(node->Number)));
    if (at != first.end()) node->SetPosition(at->second[0], at->second[1]);
  }
}

// Boundaries that read the same node number (without regard to case) make one subcatchment of
// their ground: each such number is named with its boundaries. An area drawn over another of its
// number on the same ground (a coloured map's fill of its polyline) is that area again, not named.
void WarnSharedNumbers(TImportRun& run, const std::string& layer, const TCadBridge::TLabelling& labelling) {
  std::map<std::string, std::vector<const TCadBridge::TLabelling::TArea*>> byNumber;
  for (const auto& area : labelling.Labelled)
    if (area.SameGroundAs.empty()) byNumber[LowerCase(area.Label)].push_back(&area);
  for (const auto& [number, areas] : byNumber) {
    if (areas.size() < 2) continue;
    std::string named;
    for (const auto* area : areas)
      named += (named.empty() ? "" : ", ") + std::string("EntityID ") + area->Id + " (" + area->Label + ", " +
               SquareUnits(area->Area) + ")";
    run.Log("Warning: " + std::to_string(areas.size()) + " areas on layer " + layer + " read " +
                   areas.front()->Label + ": " + named + "; their ground makes one subcatchment " +
                   areas.front()->Label);
  }
}

// A soil label that is no soil group letter (a map-unit symbol, a dual group, a word) is named:
// its area's pieces are taken as ground without a soil group, which the default soil group fills.
void WarnSoilLabels(TImportRun& run, const std::string& layer, const std::string& textLayer,
                    const TCadBridge::TLabelling& labelling) {
  const std::string fill = run.Project.DefaultHSG.empty()
                               ? std::string("no default soil group is set, so its pieces have no curve number")
                               : "its pieces take the default soil group " + run.Project.DefaultHSG;
  std::vector<TCadBridge::TWarning> warnings;
  for (const auto& area : labelling.Labelled)
    if (!IsSoilGroupLetter(area.Label))
      warnings.push_back({"Warning: the area EntityID " + area.Id + " on layer " + layer + " is labelled " + area.Label +
                              " on layer " + textLayer + ", no soil group letter (A, B, C or D): its " +
                              SquareUnits(area.Area) + " are ground without a soil group; " + fill,
                          "areas on layer " + layer + " are labelled with no soil group letter (A, B, C or D); " + fill,
                          "EntityID " + area.Id + " (" + area.Label + ")"});
  run.Warn(warnings);
}

// Whether the project ticks every cover of its table: its active-cover filter names none.
bool EveryCoverTicked(const TProject& project) {
  return Trim(project.GroundCoverKeys).find_first_not_of(", ") == std::string::npos;
}

// A ticked cover whose layer the drawing lacks, or whose layer holds nothing (an empty layer of a
// template, the roofs drawn on another), brings in nothing, and the ground it was drawn to hold
// goes to the cover under it: each such layer is named with its covers, as a misspelt or renamed
// layer would otherwise pass unseen. With every cover of the table ticked (a new project's), most
// layers are absent by design: they are listed in one line.
void WarnCoverLayersWithNothing(TImportRun& run, const std::vector<TGroundEntry>& covers) {
  const std::vector<std::string> names = run.Bridge.LayerNames(run.Drawing);
  std::set<std::string> present;
  for (std::size_t k = 1; k < names.size(); ++k) present.insert(DxfNameKey(names[k]));
  std::vector<std::string> absent, empty;  // in the order the covers are laid
  std::map<std::string, std::vector<const TGroundEntry*>> coversOf;
  for (const TGroundEntry& cover : covers) {
    const std::string& layer = cover.Layer.Text;
    if (run.HasEntities(layer)) continue;
    auto& named = coversOf[DxfNameKey(layer)];
    if (named.empty()) (present.count(DxfNameKey(layer)) != 0 ? empty : absent).push_back(layer);
    named.push_back(&cover);
  }
  if (absent.empty() && empty.empty()) return;
  const std::string unread = absent.empty() ? std::string() : run.Bridge.UnreadLayerNames(run.Drawing);
  if (EveryCoverTicked(run.Project)) {
    const auto list = [](const std::vector<std::string>& layers) {
      std::string listed;
      for (const std::string& layer : layers) listed += (listed.empty() ? "" : ", ") + layer;
      return listed;
    };
    std::size_t count = 0;
    for (const auto& [key, named] : coversOf) count += named.size();
    std::string line = "Warning: every cover of the ground-cover table is ticked, and nothing of " + Thousands(count) +
                       " of them is imported:";
    if (!absent.empty()) line += " the drawing has no layer " + list(absent);
    if (!absent.empty() && !empty.empty()) line += ", and";
    if (!empty.empty()) line += std::string(" its layer") + (empty.size() == 1 ? " " : "s ") + list(empty) +
                                (empty.size() == 1 ? " holds" : " hold") + " nothing";
    run.Warn({{line + (unread.empty() ? std::string() : "; " + unread) +
                   "; tick only the covers the drawing holds in Settings > Watershed",
               {}, {}}});
    return;
  }
  std::vector<TCadBridge::TWarning> warnings;
  const auto describe = [&](const std::string& layer) {
    const auto& named = coversOf[DxfNameKey(layer)];
    std::string described;
    for (const TGroundEntry* cover : named)
      described += (described.empty() ? "" : "; ") + cover->Code + " " + cover->FullDesc.Text;
    return (named.size() == 1 ? " " + described + " names: nothing of it" : "s " + described + " name: nothing of them") +
           std::string(" is imported");
  };
  for (const std::string& layer : absent)
    warnings.push_back({"Warning: the drawing has no layer " + layer + ", which the ticked cover" + describe(layer) +
                            (unread.empty() ? std::string() : "; " + unread),
                        "layers of ticked covers are not in the drawing, so nothing of their covers is imported",
                        layer});
  for (const std::string& layer : empty)
    warnings.push_back({"Warning: the drawing's layer " + layer + " holds nothing, and the ticked cover" + describe(layer),
                        "layers of ticked covers hold nothing, so nothing of their covers is imported", layer});
  run.Warn(warnings);
}

// What the import could not read of the subcatchment boundaries: the subcatchments it keeps as
// they are, and why it deletes none it does not name ("" when it may).
struct TUnreadBoundaries {
  std::vector<std::pair<std::string, std::string>> Held;  // number, why
  std::string KeepUnnamed;
};

// An area the import could not read is no evidence that its subcatchment is gone. A subcatchment
// of sub-areas whose number only texts that label no area read (lying in none, in one not closed,
// in one of two labels) is kept as it is; so is one whose boundary the last import took it from is
// left out (its entity among the subcatchment's area ids). Where more areas were left out than
// that accounts for, one of them may be any subcatchment the drawing no longer names: none is
// deleted, each is kept and said to be. A number some area read, or one of no subcatchment with
// sub-areas (a node placed by hand, a new number), holds nothing: there is nothing to keep.
TUnreadBoundaries UnreadBoundaries(const TProject& project, const std::string& layer, const std::string& textLayer,
                                   const TCadBridge::TLabelling& labelling) {
  TUnreadBoundaries unread;
  std::set<std::string> labelled, held;  // upper-cased numbers
  for (const auto& area : labelling.Labelled) labelled.insert(UpperCase(Trim(area.Label)));
  const auto keeps = [&](const TNode* node) {
    const auto* subcat = dynamic_cast<const TSubcat*>(node);
    return subcat != nullptr && subcat->SubAreaCount() > 0 && held.insert(UpperCase(node->Number)).second;
  };
  for (const std::string& label : labelling.UnusedLabels)
    if (labelled.count(UpperCase(label)) == 0)
      if (const TNode* node = project.FindNode(label); keeps(node))
        unread.Held.emplace_back(node->Number, "its number " + label + " on layer " + textLayer +
                                                   " labels no area of layer " + layer +
                                                   " the import could read (named above)");
  if (labelling.LeftOutIds.empty()) return unread;
  std::unordered_map<std::string, const TNode*> byBoundary;  // the last import's boundary ids, lower-cased
  for (const TNode* node : project.Nodes) {
    if (node->Type != ntSubcat) continue;
    std::istringstream ids(node->AreaID);
    for (std::string id; ids >> id;) byBoundary.emplace(LowerCase(id), node);
  }
  std::vector<std::string> unmatched;
  std::size_t accounted = held.size();
  for (const std::string& id : labelling.LeftOutIds) {
    const auto found = byBoundary.find(LowerCase(id));
    if (found == byBoundary.end()) {
      unmatched.push_back(id);
      continue;
    }
    ++accounted;
    if (labelled.count(UpperCase(found->second->Number)) == 0 && keeps(found->second))
      unread.Held.emplace_back(found->second->Number, "its boundary EntityID " + id + " on layer " + layer +
                                                          ", which the last import took it from, is left out (named above)");
  }
  if (labelling.LeftOutIds.size() <= accounted || unmatched.empty()) return unread;
  std::string named;
  for (std::size_t k = 0; k < unmatched.size() && k < NamedInLine; ++k) named += (k == 0 ? "" : ", ") + unmatched[k];
  if (unmatched.size() > NamedInLine) named += ", and " + Thousands(unmatched.size() - NamedInLine) + " more";
  unread.KeepUnnamed = std::string(unmatched.size() == 1 ? "the area EntityID " : "the areas EntityID ") + named +
                       " on layer " + layer + (unmatched.size() == 1 ? ", left out (named above), may be its boundary"
                                                                     : ", left out (named above), may hold its boundary");
  return unread;
}

// Why an import that brought in nothing failed: the pieces skipped (the first of them given) or
// the subcatchments kept, and where each is named.
std::string NothingImported(const TImportRun& run, const std::vector<TCadBridge::TWarning>& reported) {
  std::string first;
  for (const TCadBridge::TWarning& line : reported)
    if (!line.Kind.empty() && line.Kind != MadeKind && line.Kind != DeletedKind && line.Kind != KeptKind) {
      first = line.Text.starts_with("Warning: ") ? line.Text.substr(9) : line.Text;
      break;
    }
  const std::string drawing = ExtractFileName(run.Drawing);
  std::string text = "Nothing was imported from " + drawing + ", and every subcatchment is as it was: ";
  if (run.Outcome.Skipped > 0)
    text += run.Outcome.Skipped == 1 ? "its one piece was skipped"
                                     : "each of its " + Thousands(run.Outcome.Skipped) + " pieces was skipped";
  else
    text += "the subcatchments its pieces name are kept as they were";
  if (!first.empty()) text += ".\r\rThe first: " + first;
  return text + ".\r\r" +
         (run.Project.Name.empty() ? std::string("The import's status window names each, with why.")
                                   : "Each is named, with why, in " + run.LogName() + ".");
}

// Without one boundary to import, the import cannot go on: says what the layer holds instead.
void RequireBoundaries(TImportRun& run, const std::string& layer, const TCadBridge::TLabelling& labelling) {
  if (!labelling.Labelled.empty()) return;
  std::string message;
  if (labelling.LeftOut > 0) {
    message = "No subcatchment boundary on layer " + layer + " can be imported: each of the " +
              std::to_string(labelling.LeftOut) + " on it is left out";
    for (std::size_t k = 0; k < labelling.Warnings.size() && k < 3; ++k) message += "\r" + labelling.Warnings[k].Text;
    if (labelling.Warnings.size() > 3) message += "\r(and " + std::to_string(labelling.Warnings.size() - 3) + " more)";
  } else {
    const std::vector<std::string> names = run.Bridge.LayerNames(run.Drawing);
    const bool exists = std::any_of(names.begin() + (names.empty() ? 0 : 1), names.end(),
                                    [&](const std::string& name) { return DxfNameKey(name) == DxfNameKey(layer); });
    const std::string unread = exists ? std::string() : run.Bridge.UnreadLayerNames(run.Drawing);
    message = exists ? "Layer " + layer + " holds no closed boundary"
                     : "The drawing has no layer " + layer + " of subcatchment boundaries" +
                           (unread.empty() ? std::string() : ", or " + unread);
  }
  throw Exception(message);
}

// The log beside the project; a log that cannot be written is said in the status window and
// stops nothing.
void WriteImportLog(TImportRun& run) {
  try {
    run.WriteLog();
    if (!run.Project.Name.empty()) {
      run.Outcome.Log = run.LogName();
      run.Project.ImportFiles.Keep(run.Outcome.Log);
    }
  } catch (const Exception& error) {
    run.Status.Log("Warning: the import log was not written: " + error.Message);
  }
}

// Removes a table an earlier import left; what is not the user's own under its name is left alone
// and stops the import, named.
void ClearImportTable(const std::string& table) {
  if (RemoveOwnFile(table)) return;
  const int error = errno;
  const std::string problem = OwnFileProblem(table);
  throw Exception("Cannot write file \"" + table + "\": " +
                  (problem.empty() ? std::strerror(error) : "it is " + problem));
}

void RunImport(TImportRun& run) {
  TProject& project = run.Project;
  TCadBridge& bridge = run.Bridge;
  const std::string& drawing = run.Drawing;
  // Every table read whole before anything changes: a file missing or a row at fault stops the
  // import here, where the table left out would import other curve numbers and save them.
  project.CheckedGroundCovers();
  const std::vector<TGroundEntry> covers = DrawingImportCovers(project.GroundCovers(), project.GroundCoverKeys);
  if (covers.empty()) throw Exception("No active ground-covers found!");
  const std::string subcats = RoleLayer(project, "Subcats");
  const std::string subcatNumbers = RoleLayer(project, "SubcatNumbers");
  const std::string soils = RoleLayer(project, "SoilGroups");
  const std::string soilLetters = RoleLayer(project, "SoilGroupLetters");
  std::string landUse, landUseText;
  if (project.LandUse) {
    landUse = RoleLayer(project, "LandUse");
    landUseText = RoleLayer(project, "LandUseText");
  }
  const std::string subareas = RoleLayer(project, "Subareas");
  // A layer read and written, or read for two roles, would be wrong whatever the import did with
  // it: refused before anything in the drawing changes.
  if (const std::string clash = DrawingLayerClash(project.GroundCovers(), covers, project.LandUse); !clash.empty())
    throw Exception(clash);
  run.Status.SetMaximum(static_cast<int>(covers.size()) + 10 + (project.LandUse ? 1 : 0) +
                        (run.Flag(imHatch) ? 1 : 0) + (run.Flag(imLabel) ? 1 : 0));

  run.Step("Opening " + ExtractFileName(drawing));
  if (!std::filesystem::exists(drawing)) throw Exception("File does not exist:\r" + drawing);
  CadOpenDrawing(drawing, Settings().ForceCAD);
  if (const std::string warning = bridge.ReadingWarning(drawing); !warning.empty()) run.Log(warning);
  // Units are converted or refused before anything in the drawing changes.
  const TDrawingUnitChoice units = run.Flag(imFeet)     ? TDrawingUnitChoice::Feet
                                   : run.Flag(imMeters) ? TDrawingUnitChoice::Meters
                                                        : TDrawingUnitChoice::Automatic;
  const TDrawingAreaFactor areaFactor = DrawingAreaFactor(bridge.DrawingUnits(drawing), units, bridge.DrawingMeasurement(drawing));
  if (!areaFactor.Warning.empty()) run.Log(areaFactor.Warning);
  // Every tolerance of the operations is a real length in the unit the areas are taken in.
  bridge.TakeUnits(drawing, areaFactor.MetresPerUnit);
  {
    std::vector<std::string> layers;
    for (const TGroundEntry& cover : covers) layers.push_back(cover.Layer.Text);
    layers.insert(layers.end(), {subcats, subcatNumbers, soils, soilLetters});
    if (project.LandUse) layers.insert(layers.end(), {landUse, landUseText});
    run.TakeCensus(layers);
  }
  WarnCoverLayersWithNothing(run, covers);
  WarnLayersOfSeveralOrders(run, covers);

  run.Step("Erasing results layers");
  const std::vector<std::string> results = ResultLayerNames(project);
  for (const std::string& layer : results) {
    bridge.CreateLayer(drawing, layer, 7, "Pluvexis " + layer);
    bridge.EraseLayer(drawing, layer);
    bridge.SetLayerState(drawing, layer, true, false);
  }

  for (std::size_t k = 0; k < covers.size(); ++k) {
    const TGroundEntry& cover = covers[k];
    run.Step("Overlaying " + cover.Layer.Text + " " + std::to_string(k + 1));
    if (k == 0 || DrawingOrder(cover) != DrawingOrder(covers[k - 1])) WarnSameOrderOverlaps(run, covers, k);
    run.CheckLayer(cover.Layer.Text);
    const TCadBridge::TOverlay overlay =
        bridge.OverlayLayer(drawing, cover.Layer.Text, subareas, "GroundCover=" + cover.FullDesc.Text);
    // A layer several covers name is read for each, and its entities are accounted for once.
    const bool again = std::any_of(covers.begin(), covers.begin() + static_cast<std::ptrdiff_t>(k),
                                   [&](const TGroundEntry& earlier) { return SameText(earlier.Layer.Text, cover.Layer.Text); });
    if (again) continue;
    run.Warn(overlay.Warnings);
    run.Account(overlay.Count);
  }

  if (run.Flag(imHatch)) {
    run.Step("Hatching ground covers");
    const auto extents = bridge.LayerExtents(drawing, subcats);
    double scale = (extents[2] - extents[0]) / 10 * project.HatchScale / 100;
    if (scale == 0) scale = 100;
    const std::string hatches = RoleLayer(project, "SubareasHatch");
    for (const TGroundEntry& cover : covers) {
      const std::string colour = Trim(cover.LayerColor.Text);
      int index = -1;
      if (!colour.empty() && std::all_of(colour.begin(), colour.end(), ::isdigit)) index = std::stoi(colour);
      bridge.HatchLayer(drawing, subareas, hatches, "GroundCover=" + cover.FullDesc.Text,
                        cover.LayerPattern.Text, scale, index);
    }
  }
  if (run.Flag(imLabel)) {
    run.Step("Labeling ground covers");
    bridge.LabelAreas(drawing, subareas, RoleLayer(project, "SubareasText"), project.NameHeight / 10.0);
  }

  run.Step("Cutting subcatchment boundaries");
  run.CheckLayer(subcats);
  // The boundaries' node numbers serve the cut and, later, the verification of their areas.
  std::size_t boundaryAreas = 0;
  TUnreadBoundaries unread;
  {
    const TCadBridge::TLabelling boundaries = run.AssignLabels(subcatNumbers, subcats, "NodeNumber");
    WarnSharedNumbers(run, subcats, boundaries);
    RequireBoundaries(run, subcats, boundaries);
    boundaryAreas = boundaries.Labelled.size();
    unread = UnreadBoundaries(project, subcats, subcatNumbers, boundaries);
  }
  run.Warn(bridge.CutByBoundaries(drawing, subcats, subareas, "NodeNumber"));
  run.Step("Cutting soil boundaries");
  run.CheckLayer(soils);
  WarnSoilLabels(run, soils, soilLetters, run.AssignLabels(soilLetters, soils, ""));
  run.Warn(bridge.CutByBoundaries(drawing, soils, subareas, "SoilGroup"));
  if (project.LandUse) {
    run.Step("Cutting land-use boundaries");
    run.CheckLayer(landUse);
    run.AssignLabels(landUseText, landUse, "");
    run.Warn(bridge.CutByBoundaries(drawing, landUse, subareas, "LandUse"));
  }

  run.Step("Generating import data");
  const std::string table = DrawingImportTableName(project, "SubAreas");
  ClearImportTable(table);
  bridge.ExportAreas(drawing, subareas, table);
  project.ImportFiles.Keep(table);
  // Read, the pieces with holes become single areas on the layer, the ground they cover once.
  bridge.JoinHoles(drawing, subareas);

  run.Step("Importing data");
  // The pieces skipped (each holding its subcatchment as it was) and the area that took the
  // default soil group are told where the user of the import reads.
  std::vector<TCadBridge::TWarning> reported;
  bool imported = false;
  {
    const TImportTellScope scope([&](const std::string& text, const std::string& kind, const std::string& name) {
      reported.push_back({text, kind, name});
    });
    imported = ImportSubAreasForDrawing(project, {table, run.Flag(imPosition), project.DefaultHSG,
                                                  project.DefaultCover, areaFactor.SquareFeet, false, false,
                                                  ExtractFileName(drawing), unread.Held, unread.KeepUnnamed});
  }
  run.Warn(reported);
  for (const TCadBridge::TWarning& line : reported)
    if (line.Kind == MadeKind)
      ++run.Outcome.Made;
    else if (line.Kind == DeletedKind)
      ++run.Outcome.Deleted;
    else if (line.Kind == KeptKind)
      ++run.Outcome.Kept;
    else if (!line.Kind.empty())
      ++run.Outcome.Skipped;
  const std::size_t skipped = run.Outcome.Skipped;
  // Every piece skipped or held, the project is as it was: an import that brought in nothing has
  // not succeeded, whatever it warned of on the way.
  if (!imported) throw Exception(NothingImported(run, reported));

  run.Step("Positioning nodes");
  if (run.Flag(imPosLabel)) PositionAtLabels(project, bridge.LabelPositions(drawing, subcatNumbers), unread.Held);
  project.RepositionUnplacedNodes();

  run.Step("Verifying subcatchment areas");
  const std::string list = DrawingImportTableName(project, "Subcats");
  ClearImportTable(list);
  // A subcatchment drawn as several areas (a ring touching itself, two under one number) is
  // compared with its boundaries' ground once, as a whole.
  bridge.ExportTotals(drawing, subcats, "NodeNumber", list);
  project.ImportFiles.Keep(list);
  {
    std::vector<TCadBridge::TWarning> mismatches;
    const TImportTellScope scope([&](const std::string& text, const std::string& kind, const std::string& name) {
      mismatches.push_back({text, kind, name});
    });
    ImportSubAreasForDrawing(project, {list, false, {}, {}, areaFactor.SquareFeet, true, false, ExtractFileName(drawing), {}, {}});
    run.Warn(mismatches);
  }

  run.Step("Finalizing drawing");
  for (const std::string& layer : results)
    bridge.SetLayerState(drawing, layer, run.Flag(imShowResults), run.Flag(imLockResults));
  const unsigned flags = static_cast<unsigned>(project.ImportItems.to_ulong());
  // The import is whole from here: one before it that failed no longer holds the drawing back from
  // the save its settings choose.
  CadImportEnded(drawing, flags, TCadBridge::TImportEnd::Completed);
  // A drawing that cannot be written (read-only, a full disk) takes nothing from the sub-areas the
  // project now holds: it is said, and the import stands.
  try {
    CadCloseAfterImport(drawing, flags);
  } catch (const Exception& error) {
    run.Outcome.NotWritten = error.Message;
    run.Log("Warning: the sub-areas are imported, but " + ExtractFileName(drawing) +
            " was not written, so its result layers are not in the file: " + error.Message);
  }
  bridge.Regenerate();
  run.LogCensus();
  // The boundaries made into areas (lines joined into one count once, as does a hatch or a ring of
  // several parts), and the entities left out as the layer's line of the census counts them.
  const std::size_t leftOut = run.Accounts[DxfNameKey(subcats)].second;
  run.Log("Subcatchment boundaries on layer " + subcats + ": " + Thousands(boundaryAreas) +
          (boundaryAreas == 1 ? " area" : " areas") + " imported, " + Thousands(leftOut) +
          (leftOut == 1 ? " entity" : " entities") + " left out" +
          (skipped == 0 ? std::string()
                        : "; " + Thousands(skipped) + (skipped == 1 ? " piece" : " pieces") +
                              " not imported, each named above with its subcatchment, kept as it was or not made"));
  WriteImportLog(run);
  run.Status.Finish();
}

}  // namespace

void SetDrawingSubAreaImporter(TSubAreaImporter importer) { Importer() = std::move(importer); }

bool ImportSubAreasForDrawing(TProject& project, const TSubAreaImportCall& call) {
  if (Importer()) {
    Importer()(project, call);
    return true;
  }
  TSubAreaImportOptions options;
  options.TakePositions = call.TakePositions;
  options.DefaultHSG = call.DefaultSoilGroup;
  options.DefaultCover = call.DefaultCover;
  // The drawing gives square feet per square unit of its table; the table import wants the
  // table's units per calculation unit of area.
  if (call.AreaFactor > 0)
    options.AreaFactor = ParseDataUnits(project.CalcSystem, "sf").Multiplier / call.AreaFactor;
  options.VerifyOnly = call.VerifyOnly;
  options.NumberRequired = call.NodeNumberRequired;
  options.Drawing = call.Drawing;
  options.Held = call.Held;
  options.KeepUnnamed = call.KeepUnnamed;
  return project.ImportSubAreas(call.FileName, options);
}

bool CanAutoImport(const TProject& project) {
  return UsesCurveNumbers(project) && !project.ReadOnly &&
         (project.ImportItems.test(imArea) || project.ImportItems.test(imTc));
}

std::string DrawingImportLogName(const TProject& project) { return project.Path + project.Name + "~Import.log"; }

std::string DrawingImportTableName(const TProject& project, const std::string& role) {
  return project.Path + project.Name + "~" + role + ".csv";
}

std::string TDrawingImportOutcome::Counts() const {
  std::string text;
  const auto add = [&](std::size_t count, const std::string& one, const std::string& many) {
    if (count > 0) text += (text.empty() ? "" : ", ") + Thousands(count) + " " + (count == 1 ? one : many);
  };
  add(Made, "subcatchment made", "subcatchments made");
  // The noun is said once, by the first count.
  const bool named = !text.empty();
  add(Deleted, named ? "deleted" : "subcatchment deleted", named ? "deleted" : "subcatchments deleted");
  add(Kept, named || Deleted > 0 ? "kept as it was" : "subcatchment kept as it was",
      named || Deleted > 0 ? "kept as they were" : "subcatchments kept as they were");
  add(Skipped, "piece skipped", "pieces skipped");
  return text;
}

bool ImportFromDrawing(TProject& project, const std::string& drawingFile, TDrawingImportStatus& status,
                       TDrawingImportOutcome* outcome) {
  if (Trim(drawingFile).empty()) throw Exception("Drawing file not specified");
  TImportRun run(project, project.LocateFile(drawingFile, {}), status);
  const unsigned flags = static_cast<unsigned>(project.ImportItems.to_ulong());
  try {
    RunImport(run);
  } catch (const TCancelled&) {
    CadImportEnded(run.Drawing, flags, TCadBridge::TImportEnd::Cancelled);
    return false;
  } catch (const Exception& error) {
    CadImportEnded(run.Drawing, flags, TCadBridge::TImportEnd::Failed);
    run.Logged.push_back(error.Message);
    WriteImportLog(run);
    // A failure before the first step (a role without its layer) has no step to name.
    throw Exception(run.LastStep.empty() ? error.Message : error.Message + "\r\rWhile " + run.LastStep,
                    error.HelpContext);
  }
  if (outcome != nullptr) *outcome = run.Outcome;
  return true;
}

TDrawingImportOutcome ImportWatershed(TProject& project, bool quiet,
                                      const std::function<std::unique_ptr<TDrawingImportStatus>()>& makeStatus) {
  TDrawingImportOutcome outcome;
  if (!CanAutoImport(project)) throw Exception("Not configured for auto-import or read-only");
  // The sub-areas take their curve numbers from the tables: read whole, or nothing is imported.
  project.CheckedGroundCovers();
  MessageLog().ClearProject(&project);
  if (project.ImportItems.test(imArea)) {
    const std::string extension = LowerCase(ExtractFileExt(project.ImportAreas));
    if (extension == ".csv") {
      ImportSubAreasForDrawing(project, {project.ImportAreas, project.ImportItems.test(imPosition),
                                         {}, {}, 0, false, true, {}, {}, {}});
      project.RepositionUnplacedNodes();
    } else if (IsDrawingSource(project)) {
      // The drawing window may stand over the program when the import ends early: the status
      // window goes first, then the program comes to the front for what follows.
      bool completed = false;
      try {
        const std::unique_ptr<TDrawingImportStatus> status = makeStatus();
        completed = ImportFromDrawing(project, project.ImportAreas, *status, &outcome);
      } catch (const Exception&) {
        ShellServices().MainWindow->BringApplicationToFront();
        throw;
      }
      if (!completed) ShellServices().MainWindow->BringApplicationToFront();
      project.DrawingLinkActive = !project.ImportItems.test(imCloseFile) &&
                                  !project.ImportItems.test(imCloseEng);
      project.DrawingLayersShown = project.DrawingLinkActive && project.ImportItems.test(imShowResults);
      // The areas are in the project whether or not the drawing took its result layers: the
      // import is no failure, and the drawing left as it was is no success. What the import
      // made, deleted and kept is said with its completion, with where the log names each.
      std::string counts = outcome.Counts();
      if (!counts.empty())
        counts = "\r\r" + counts + (outcome.Log.empty() ? "; the import's status window names each."
                                                         : "; each is named in " + ExtractFileName(outcome.Log) + ".");
      if (!outcome.NotWritten.empty())
        ShowMessageDlg("The watershed import is complete: its sub-areas are in the project." + counts + "\r\r" +
                           ExtractFileName(project.ImportAreas) +
                           " was not written, so its result layers are not in the file:\r" + outcome.NotWritten,
                       mtError, mbOK);
      // A cancelled import is no complete one.
      else if (!quiet && completed)
        ShowMessageDlg("Watershed import complete!" + counts +
                           "\r\rUse View|Result Layers to turn the result layers on and off.",
                       mtInformation, mbOK, {}, mrOk, 28, 5245);
    } else if (extension == ".apr") {
      throw Exception(UpperCase(extension) + " Area import not implemented");
    } else {
      throw Exception("Unknown file extension: " + UpperCase(extension));
    }
  }
  if (project.ImportItems.test(imTc)) {
    const std::string extension = LowerCase(ExtractFileExt(project.ImportTc));
    if (extension == ".dwg" || extension == ".dxf" || extension == ".apr")
      throw Exception(UpperCase(extension) + " Tc import not implemented");
    if (extension != ".csv") throw Exception("Unknown file extension: " + UpperCase(extension));
    project.ImportFlowSegments(project.ImportTc);
  }
  return outcome;
}
