// The program's side of the link to drawings: the bridge's operations, the one bridge of the
// process, the naming of drivers and releases, and the calls the program makes through it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The operations on drawings. Drawings are named by their paths; entities and layers by texts.
// Failures raise Exception.
class TCadBridge {
public:
  virtual ~TCadBridge() = default;
  // Prepares the bridge in three stages: 0 and 1 take an empty text; 2 takes the program's own
  // 12-character text, by which the bridge knows who is calling.
  virtual void SetUp(int step, const std::string& text) = 0;
  virtual std::string DriverName() = 0;
  virtual void OpenDrawing(const std::string& path, const std::string& release) = 0;
  // saveMode: 0 ask, 1 save, 2 discard.
  virtual void CloseDrawing(const std::string& path, bool closeProgram, int saveMode) = 0;
  // How an import into an open drawing ended.
  enum class TImportEnd { Completed, Failed, Cancelled };
  // An import into the open drawing ended (saveMode as for closing). Completed: its changes are
  // saved or not as the close says. Failed or cancelled: with discard the drawing goes back to its
  // file as it stands, so nothing of the import is ever saved; else its changes are saved only on a
  // Yes to a question that says the import did not finish, never by the save mode, never unattended.
  virtual void ImportEnded(const std::string& path, int saveMode, TImportEnd end) = 0;
  virtual void ActivateDrawing(const std::string& path) = 0;
  // The layer names after a first entry that callers pass over.
  virtual std::vector<std::string> LayerNames(const std::string& path) = 0;
  // Why a layer the program names may not be found although the drawing has it: its layer names
  // in a code page the import does not read, named ("" when there are none).
  virtual std::string UnreadLayerNames(const std::string&) { return {}; }
  // What reading the drawing's file found amiss without refusing it, as a warning ("" when
  // nothing was): an end that may have been cut off.
  virtual std::string ReadingWarning(const std::string&) { return {}; }
  // The drawing's length unit code ($INSUNITS) as written; "" when its header names none.
  virtual std::string DrawingUnits(const std::string& path) = 0;
  // The drawing's measurement system ($MEASUREMENT: 0 imperial, 1 metric) as written; "" when its
  // header names none.
  virtual std::string DrawingMeasurement(const std::string& path) = 0;
  // The unit the drawing's lengths are taken in from now on (metres a drawing unit): the
  // operations' tolerances are real lengths in it. Until told, the unit the drawing names, else feet.
  virtual void TakeUnits(const std::string& path, double metresPerUnit) = 0;
  virtual void CreateLayer(const std::string& path, const std::string& layer, int colour,
                           const std::string& description) = 0;
  virtual void EraseLayer(const std::string& path, const std::string& layer) = 0;
  virtual void DeleteLayer(const std::string& path, const std::string& layer) = 0;
  virtual void SetLayerState(const std::string& path, const std::string& layer, bool on,
                             bool locked) = 0;
  virtual void Regenerate() = 0;
  // Minimum x, minimum y, maximum x, maximum y; all 0 for an empty layer.
  virtual std::array<double, 4> LayerExtents(const std::string& path, const std::string& layer) = 0;
  virtual void FlashLayer(const std::string& path, const std::string& layer, bool on, bool flag) = 0;
  // keepInView: bring the entities into view; findMode: the highlighting of the find command.
  virtual void HighlightEntities(const std::string& path, const std::vector<std::string>& ids,
                                 bool on, bool keepInView, bool findMode) = 0;
  virtual std::array<double, 2> LabelPosition(const std::string& path, const std::string& textLayer,
                                              const std::string& label) = 0;
  // Every text of the text layer, trimmed, with the position LabelPosition gives for it, in
  // drawing order: one pass for callers that place many nodes at their labels.
  struct TLabel {
    std::string Text;
    std::array<double, 2> Position;
  };
  virtual std::vector<TLabel> LabelPositions(const std::string& path, const std::string& textLayer) = 0;
  // A polyline of a layer that is no usable closed area: its id, and a text naming it, where
  // it starts and why ("LWPOLYLINE EntityID 2F from 10.00, 20.00: crossing itself").
  struct TInvalidPolyline {
    std::string Id;
    std::string Text;
  };
  virtual std::vector<TInvalidPolyline> FindInvalidPolylines(const std::string& path,
                                                             const std::string& layer, bool fix) = 0;
  // The entities of the layer by kind ("LWPOLYLINE", "TEXT", ...): what the import accounts for.
  virtual std::map<std::string, std::size_t> LayerCensus(const std::string& path, const std::string& layer) = 0;
  // The entities of the layer in paper space (a layout), which the operations never read and the
  // census does not count: each by its kind and its short name ("CIRCLE", "EntityID 2F"), in
  // drawing order.
  struct TEntityName {
    std::string Kind, Name;
  };
  virtual std::vector<TEntityName> PaperSpaceEntities(const std::string&, const std::string&) { return {}; }
  // A warning of an operation: its line, and where many of one kind may come (texts that lie in no
  // area, areas without a label) the kind as it reads after their count and the entity's short
  // name, so that they can be told in one line.
  struct TWarning {
    std::string Text, Kind, Name;
  };
  // What an operation made of the entities of a layer: each imported or left out (and warned of).
  struct TLayerCount {
    std::string Layer;
    std::size_t Imported = 0, LeftOut = 0;
  };
  // What labelling a layer's areas found: each area that took its one label (the entity's
  // identity, the label, the area in square drawing units); how many areas of the layer were
  // left out (no label or more than one, or no valid area); a warning for each entity left out
  // and each text that labels no area (blank, or in none), naming its entity; and the entities of
  // the polyline layer and of the text layer counted (one count when they are one layer).
  // Of the areas labelled, each one whose ground is that of an earlier area of the same label (a
  // fill drawn over its polyline, as coloured maps are drawn) names that area. What the import
  // could not read is kept apart for what it may mean: the entities of the areas left out, and the
  // labels that label no area taken (lying in none, or in one left out).
  struct TLabelling {
    struct TArea {
      std::string Id, Label;
      double Area = 0;
      std::string SameGroundAs;  // the earlier area's Id; "" for none
    };
    std::vector<TArea> Labelled;
    std::size_t LeftOut = 0;
    std::vector<TWarning> Warnings;
    std::vector<TLayerCount> Counts;
    std::vector<std::string> LeftOutIds;
    std::vector<std::string> UnusedLabels;
  };
  virtual TLabelling AssignLabels(const std::string& path, const std::string& textLayer,
                                  const std::string& polylineLayer, const std::string& key) = 0;
  virtual void LabelAreas(const std::string& path, const std::string& areaLayer,
                          const std::string& textLayer, double textHeight) = 0;
  virtual void ExportAreas(const std::string& path, const std::string& layer,
                           const std::string& csvFile) = 0;
  // The table ExportAreas writes with one row for each value of the key's tag: the sum of the
  // areas that read it (a subcatchment drawn as several areas compared once, as a whole).
  virtual void ExportTotals(const std::string& path, const std::string& layer, const std::string& key,
                            const std::string& csvFile) = 0;
  // What an overlay made of the source layer's entities: the warnings of those left out (no valid
  // area, or none at all) and the count.
  struct TOverlay {
    std::vector<TWarning> Warnings;
    TLayerCount Count;
  };
  virtual TOverlay OverlayLayer(const std::string& path, const std::string& source, const std::string& target,
                                const std::string& tag) = 0;
  // Two areas of the layers asked about that share ground: the layers by their places in the list,
  // the areas' entities by name ("EntityID 2F"), and the ground they share (square drawing units).
  // A layer listed more than once gives each of its areas as overlapping itself, between the
  // first and the last place the layer stands at.
  struct TLayerOverlap {
    std::size_t FirstLayer = 0, SecondLayer = 0;
    std::string FirstArea, SecondArea;
    double Area = 0;
  };
  // The overlaps of the areas of different layers (what one layer's areas share among themselves
  // is not asked about), in the order of the later area.
  virtual std::vector<TLayerOverlap> LayerOverlaps(const std::string& path, const std::vector<std::string>& layers) = 0;
  // The warnings of boundaries that overlap, whose shared ground the earlier takes.
  virtual std::vector<TWarning> CutByBoundaries(const std::string& path, const std::string& boundaryLayer,
                                                const std::string& targetLayer, const std::string& key) = 0;
  virtual void HatchLayer(const std::string& path, const std::string& areaLayer,
                          const std::string& hatchLayer, const std::string& tag,
                          const std::string& pattern, double scale, int colour) = 0;
  // Writes each area of the layer that has holes as one entity whose area is its outline's less
  // its holes' (TDxfAreaWork::JoinHoles), keeping its id and tags: the layer's areas then add up.
  virtual void JoinHoles(const std::string& /*path*/, const std::string& /*layer*/) {}
};

