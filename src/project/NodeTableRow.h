#pragma once

#include <string>

class TNode;

// One row (or the headings) of a node table as it is exported: the node's own columns, then the
// figure its volumes close on beside its start and end storage (what it detained beyond its
// section), last, so that every column a table had before keeps its place for whoever reads the
// table by position. Empty when the node cannot be calculated.
std::string NodeTableRow(TNode& node, bool heading, bool allColumns, bool commonOnly);
