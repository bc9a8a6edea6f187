// What the model asks of the import, export and drawing-link side of the program: the link to a
// CAD drawing, as an interface with do-nothing defaults that the exchange subsystem installs; and
// the node upkeep the importers rely on. (The automatic exports on close: ProjectLife.h.)
#pragma once

#include <string>

#include "project/PXTypes.h"

class TProject;

// The link to the CAD program holding a project's drawing. The highlighting that node selection
// asks for goes through ShellServices().DrawingLink.
class TCadLinkService {
public:
  virtual ~TCadLinkService() = default;
  // Brings the linked drawing forward in the CAD program; raises Exception when it cannot (the
  // project then marks its drawing link inactive).
  virtual void ActivateDrawing(const std::string& /*drawingFileName*/) {}
  // Highlights the entity in the project's linked drawing: on, off, on, 250 ms apart.
  virtual void TrackEntity(TProject& /*project*/, const std::string& /*entityId*/) {}
  // Shows the drawing's result layers when hidden, then flashes the entity (on and off ten
  // times, 250 ms apart, ending on).
  virtual void FindEntity(TProject& /*project*/, const std::string& /*entityId*/) {}
  // The project is closing: its linked drawing closes with it, as the link closes it.
  virtual void ProjectClosing(TProject& /*project*/) {}
};

// The installed services. Never null: each slot falls back to its do-nothing default.
struct TExchangeServices {
  TCadLinkService* CadLink;
};

TExchangeServices& ExchangeServices();
// Puts every slot back to its default (tests call it between cases).
void ResetExchangeServices();

// ---- What the project does through them ----

// Brings the linked drawing forward; false (the caller marks the link inactive) when the CAD
// program raises.
bool CadActivateDrawing(const std::string& drawingFileName);

// ---- Node upkeep for imports (nodeType ntAny: every type) ----

// The number of nodes of the type whose Modified flag is set.
int CountModifiedNodes(const TProject& project, TNodeType nodeType);
// Walking the node list from its end, destroys every node of the type that is neither Modified,
// nor Locked, nor excluded from import. Returns how many were destroyed.
int RemoveUnmodifiedNodes(TProject& project, TNodeType nodeType);
// Forgets the drawing entities of every node (the area-import file changed).
void ClearAllAreaIDs(TProject& project);
// True unless the project's runoff method is Rational.
bool UsesCurveNumbers(const TProject& project);
