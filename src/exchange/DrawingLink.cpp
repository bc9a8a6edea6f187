// The live link between a project and its drawing, through the drawing bridge.
#include "exchange/DrawingLink.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "exchange/CadBridge.h"
#include "project/ExchangeServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "platform/Services.h"
#include "runoff/GroundRoles.h"

namespace {

// Sleeps in 10 ms slices and pumps messages between them, so handlers can run and change the
// project before the pause returns.
void PauseKeepingTheInterfaceAlive(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    PlatformServices().EventPump->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TDrawingLinkPause& Pause() {
  static TDrawingLinkPause pause = PauseKeepingTheInterfaceAlive;
  return pause;
}

void ShowLinkError(const Exception& error) {
  ShellServices().MainWindow->BringApplicationToFront();
  ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
}

// Packs the import items into a bit mask for the bridge, item n becoming bit n: items 0 and 3
// alone give 9.
unsigned ImportFlags(const TProject& project) {
  return static_cast<unsigned>(project.ImportItems.to_ulong());
}

// The project's services of the link, installed by the program.
class TLinkServices : public TCadLinkService, public TDrawingLinkService {
public:
  void ActivateDrawing(const std::string& drawingFileName) override {
    GetCadBridge().ActivateDrawing(drawingFileName);
  }
  void TrackEntity(TProject& project, const std::string& entityId) override {
    // Forced, so the entity is flashed and brought into view even with hot tracking and auto view
    // off.
    TrackDrawingEntity(project, entityId, true);
  }
  void FindEntity(TProject& project, const std::string& entityId) override {
    FindDrawingEntity(project, entityId);
  }
  void ProjectClosing(TProject& project) override { SetDrawingOpen(project, false); }
  void HighlightEntities(TProject* project, const TDynamicStringArray& ids, bool on) override {
    if (project != nullptr) HighlightAreaIDs(*project, ids, on);
  }
};

TLinkServices Services;
TCadLinkService* PreviousCadLink = nullptr;
TDrawingLinkService* PreviousDrawingLink = nullptr;

}  // namespace

void SetDrawingLinkPause(TDrawingLinkPause pause) {
  Pause() = pause ? std::move(pause) : TDrawingLinkPause(PauseKeepingTheInterfaceAlive);
}

void PauseDrawingLink(int milliseconds) { Pause()(milliseconds); }

void InstallDrawingLink() {
  // A second install must stop here: it would save Services as its own predecessor, and
  // uninstalling could no longer bring the earlier services back.
  if (ExchangeServices().CadLink == &Services) return;
  PreviousCadLink = ExchangeServices().CadLink;
  PreviousDrawingLink = ShellServices().DrawingLink;
  ExchangeServices().CadLink = &Services;
  ShellServices().DrawingLink = &Services;
}

void UninstallDrawingLink() {
  // Leaves the services alone when another link has been installed since, or when this one never
  // was.
  if (ExchangeServices().CadLink != &Services) return;
  ExchangeServices().CadLink = PreviousCadLink;
  ShellServices().DrawingLink = PreviousDrawingLink;
}

bool IsDrawingSource(const TProject& project) {
  const std::string extension = LowerCase(ExtractFileExt(project.ImportAreas));
  return extension == ".dwg" || extension == ".dxf";
}

std::string DrawingFileOf(const TProject& project) {
  return project.LocateFile(project.ImportAreas, {});
}

std::vector<std::string> ResultLayerNames(TProject& project) {
  std::vector<std::string> layers;
  const TGroundList& entries = project.GroundCovers();
  // Each result role once, by the row whose layer the import writes (a project's own row before
  // the shipped one of its role).
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (LowerCase(entries[i].FullDesc.Text).rfind("subareas", 0) != 0) continue;
    const TGroundEntry* role = FindGroundRoleEntry(entries, entries[i].FullDesc.Text);
    // Compares addresses, not contents, so the lookup must search this same list; a later
    // duplicate row of a role is dropped because the lookup returns another row.
    if (role == &entries[i] && !role->Layer.Text.empty()) layers.push_back(role->Layer.Text);
  }
  return layers;
}

void SetDrawingOpen(TProject& project, bool open) {
  if (project.DrawingLinkActive == open) return;
  // Both flags fall before the bridge is called, so a failed open leaves the project unlinked.
  project.DrawingLinkActive = false;
  project.DrawingLayersShown = false;
  if (!IsDrawingSource(project)) return;
  const std::string drawing = DrawingFileOf(project);
  try {
    if (open) {
      CadOpenDrawing(drawing, Settings().ForceCAD);
      // Must be set before ShowResultLayers, which would otherwise find the link closed and call
      // back here to open it again.
      project.DrawingLinkActive = true;
      ShowResultLayers(project, project.ImportItems.test(imShowResults));
    } else {
      CadCloseDrawing(drawing, ImportFlags(project));
    }
  } catch (const Exception& error) {
    ShowLinkError(error);
  }
}

