// What the pond editor tests and the storage dialog tests share: the ponds of a project file
// opened in the pond editor, the file as saved, and modal dialogs answered from the test.
#pragma once

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "editors/PondEdit.h"
#include "project/ProjectFile.h"
#include "routing/Pond.h"
#include "ui/shell/ShellTestSupport.h"

// Runs the action on the modal dialog of the class once it shows; a dialog the action leaves
// open is cancelled, so a failing test never waits. shown, when given, records whether it did.
template <class TForm>
void WhenModal(std::function<void(TForm&)> action, bool* shown = nullptr) {
  QTimer::singleShot(0, [action, shown] {
    auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
    if (shown != nullptr) *shown = form != nullptr;
    if (form == nullptr) {
      ADD_FAILURE() << "the dialog did not show";
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    action(*form);
    if (form->isVisible()) form->reject();
  });
}

// The project tests/fixtures/ui/Ponds.pxp, open.
class PondProjectTest : public ShellTest {
protected:
  PondProjectTest() {
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/Ponds.pxp", false));
  }

  TPond* Pond(const char* number) { return static_cast<TPond*>(project->FindNode(number)); }

  std::unique_ptr<TPondEditForm> Open(const char* number) {
    auto editor = std::make_unique<TPondEditForm>(project.get(), Pond(number));
    editor->show();
    return editor;
  }

  std::string SavedText() { return SavedProjectText(*project, folder.filePath("Saved.pxp").toStdString()); }

  QTemporaryDir folder;
};
