// The drawing operations on DXF files held open in this process.
#include "exchange/DxfBridge.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/DxfAreas.h"
#include "exchange/DxfCodePages.h"
#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/Sutils.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Utils.h"

namespace {

TDrawingView* View = nullptr;
TDxfBridge* Installed = nullptr;
constexpr std::size_t TableBlock = std::size_t{1} << 16;  // bytes of a table written at once

// Open drawings are known by their full path, however the caller names them.
std::string DrawingKey(const std::string& path) {
  std::error_code error;
  const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  return error ? path : full.string();
}


// Hands the regular file's bytes to put a block at a time; false (errno set) when it cannot be
// read to its end.
bool ReadInBlocks(const std::string& path, const std::function<bool(std::string_view)>& put) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  if (!ok) errno = EINVAL;
  std::vector<char> block(std::size_t{1} << 16);
  while (ok) {
    const ssize_t count = read(descriptor, block.data(), block.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    ok = put(std::string_view(block.data(), static_cast<std::size_t>(count)));
  }
  const int error = errno;
  close(descriptor);
  errno = error;
  return ok;
}

// Whether the file holds the content printed; false when it is gone or unreadable, as it is then
// not the file that was read.
bool FileMatches(const std::string& path, const TDxfContentPrint& print) {
  TDxfContentPrint file;
  return ReadInBlocks(path, [&](std::string_view block) {
           file.Add(block);
           return file.Size() <= print.Size();
         }) &&
         file == print;
}

TDxfContentPrint PrintOf(const TDxfDrawing& drawing) {
  TDxfContentPrint print;
  drawing.Write([&print](std::string_view piece) { print.Add(piece); });
  return print;
}

// Collects small pieces into blocks written to a descriptor, keeping the print of what passed.
class TBlockWriter {
public:
  explicit TBlockWriter(int descriptor) : Descriptor(descriptor) { Block.reserve(Capacity); }
  void Put(std::string_view piece) {
    Print.Add(piece);
    Block += piece;
    if (Block.size() >= Capacity) Flush();
  }
  // Writes what is left; false (errno set) when any write failed.
  bool Finish() {
    Flush();
    return Ok;
  }
  TDxfContentPrint Print;

private:
  void Flush() {
    Ok = Ok && WriteAll(Descriptor, Block);
    Block.clear();
  }
  static constexpr std::size_t Capacity = std::size_t{1} << 16;
  int Descriptor;
  std::string Block;
  bool Ok = true;
};

// Whether the file still holds the bytes read: by its identity while it stays, else by its
// contents, so that a file saved again unchanged keeps its open drawing.
bool StillOnDisk(TOpenDrawing& drawing) {
  const TFileIdentity now = TFileIdentity::Of(drawing.Path);
  if (now.Known && now == drawing.OnDiskIdentity) return true;
  if (!FileMatches(drawing.Path, drawing.OnDisk)) return false;
  drawing.OnDiskIdentity = now;
  return true;
}

// Removes what write-backs of the drawing and of its ".bak" that died part-way left beside it
// (named where the file system makes no unnamed files, a FAT disk), saying so: only the exact
// names such a write gives, the user's own regular files, older than any write takes, locked by
// no writer (RemoveStaleTemporaries), whatever they hold.
void RemoveLeftoversOfDrawingSaves(const std::string& path) {
  for (const std::string& file : {path, path + ".bak"})
    for (const std::string& name : RemoveStaleTemporaries(file, ""))
      ShowFileNote("Removed " + name + ", left by a write of the drawing that did not end");
}

// Reads the file into the open drawing in place (the view keeps its drawing); the drawing as it
// was stays when the file cannot be read.
void ReadFromDisk(TOpenDrawing& drawing) {
  // Taken before the bytes, so that a change while reading is seen at the next look.
  const TFileIdentity identity = TFileIdentity::Of(drawing.Path);
  TDxfContentPrint read;
  TDxfDrawing parsed = TDxfDrawing::Read(drawing.Path, [&read](std::string_view bytes) { read.Add(bytes); });
  drawing.Drawing = std::move(parsed);
  drawing.Index.reset();
  drawing.OnDisk = read;
  drawing.OnDiskIdentity = identity;
  drawing.Modified = false;
  drawing.LastImport = TCadBridge::TImportEnd::Completed;
}

bool InGroup(gid_t group) {
  if (group == getegid()) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  return std::find(groups.begin(), groups.begin() + std::max(count, 0), group) != groups.end();
}

// Whether the file's mode marks it read-only for whoever runs the program, by the write bit of
// their class (owner, group, others). The rename of an atomic save replaces a file whatever its
// mode, and a superuser may write anything: for one, only a file with no write bit at all is
// read-only.
bool ReadOnlyByMode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  mode_t bit = S_IWOTH;
  if (geteuid() == 0)
    bit = S_IWUSR | S_IWGRP | S_IWOTH;
  else if (status.st_uid == geteuid())
    bit = S_IWUSR;
  else if (InGroup(status.st_gid))
    bit = S_IWGRP;
  return (status.st_mode & bit) == 0;
}

}  // namespace

