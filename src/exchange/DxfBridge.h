// The bridge of this program: the drawing operations done in-process on DXF drawing files, with
// a drawing window of the program's own to show them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/CadBridge.h"
#include "exchange/DxfBlocks.h"
#include "exchange/DxfModel.h"
#include "platform/FileStamp.h"

// The size and two 64-bit hashes of a content, taken a piece at a time: tells a drawing's file
// from any other content it could hold, without keeping the bytes.
class TDxfContentPrint {
public:
  void Add(std::string_view piece);
  bool operator==(const TDxfContentPrint&) const = default;
  std::uint64_t Size() const { return Length; }

private:
  std::uint64_t Length = 0;
  std::uint64_t Fnv = 14695981039346656037ull;  // FNV-1a
  std::uint64_t Mixed = 0;                      // a second, multiplicative lane
};

// A drawing the bridge holds open: the file as read, the model with the operations' changes, and
// what is highlighted.
struct TOpenDrawing {
  std::string Path;
  TDxfDrawing Drawing;
  // What the file held when read or last written: a changed file is not overwritten. A print,
  // not the bytes: a drawing written is not held as a text besides its model.
  TDxfContentPrint OnDisk;
  // The file's identity (size, times, inode) when those bytes were read (or the change was
  // accepted): while it stays, the file is taken as unchanged without reading it again.
  TFileIdentity OnDiskIdentity;
  bool Modified = false;
  // How the last import into it ended: a failed or cancelled one leaves remains that no save mode
  // writes, only a Yes to a question that says so.
  TCadBridge::TImportEnd LastImport = TCadBridge::TImportEnd::Completed;
  double MetresPerUnit = 0;  // the unit its lengths are taken in (TakeUnits); 0: the one it names
  std::set<std::string> Highlighted;    // entity ids
  std::set<std::string> FlashedLayers;  // layer names
  // Its entities by layer and what its block references place, kept from one operation to the
  // next while its entities stand: a question of a layer then costs what stands on the layer.
  std::shared_ptr<const TDxfPlacements> Index;
};

// Shows the open drawings. The program installs its drawing window at start-up; without one
// (batch runs, model tests) nothing is shown.
class TDrawingView {
public:
  virtual ~TDrawingView() = default;
  // The drawing was opened or changed: draw it.
  virtual void ShowDrawing(const TOpenDrawing& drawing) = 0;
  virtual void RaiseDrawing(const TOpenDrawing& drawing) = 0;
  // Fits the view to the entities.
  virtual void BringIntoView(const TOpenDrawing& drawing, const std::vector<std::string>& ids) = 0;
  virtual void CloseDrawing(const TOpenDrawing& drawing) = 0;
};
void SetDrawingView(TDrawingView* view);
TDrawingView* InstalledDrawingView();

class TDxfBridge : public TCadBridge {
public:
  ~TDxfBridge() override;
  void SetUp(int step, const std::string& text) override;
  std::string DriverName() override { return DxfDriverName; }
  void OpenDrawing(const std::string& path, const std::string& release) override;
  void CloseDrawing(const std::string& path, bool closeProgram, int saveMode) override;
  void ImportEnded(const std::string& path, int saveMode, TImportEnd end) override;
  void ActivateDrawing(const std::string& path) override;
  std::vector<std::string> LayerNames(const std::string& path) override;
  std::string UnreadLayerNames(const std::string& path) override;
  std::string ReadingWarning(const std::string& path) override;
  std::string DrawingUnits(const std::string& path) override;
  std::string DrawingMeasurement(const std::string& path) override;
  void TakeUnits(const std::string& path, double metresPerUnit) override;
  void CreateLayer(const std::string& path, const std::string& layer, int colour,
                   const std::string& description) override;
  void EraseLayer(const std::string& path, const std::string& layer) override;
  void DeleteLayer(const std::string& path, const std::string& layer) override;
  void SetLayerState(const std::string& path, const std::string& layer, bool on, bool locked) override;
  void Regenerate() override;
  std::array<double, 4> LayerExtents(const std::string& path, const std::string& layer) override;
  void FlashLayer(const std::string& path, const std::string& layer, bool on, bool flag) override;
  void HighlightEntities(const std::string& path, const std::vector<std::string>& ids, bool on,
                         bool keepInView, bool findMode) override;
  std::array<double, 2> LabelPosition(const std::string& path, const std::string& textLayer,
                                      const std::string& label) override;
  std::vector<TLabel> LabelPositions(const std::string& path, const std::string& textLayer) override;
  std::vector<TInvalidPolyline> FindInvalidPolylines(const std::string& path, const std::string& layer,
                                                bool fix) override;
  std::map<std::string, std::size_t> LayerCensus(const std::string& path, const std::string& layer) override;
  std::vector<TEntityName> PaperSpaceEntities(const std::string& path, const std::string& layer) override;
  TLabelling AssignLabels(const std::string& path, const std::string& textLayer,
                          const std::string& polylineLayer, const std::string& key) override;
  void LabelAreas(const std::string& path, const std::string& areaLayer, const std::string& textLayer,
                  double textHeight) override;
  void ExportAreas(const std::string& path, const std::string& layer,
                   const std::string& csvFile) override;
  void ExportTotals(const std::string& path, const std::string& layer, const std::string& key,
                    const std::string& csvFile) override;
  std::vector<TLayerOverlap> LayerOverlaps(const std::string& path, const std::vector<std::string>& layers) override;
  TOverlay OverlayLayer(const std::string& path, const std::string& source, const std::string& target,
                        const std::string& tag) override;
  std::vector<TWarning> CutByBoundaries(const std::string& path, const std::string& boundaryLayer,
                                        const std::string& targetLayer, const std::string& key) override;
  void HatchLayer(const std::string& path, const std::string& areaLayer, const std::string& hatchLayer,
                  const std::string& tag, const std::string& pattern, double scale,
                  int colour) override;
  void JoinHoles(const std::string& path, const std::string& layer) override;

  // Writes the drawing back: refused when the file changed on disk since it was read, or when
  // the file is read-only by its mode (whoever runs the program); the file as it stood is kept
  // as path + ".bak"; the write is atomic.
  void Save(const std::string& path);
  // The open drawing of the path, or null.
  TOpenDrawing* Find(const std::string& path) const;
  // Closes every drawing, asking about each changed one (the program's end); false when one
  // stays open because the user cancelled.
  bool CloseAll();

private:
  // The open drawing of the path, checked against its file first: an unchanged drawing whose file
  // changed on disk is read again; a changed one is refused, as its changes and the file's can
  // no longer both be kept.
  TOpenDrawing& Open(const std::string& path);
  // Reads the drawing's file into a new open drawing of the path, keeping what was highlighted.
  TOpenDrawing& Read(const std::string& key);
  void Changed(TOpenDrawing& drawing);
  // Writes a table the work gives row by row to the file, atomically.
  void WriteTable(const std::string& csvFile,
                  const std::function<void(const std::function<void(const std::string&)>& row)>& rows);
  std::map<std::string, std::unique_ptr<TOpenDrawing>> Drawings;
};

// The in-process bridge when it is the one the program uses, else null.
TDxfBridge* InstalledDxfBridge();
