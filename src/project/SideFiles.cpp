/*
 * Names a node's export file and clears away what earlier exports left beside a project. The
 * clearing first collects every name an export of the present nodes would write. It then goes
 * through the side files actually listed and deletes those in that set.
 */
#include "project/SideFiles.h"

#include <set>

#include "platform/FileWrite.h"
#include "project/Futils.h"
#include "project/Node.h"
#include "project/PXTypes.h"
#include "project/Project.h"

std::string NodeSideFileName(const TNode& node, const std::string& extension) {
  const TProject& project = *node.Project;
  return FittedSideFileName(project.Path + project.Name, DistinctFileName(node.GetLabel()), extension);
}

std::vector<std::string> DeleteExportedSideFiles(const TProject& project) {
  const std::string start = project.Path + project.Name + "~";
  std::set<std::string> exported;
  for (const TNode* node : project.Nodes)
    for (const char* extension : {".csv", ".pxe"}) exported.insert(NodeSideFileName(*node, extension));
  for (const char* table : {"AllNodes", "SubAreas", "FlowSegs", "Subcats"})
    exported.insert(start + table + ".csv");
  for (const TNodeType type : {ntSubcat, ntReach, ntPond, ntLink})
    exported.insert(start + NodeTypeToStr(type) + ".csv");
  for (const char* picture : {".emf", ".bmp"}) exported.insert(start + "Diagram" + picture);

  std::vector<std::string> leftAlone;
  for (const std::string& sideFile : ListSideFiles(project.ProjectFileName())) {
    // A file outside the set never reaches RemoveOwnFile, and OwnFileProblem is asked only about
    // one whose removal did not succeed.
    if (!exported.contains(sideFile) || RemoveOwnFile(sideFile)) continue;
    const std::string problem = OwnFileProblem(sideFile);
    if (!problem.empty()) leftAlone.push_back(sideFile + ": it is " + problem);
  }
  return leftAlone;
}