void TDxfContentPrint::Add(std::string_view piece) {
  Length += piece.size();
  for (const unsigned char byte : piece) {
    Fnv = (Fnv ^ byte) * 1099511628211ull;
    Mixed = (Mixed + byte + 1) * 0x9E3779B97F4A7C15ull;
    Mixed ^= Mixed >> 29;
  }
}

void SetDrawingView(TDrawingView* view) { View = view; }

TDrawingView* InstalledDrawingView() { return View; }

TDxfBridge* InstalledDxfBridge() { return Installed; }

TDxfBridge::~TDxfBridge() {
  if (Installed == this) Installed = nullptr;
  if (View != nullptr)
    for (const auto& [key, drawing] : Drawings) View->CloseDrawing(*drawing);
}

void TDxfBridge::SetUp(int step, const std::string& text) {
  if (step == 2 && text != CadSetupText) throw Exception("The drawing link does not know this program.");
  Installed = this;
}

// ---- Drawings ----

TOpenDrawing* TDxfBridge::Find(const std::string& path) const {
  const auto found = Drawings.find(DrawingKey(path));
  return found == Drawings.end() ? nullptr : found->second.get();
}

TOpenDrawing& TDxfBridge::Open(const std::string& path) {
  TOpenDrawing* drawing = Find(path);
  if (drawing == nullptr) throw Exception("The drawing is not open: " + path);
  if (StillOnDisk(*drawing)) return *drawing;
  // Working on the drawing as it was would give the areas of a drawing that no longer exists.
  if (drawing->Modified)
    throw Exception("The drawing " + drawing->Path +
                    " was changed on disk after Pluvexis read it, while Pluvexis had changes of its "
                    "own in it.\rOpen the drawing again to read it as it is now.");
  ReadFromDisk(*drawing);
  if (View != nullptr) View->ShowDrawing(*drawing);
  return *drawing;
}

void TDxfBridge::Changed(TOpenDrawing& drawing) {
  drawing.Modified = true;
  if (View != nullptr) View->ShowDrawing(drawing);
}

void TDxfBridge::OpenDrawing(const std::string& path, const std::string& /*release*/) {
  const std::string key = DrawingKey(path);
  TOpenDrawing* drawing = Find(path);
  if (drawing == nullptr) {
    RemoveLeftoversOfDrawingSaves(key);
    auto read = std::make_unique<TOpenDrawing>();
    read->Path = key;
    ReadFromDisk(*read);
    drawing = read.get();
    Drawings[key] = std::move(read);
  } else if (!StillOnDisk(*drawing)) {
    // Edited in another program: an unchanged drawing is read again; with changes of ours the
    // user chooses. Kept as it is, it is not saved over the file (Save refuses).
    const bool again =
        !drawing->Modified ||
        ShowMessageDlg("The drawing " + key +
                           " was changed on disk after Pluvexis read it.\rRead it again? The "
                           "changes Pluvexis made to it since it was last saved are dropped.",
                           mtConfirmation, mbYes | mbNo) == mrYes;
    if (again)
      ReadFromDisk(*drawing);
    else
      drawing->OnDiskIdentity = TFileIdentity::Of(key);
  }
  if (View != nullptr) {
    View->ShowDrawing(*drawing);
    View->RaiseDrawing(*drawing);
  }
}

