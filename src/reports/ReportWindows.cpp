// The program's report-window factory: each node kind gets the window that reports it.
#include "project/Node.h"
#include "project/Project.h"
#include "reports/BaseReport.h"
#include "reports/NodeReport.h"
#include "reports/PondReport.h"

TReportWindow* CreateReportWindow(TProject* project, TNode* node) {
  if (!project || !node || !node->IsCalcNode()) return nullptr;
  if (node->Type == ntPond) return CreateReportForm<TPondReportForm>(project, node);
  // Subcatchments, reaches and links share the node report until they have their own.
  return CreateReportForm<TNodeReportForm>(project, node);
}
