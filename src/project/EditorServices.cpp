// The installed node and Tc segment editors, and the default that opens nothing.
#include "project/EditorServices.h"

#include <utility>

#include "platform/MessageDialog.h"
#include "platform/Services.h"

namespace {

TEditorServices DefaultEditors;
TEditorServices* InstalledEditors = nullptr;

}  // namespace

bool TEditorServices::EditNode(TNode& /*node*/) {
  PlatformServices().Sound->Beep(mtError);
  return false;
}

bool TEditorServices::EditTcSegment(TTc0& /*segment*/) {
  PlatformServices().Sound->Beep(mtError);
  return false;
}

TEditorServices& EditorServices() {
  return InstalledEditors ? *InstalledEditors : DefaultEditors;
}

TEditorServices* SetEditorServices(TEditorServices* services) {
  return std::exchange(InstalledEditors, services);
}