void TDxfBridge::Save(const std::string& path) {
  TOpenDrawing* found = Find(path);
  if (found == nullptr) throw Exception("The drawing is not open: " + path);
  TOpenDrawing& drawing = *found;
  const std::string changedOnDisk = "The drawing " + drawing.Path +
                                    " was changed on disk after Pluvexis read it, so it was not "
                                    "overwritten.\rClose it without saving and import again.";
  if (!FileMatches(drawing.Path, drawing.OnDisk)) throw Exception(changedOnDisk);
  // Neither the drawing's text nor the file as it stood is held whole: the drawing is printed
  // and written a piece at a time, and the backup copied from the file itself.
  if (!(PrintOf(drawing.Drawing) == drawing.OnDisk)) {
    if (ReadOnlyByMode(drawing.Path))
      throw Exception("Cannot write file \"" + drawing.Path +
                      "\": the drawing is read-only, so it was not saved.");
    bool backupChanged = false;
    try {
      WriteFileAtomic(drawing.Path + ".bak", [&](int descriptor) {
        TBlockWriter backup(descriptor);
        const bool read = ReadInBlocks(drawing.Path, [&](std::string_view block) {
          backup.Put(block);
          return true;
        });
        if (!backup.Finish() || !read) return false;
        backupChanged = !(backup.Print == drawing.OnDisk);
        if (backupChanged) errno = ESTALE;
        return !backupChanged;
      }, drawing.Path);  // a name of the program's making beside the drawing: only the user's own
    } catch (const Exception&) {
      if (backupChanged) throw Exception(changedOnDisk);
      throw;
    }
    TDxfContentPrint written;
    // Records standing in the file are copied from it as they stand, and stand in the new one after.
    std::vector<std::uint64_t> standing;
    bool changedMeanwhile = false;
    try {
      WriteFileAtomic(
          drawing.Path,
          [&](int descriptor) {
            TBlockWriter file(descriptor);
            standing.clear();
            drawing.Drawing.Write([&file](std::string_view piece) { file.Put(piece); }, &standing);
            written = file.Print;
            return file.Finish();
          },
          {},
          // A large drawing takes seconds to write: an edit made meanwhile is not overwritten.
          [&] { return !(changedMeanwhile = !StillOnDisk(drawing)); });
    } catch (const Exception&) {
      // Records copied from the file find it changed before the last look does: the same news.
      if (changedMeanwhile || !StillOnDisk(drawing)) throw Exception(changedOnDisk);
      throw;
    }
    drawing.OnDisk = written;
    drawing.Drawing.Relocate(drawing.Path, standing);
    drawing.OnDiskIdentity = TFileIdentity::Of(drawing.Path);
  }
  drawing.Modified = false;
}

void TDxfBridge::CloseDrawing(const std::string& path, bool /*closeProgram*/, int saveMode) {
  TOpenDrawing* drawing = Find(path);
  if (drawing == nullptr) return;
  const bool unfinished = drawing->LastImport != TImportEnd::Completed;
  // What an import left half done is saved only when the user says so: a save mode chosen before
  // the import could not know it would not finish.
  if (drawing->Modified && (saveMode == 0 || (saveMode == 1 && unfinished))) {
    // The user's drawing is written only on a Yes: No is the answer Enter gives and the one an
    // unattended run takes, as nobody asked for the file to be written.
    const char* why = drawing->LastImport == TImportEnd::Cancelled
                          ? "\rThe last import into it was cancelled: saving writes what it left half done."
                          : "\rThe last import into it failed: saving writes what it left half done.";
    const int answer = ShowMessageDlg("Save changes to " + drawing->Path + "?" + (unfinished ? why : ""),
                                      mtConfirmation, mbYes | mbNo | mbCancel, {}, mrNone, 0, 0, mrNo);
    if (answer == mrCancel || answer == mrNone) return;  // stays open with its changes
    saveMode = answer == mrYes ? 1 : 2;
  }
  if (drawing->Modified && saveMode == 1) Save(path);
  if (View != nullptr) View->CloseDrawing(*drawing);
  Drawings.erase(drawing->Path);
}

void TDxfBridge::ImportEnded(const std::string& path, int saveMode, TImportEnd end) {
  TOpenDrawing* drawing = Find(path);
  if (drawing == nullptr) return;
  drawing->LastImport = end;
  if (end == TImportEnd::Completed || !drawing->Modified || saveMode != 2) return;
  // The file is read again rather than the drawing closed: the entities the failure highlighted
  // stay shown, in the drawing as the user saved it.
  try {
    ReadFromDisk(*drawing);
  } catch (const std::exception&) {
    CloseDrawing(path, false, 2);
    return;
  }
  if (View != nullptr) View->ShowDrawing(*drawing);
}