void ShowResultLayers(TProject& project, bool show) {
  // Stays false on an early return or when setting a layer fails.
  project.DrawingLayersShown = false;
  if (!IsDrawingSource(project)) return;
  // Opening already applies the project's own show setting through a nested call of this method;
  // the steps below then apply the caller's choice over it.
  if (show && !project.DrawingLinkActive) SetDrawingOpen(project, true);
  if (!project.DrawingLinkActive) return;
  try {
    TCadBridge& bridge = GetCadBridge();
    const std::string drawing = DrawingFileOf(project);
    // A drawing not imported into yet has none of the result layers the table names.
    const std::vector<std::string> names = bridge.LayerNames(drawing);
    // The match ignores case and passes over the first name the bridge returns; the empty check
    // keeps the start from running past the end.
    for (const std::string& layer : ResultLayerNames(project))
      if (std::any_of(names.begin() + (names.empty() ? 0 : 1), names.end(),
                      [&](const std::string& name) { return SameText(name, layer); }))
        bridge.SetLayerState(drawing, layer, show, project.ImportItems.test(imLockResults));
    // Set before the highlighting, because a failure there closes the link and clears this flag,
    // which a later assignment would overwrite.
    project.DrawingLayersShown = show;
    HighlightSelectedNodes(project);
    bridge.Regenerate();
  } catch (const Exception& error) {
    // Drops the flag without closing the drawing through the bridge; the next request to show the
    // layers opens the link anew.
    project.DrawingLinkActive = false;
    ShowLinkError(error);
  }
}

void HighlightSelectedNodes(TProject& project) {
  if (!project.DrawingLinkActive || !project.ImportItems.test(imHotTrack)) return;
  std::vector<std::string> ids;
  for (const TNode* node : project.Nodes)
    if (node->Selected)
      for (const std::string& id : node->AllAreaIDs()) ids.push_back(id);
  HighlightEntities(project, ids, true, 0, 0);
}

void HighlightAreaIDs(TProject& project, const std::vector<std::string>& ids, bool on) {
  if (project.ImportItems.test(imHotTrack))
    HighlightEntities(project, ids, on, 0, project.ImportItems.test(imAutoView) ? 1 : 0);
}

void TrackDrawingEntity(TProject& project, const std::string& id, bool force) {
  // The condition groups as (force || auto view) ? 1 : 0. A count of 2 gives on, off, on, so the
  // entity ends highlighted.
  if (force || project.ImportItems.test(imHotTrack))
    HighlightEntity(project, id, true, 2, force || project.ImportItems.test(imAutoView) ? 1 : 0);
}

void FindDrawingEntity(TProject& project, const std::string& id) {
  if (!project.DrawingLayersShown) ShowResultLayers(project, true);
  // Checked again because showing the layers can fail. Ten toggles with 250 ms pauses flash for
  // about 2.5 seconds and end highlighted.
  if (project.DrawingLayersShown) HighlightEntity(project, id, true, 10, 2);
}

// Count is the number of toggles after the first call, so an even count ends in the state passed
// as on. Mode 1 sets the first of the bridge's two view arguments, mode 2 sets both, and 0
// neither.
void HighlightEntities(TProject& project, const std::vector<std::string>& ids, bool on, int count,
                       int mode) {
  if (ids.empty()) return;
  // Tested again each round, since messages handled during the pause may have closed the link.
  while (project.DrawingLinkActive) {
    try {
      GetCadBridge().HighlightEntities(DrawingFileOf(project), ids, on, mode == 1 || mode == 2,
                                       mode == 2);
    } catch (const Exception&) {
      // A failed highlight shows no message of its own; it closes the link, so later highlights do
      // nothing until it is reopened.
      SetDrawingOpen(project, false);
      return;
    }
    if (count <= 0) return;
    // Only the first call may move the view; the repeats just toggle the highlight.
    mode = 0;
    Pause()(250);
    on = !on;
    --count;
  }
}

// Splits the text at white space, so "2A 2B" highlights two entities together and a blank text
// does nothing.
void HighlightEntity(TProject& project, const std::string& ids, bool on, int count, int mode) {
  std::vector<std::string> list;
  std::istringstream words(ids);
  for (std::string id; words >> id;) list.push_back(id);
  HighlightEntities(project, list, on, count, mode);
}