// Makes the bridge on the computer named (empty: this one); raises when it cannot. The program
// uses the in-process bridge on DXF drawings; tests install their own (null: back to it).
using TCadBridgeFactory = std::function<std::unique_ptr<TCadBridge>(const std::string& machine)>;
void SetCadBridgeFactory(TCadBridgeFactory factory);
// Forgets the bridge of the process (tests, and the program's end).
void ResetCadBridge();

// The bridge, made and prepared on first use; raises "Unable to connect to Pluv.DLL ..." (9180)
// or "Unable to run ..." (9181). Only a fully prepared bridge is kept.
TCadBridge& GetCadBridge();
// The driver name, or "" when the bridge cannot be made (no message).
std::string GetCadDriverName();
// The release of a driver name ("Pluv2018x64" -> "22").
std::string CadReleaseForDriver(const std::string& driver);
// A driver name for people ("AutoCAD 2018 64-bit", "DXF drawings").
std::string DescribeCadDriver(const std::string& driver);
// The driver name of the in-process bridge on DXF drawing files (it holds no "x", which would
// read as a bitness), and the program's text that prepares a bridge.
inline constexpr const char* DxfDriverName = "Drawings";
inline constexpr const char* CadSetupText = "Pluvexis 1.0";

// Opens the drawing; with forceRelease, in the release of the driver. Raises the mismatch (9183)
// or open (9185) messages.
void CadOpenDrawing(const std::string& drawing, bool forceRelease);
// Closes with the import flag word's choices: 0x40 closes the program too; 0x80 saves, else
// 0x100 discards, else the user is asked.
void CadCloseDrawing(const std::string& drawing, unsigned importFlags);
// Closes only when the flags close the drawing (0x20) or the program (0x40).
void CadCloseAfterImport(const std::string& drawing, unsigned importFlags);
// An import into the drawing ended: when it failed or was stopped, its changes are dropped when the
// flags discard them (0x100), else left to a question that defaults to No; when it completed, an
// earlier failure no longer holds the drawing back from the save the flags choose.
void CadImportEnded(const std::string& drawing, unsigned importFlags, TCadBridge::TImportEnd end);
// The save mode of the flag word (0 ask, 1 save, 2 discard).
int CadSaveMode(unsigned importFlags);

// A busy drawing program's calls are retried by the message filter; in-process calls never are,
// so registering and revoking it do nothing.
void RegisterMessageFilter();
void RevokeMessageFilter();