bool TDxfBridge::CloseAll() {
  std::vector<std::string> paths;
  for (const auto& [key, drawing] : Drawings) paths.push_back(key);
  for (const std::string& path : paths) CloseDrawing(path, false, 0);
  return Drawings.empty();
}

void TDxfBridge::ActivateDrawing(const std::string& path) {
  TOpenDrawing& drawing = Open(path);
  if (View != nullptr) View->RaiseDrawing(drawing);
}

void TDxfBridge::Regenerate() {
  if (View == nullptr) return;
  for (const auto& [key, drawing] : Drawings) View->ShowDrawing(*drawing);
}

// ---- Layers ----

std::vector<std::string> TDxfBridge::LayerNames(const std::string& path) {
  TOpenDrawing& drawing = Open(path);
  std::vector<std::string> names{drawing.Path};
  for (const TDxfRecord* layer : drawing.Drawing.Layers()) names.push_back(drawing.Drawing.LayerName(layer->Get(2)));
  return names;
}

std::string TDxfBridge::UnreadLayerNames(const std::string& path) {
  const TDxfDrawing& drawing = Open(path).Drawing;
  const std::vector<std::string> names = drawing.UnreadLayerNames();
  if (names.empty()) return {};
  std::string listed;
  for (std::size_t k = 0; k < names.size() && k < 5; ++k) listed += (k == 0 ? "" : ", ") + names[k];
  if (names.size() > 5) listed += ", and " + std::to_string(names.size() - 5) + " more";
  return "the drawing's layer names " + listed + " are written in code page " + drawing.DeclaredCodePage() +
         " ($DWGCODEPAGE), which the import does not read";
}

std::string TDxfBridge::ReadingWarning(const std::string& path) {
  const TOpenDrawing& drawing = Open(path);
  const int line = drawing.Drawing.MissingEofAtLine;
  if (line == 0) return {};
  return "Warning: " + ExtractFileName(drawing.Path) + " has no EOF mark at its end: it was read to its last line, line " +
         std::to_string(line) + "; a copy cut short between sections may have lost what followed";
}

std::string TDxfBridge::DrawingUnits(const std::string& path) {
  return Open(path).Drawing.HeaderValue("$INSUNITS", 70);
}

std::string TDxfBridge::DrawingMeasurement(const std::string& path) {
  return Open(path).Drawing.HeaderValue("$MEASUREMENT", 70);
}

void TDxfBridge::TakeUnits(const std::string& path, double metresPerUnit) { Open(path).MetresPerUnit = metresPerUnit; }

void TDxfBridge::CreateLayer(const std::string& path, const std::string& layer, int colour,
                             const std::string& description) {
  TOpenDrawing& drawing = Open(path);
  if (drawing.Drawing.FindLayer(layer) != nullptr) return;
  TDxfRecord* made = drawing.Drawing.AddLayer(layer, colour);
  if (!drawing.Drawing.IsR12() && !description.empty()) {
    // Layer descriptions travel as extended data under this application name.
    drawing.Drawing.RegisterApplication("AcAecLayerStandard");
    made->Pairs.push_back({1001, "AcAecLayerStandard"});
    made->Pairs.push_back({1000, ""});
    made->Pairs.push_back({1000, description});
  }
  Changed(drawing);
}

void TDxfBridge::EraseLayer(const std::string& path, const std::string& layer) {
  TOpenDrawing& drawing = Open(path);
  const std::vector<TDxfRecord*> entities = drawing.Drawing.EntitiesOn(layer);
  if (entities.empty()) return;
  drawing.Drawing.DeleteEntities({entities.begin(), entities.end()});
  Changed(drawing);
}

