// The reach editor as the user reaches it: Node > Edit in the main window on a project opened
// from disk, an edit of the roughness checked against Manning's equation worked by hand, and the
// saved file.
#include <QAction>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MainTestSupport.h"
#include "editors/Mannings.h"
#include "editors/ReachEdit.h"
#include "project/ProjectFile.h"
#include "routing/Reach.h"
#include "forms/Input1.h"

namespace {

class ReachEditMainTest : public MainFormTest {};

// The saved file without the window's view of the diagram, which follows the window's size.
std::string FileText(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::string text, line;
  while (std::getline(file, line))
    if (line.rfind("View=", 0) != 0) text += line + "\n";
  return text;
}

// Manning's equation in US customary units for a trapezoid full to its depth.
double TrapezoidCapacity(double bottom, double z, double depth, double n, double slope) {
  const double area = (bottom + z * depth) * depth;
  const double perimeter = bottom + 2 * depth * std::sqrt(1 + z * z);
  return 1.486 / n * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope);
}

TEST_F(ReachEditMainTest, NodeEditOpensTheReachEditorAndDoublingNHalvesTheRating) {
  const std::string file = Folder + "EveryReach.pxp";
  std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/routing/EveryReach.pxp", file,
                             std::filesystem::copy_options::overwrite_existing);
  TMainForm& window = Form();
  TProject* project = window.OpenProject(file, true);
  ASSERT_NE(project, nullptr);
  auto* ditch = static_cast<TReach*>(project->FindNode("3R"));
  // 4 ft bottom, 3:1 sides, 2 ft deep, n 0.035, 4 ft fall over 1000 ft.
  EXPECT_NEAR(ditch->ComputeAtDepth(2).Flow, TrapezoidCapacity(4, 3, 2, 0.035, 0.004), 0.01);
  const std::vector<double> depths = {0.25, 0.5, 1.0, 1.5, 2.0};
  std::vector<double> before;
  for (double depth : depths) before.push_back(ditch->ComputeAtDepth(depth).Flow);

  // Confirming without edits first: the file is saved as it was before.
  const std::string saved = Folder + "Saved.pxp";
  SaveProjectToFile(*project, saved);
  const std::string unedited = FileText(saved);
  project->SelectAll(false);
  ditch->SetSelected(true);
  window.UpdateEnabling();
  Messages.Requests.clear();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* editor = qobject_cast<TReachEditForm*>(QApplication::activeModalWidget());
    shown = editor != nullptr;
    if (editor) editor->btnOKClick();
  });
  window.ActionNodeEdit->trigger();
  ASSERT_TRUE(shown);
  SaveProjectToFile(*project, saved);
  EXPECT_EQ(FileText(saved), unedited);

  QTimer::singleShot(0, [&] {
    auto* editor = qobject_cast<TReachEditForm*>(QApplication::activeModalWidget());
    if (!editor) return;
    editor->Mannings->SetText("0.070");
    editor->btnOKClick();
  });
  window.ActionNodeEdit->trigger();
  EXPECT_EQ(ditch->Mannings.N, 0.07);
  for (size_t i = 0; i < depths.size(); ++i)
    EXPECT_NEAR(ditch->ComputeAtDepth(depths[i]).Flow, before[i] / 2, 1e-9) << depths[i];
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

}  // namespace
