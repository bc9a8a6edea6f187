// The files a project's exports write beside it under its name, told from files of the user's
// that only look like them.
#pragma once

#include <string>
#include <vector>

class TNode;
class TProject;

// The node's own side file of the extension (".csv", ".pxe"): the project's name, "~" and the
// node's label, cut to fit the file system's limit on a name. Node numbers that differ only in
// characters a file name cannot hold ("A/1", "A:1", "A 1") still name files of their own
// (DistinctFileName), the same at every export, so that a link reading one never gets another
// node's flow.
std::string NodeSideFileName(const TNode& node, const std::string& extension);
// Deletes what an earlier export of the open project left beside it: among its side files
// (ListSideFiles), only those its exports write (each node's table and hydrograph file, the
// all-node and per-type tables, the subcatchment tables, the drawing import's lists, the
// diagram's pictures), each as the user's own regular file checked just before. Another file
// under the project's name ("<name>~Budget.csv") is the user's and stays. Returns those left
// alone as not the user's own, each followed by what it is.
std::vector<std::string> DeleteExportedSideFiles(const TProject& project);