void TDxfBridge::DeleteLayer(const std::string& path, const std::string& layer) {
  TOpenDrawing& drawing = Open(path);
  const TDxfRecord* record = drawing.Drawing.FindLayer(layer);
  if (record == nullptr) return;
  const std::string key = DxfNameKey(layer);
  if (key == "0" || key == "defpoints" || key == drawing.Drawing.LayerKey(drawing.Drawing.HeaderValue("$CLAYER", 8)))
    throw Exception("Layer " + layer + " cannot be removed.");
  const bool used = std::any_of(drawing.Drawing.Records.begin(), drawing.Drawing.Records.end(),
                                [&](const auto& r) {
                                  return (r->Section == "ENTITIES" || r->Section == "BLOCKS") &&
                                         drawing.Drawing.LayerKey(r->Layer()) == key;
                                });
  if (used) throw Exception("Layer " + layer + " is not empty and was not removed.");
  drawing.Drawing.DeleteLayer(record);
  Changed(drawing);
}

void TDxfBridge::SetLayerState(const std::string& path, const std::string& layer, bool on,
                               bool locked) {
  TOpenDrawing& drawing = Open(path);
  TDxfRecord* record = drawing.Drawing.FindLayer(layer);
  if (record == nullptr) throw Exception("Layer not found: " + layer);
  const int colour = record->GetInt(62, 7);
  const int flags = record->GetInt(70, 0);
  const int newColour = on ? std::abs(colour) : -std::abs(colour);
  const int newFlags = locked ? flags | 4 : flags & ~4;
  if (newColour == colour && newFlags == flags) return;
  if (newColour != colour) record->SetInt(62, newColour == 0 ? (on ? 7 : -7) : newColour);
  if (newFlags != flags) record->SetInt(70, newFlags);
  Changed(drawing);
}

std::array<double, 4> TDxfBridge::LayerExtents(const std::string& path, const std::string& layer) {
  std::array<double, 4> extents{};
  TOpenDrawing& drawing = Open(path);
  if (!TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).Extents(layer, extents.data())) extents = {};
  return extents;
}

// ---- Highlighting ----

void TDxfBridge::FlashLayer(const std::string& path, const std::string& layer, bool on, bool /*flag*/) {
  TOpenDrawing& drawing = Open(path);
  if (on)
    drawing.FlashedLayers.insert(layer);
  else
    drawing.FlashedLayers.erase(layer);
  if (View != nullptr) View->ShowDrawing(drawing);
}

void TDxfBridge::HighlightEntities(const std::string& path, const std::vector<std::string>& ids,
                                   bool on, bool keepInView, bool /*findMode*/) {
  TOpenDrawing& drawing = Open(path);
  for (const std::string& id : ids)
    if (on)
      drawing.Highlighted.insert(id);
    else
      drawing.Highlighted.erase(id);
  if (View == nullptr) return;
  if (keepInView && on) View->BringIntoView(drawing, ids);
  View->ShowDrawing(drawing);
}

// ---- Areas ----

std::array<double, 2> TDxfBridge::LabelPosition(const std::string& path, const std::string& textLayer,
                                                const std::string& label) {
  TOpenDrawing& drawing = Open(path);
  const TDxfPoint point = TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).LabelPosition(textLayer, label);
  return {point.X, point.Y};
}

std::vector<TCadBridge::TLabel> TDxfBridge::LabelPositions(const std::string& path,
                                                           const std::string& textLayer) {
  std::vector<TLabel> labels;
  TOpenDrawing& drawing = Open(path);
  for (const TDxfAreaWork::TLabel& text : TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).Labels(textLayer))
    labels.push_back({text.Text, {text.Position.X, text.Position.Y}});
  return labels;
}

std::vector<TCadBridge::TInvalidPolyline> TDxfBridge::FindInvalidPolylines(const std::string& path,
                                                                            const std::string& layer, bool fix) {
  TOpenDrawing& drawing = Open(path);
  bool closed = false;
  std::vector<std::string> texts;
  const std::vector<std::string> ids =
      TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).FindInvalidPolylines(layer, fix, &closed, &texts);
  if (closed) Changed(drawing);
  std::vector<TInvalidPolyline> invalid;
  for (std::size_t i = 0; i < ids.size(); ++i) invalid.push_back({ids[i], texts[i]});
  return invalid;
}

std::map<std::string, std::size_t> TDxfBridge::LayerCensus(const std::string& path, const std::string& layer) {
  TOpenDrawing& drawing = Open(path);
  return TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).Census(layer);
}

