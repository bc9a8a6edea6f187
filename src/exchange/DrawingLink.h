// The live link between a project and its drawing: opening and closing it, showing the result
// layers, and highlighting the entities of selected nodes and found sub-areas.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TProject;

// Whether the project's area source is a drawing (".dwg" as stored projects name it, or ".dxf").
bool IsDrawingSource(const TProject& project);
// The drawing's path: a name without folder is taken in the project's folder.
std::string DrawingFileOf(const TProject& project);
// The layers of the ground-cover entries whose description begins with "Subareas".
std::vector<std::string> ResultLayerNames(TProject& project);

// Opens or closes the linked drawing; a failure is shown (with its help context) and leaves the
// link closed.
void SetDrawingOpen(TProject& project, bool open);
// Shows or hides the result layers, opening the drawing first when it is to show them.
void ShowResultLayers(TProject& project, bool show);
// Highlights the area entities of every selected node (with Hot Track).
void HighlightSelectedNodes(TProject& project);
// With Hot Track, highlights or unhighlights the entities (kept in view with Auto View).
void HighlightAreaIDs(TProject& project, const std::vector<std::string>& ids, bool on);
// When forced or with Hot Track: on, off, on, 250 ms apart.
void TrackDrawingEntity(TProject& project, const std::string& id, bool force);
// Shows the result layers when hidden, then blinks the entity eleven times, 250 ms apart.
void FindDrawingEntity(TProject& project, const std::string& id);
// Highlights count + 1 times, alternating from on, 250 ms apart; mode (bring into view) on the
// first call only. A failure closes the link without a message.
void HighlightEntities(TProject& project, const std::vector<std::string>& ids, bool on, int count,
                       int mode);
// The same for a text of identities separated by blanks.
void HighlightEntity(TProject& project, const std::string& ids, bool on, int count, int mode);

// The pause between blinks, with the interface kept alive. Tests replace it.
using TDrawingLinkPause = std::function<void(int milliseconds)>;
void SetDrawingLinkPause(TDrawingLinkPause pause);
void PauseDrawingLink(int milliseconds);

// Installs the link as the project's drawing-link and CAD-link services (the program at start).
void InstallDrawingLink();
void UninstallDrawingLink();
