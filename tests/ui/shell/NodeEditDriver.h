// Editing a node from the running main window as the user does: the node selected alone, Node >
// Edit, and the action run on the editor once it shows.
#pragma once

#include <QAction>

#include <gtest/gtest.h>

#include <functional>

#include "project/Project.h"
#include "shell/Main.h"
#include "forms/Input3.h"
#include "forms/StringGrid.h"
#include "ui/ModalDriver.h"

// The action closes the editor (OK or Cancel); a failure names the node when no editor showed.
template <class TEditor>
void EditNodeFromMain(TMainForm& window, TProject& project, const char* number, std::function<void(TEditor&)> action) {
  project.SelectAll(false);
  project.FindNode(number)->SetSelected(true);
  window.UpdateEnabling();
  bool shown = false;
  WhenModal<TEditor>([&](TEditor& editor) {
    shown = true;
    action(editor);
  });
  window.ActionNodeEdit->trigger();
  EXPECT_TRUE(shown) << number;
}

// A double click on the data row of the table, as on a storage or outlet row to edit it.
inline void DoubleClickRow(TInput3Frame* table, int row) {
  table->SetCurrentDataRow(row);
  emit table->Grid->doubleClicked(table->Grid->model()->index(row, 0));
}