std::vector<TCadBridge::TEntityName> TDxfBridge::PaperSpaceEntities(const std::string& path, const std::string& layer) {
  std::vector<TEntityName> named;
  TOpenDrawing& drawing = Open(path);
  for (const TDxfRecord* entity :
       TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).Placements().PaperSpaceOn(layer))
    named.push_back({entity->Type(), "EntityID " + entity->Id()});
  return named;
}

TCadBridge::TLabelling TDxfBridge::AssignLabels(const std::string& path, const std::string& textLayer,
                                                const std::string& polylineLayer, const std::string& key) {
  TOpenDrawing& drawing = Open(path);
  TLabelling labelling = TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).AssignLabels(textLayer, polylineLayer, key);
  Changed(drawing);
  return labelling;
}

void TDxfBridge::LabelAreas(const std::string& path, const std::string& areaLayer,
                            const std::string& textLayer, double textHeight) {
  TOpenDrawing& drawing = Open(path);
  TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).LabelAreas(areaLayer, textLayer, textHeight);
  Changed(drawing);
}

void TDxfBridge::WriteTable(const std::string& csvFile,
                            const std::function<void(const std::function<void(const std::string&)>& row)>& rows) {
  // Written in blocks as the rows come: the table of thousands of areas is not held whole. A
  // failure of the rows is raised as itself once the file's write has been undone.
  std::exception_ptr failure;
  const auto write = [&](int descriptor) {
    std::string block;
    bool written = true;
    try {
      rows([&](const std::string& row) {
        block += row;
        if (block.size() < TableBlock) return;
        written = written && WriteAll(descriptor, block);
        block.clear();
      });
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
    return written && WriteAll(descriptor, block);
  };
  try {
    WriteFileAtomic(csvFile, write);
  } catch (...) {
    if (failure) std::rethrow_exception(failure);
    throw;
  }
}

void TDxfBridge::ExportAreas(const std::string& path, const std::string& layer,
                             const std::string& csvFile) {
  TOpenDrawing& drawing = Open(path);
  TDxfAreaWork work(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index);
  WriteTable(csvFile, [&](const auto& row) { work.ExportAreas(layer, row); });
}

void TDxfBridge::ExportTotals(const std::string& path, const std::string& layer, const std::string& key,
                              const std::string& csvFile) {
  TOpenDrawing& drawing = Open(path);
  TDxfAreaWork work(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index);
  WriteTable(csvFile, [&](const auto& row) { work.ExportTotals(layer, key, row); });
}

std::vector<TCadBridge::TLayerOverlap> TDxfBridge::LayerOverlaps(const std::string& path,
                                                                 const std::vector<std::string>& layers) {
  TOpenDrawing& drawing = Open(path);
  return TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).LayerOverlaps(layers);
}

TCadBridge::TOverlay TDxfBridge::OverlayLayer(const std::string& path, const std::string& source,
                                              const std::string& target, const std::string& tag) {
  TOpenDrawing& drawing = Open(path);
  TOverlay overlay = TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).OverlayLayer(source, target, tag);
  // A cover with nothing on its layer (most of a new project's, where every cover is ticked) lays
  // nothing into the drawing: there is nothing to show again.
  if (overlay.Count.Imported > 0) Changed(drawing);
  return overlay;
}

std::vector<TCadBridge::TWarning> TDxfBridge::CutByBoundaries(const std::string& path, const std::string& boundaryLayer,
                                                               const std::string& targetLayer, const std::string& key) {
  TOpenDrawing& drawing = Open(path);
  std::vector<TWarning> warnings =
      TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).CutByBoundaries(boundaryLayer, targetLayer, key);
  Changed(drawing);
  return warnings;
}

void TDxfBridge::HatchLayer(const std::string& path, const std::string& areaLayer,
                            const std::string& hatchLayer, const std::string& tag,
                            const std::string& pattern, double scale, int colour) {
  TOpenDrawing& drawing = Open(path);
  TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).HatchLayer(areaLayer, hatchLayer, tag, pattern, scale, colour);
  Changed(drawing);
}

void TDxfBridge::JoinHoles(const std::string& path, const std::string& layer) {
  TOpenDrawing& drawing = Open(path);
  TDxfAreaWork(drawing.Drawing, drawing.MetresPerUnit, &drawing.Index).JoinHoles(layer);
  Changed(drawing);
}
