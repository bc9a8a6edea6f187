// The program's report-window factory: each node kind gets the window that reports it, and the
// project as a whole its overview.
#include "project/Node.h"
#include "project/Project.h"
#include "reports/BaseReport.h"
#include "reports/LinkReport.h"
#include "reports/NodeReport.h"
#include "reports/PondReport.h"
#include "reports/ProjReport.h"
#include "reports/ReachReport.h"
#include "reports/SubcatReport.h"

TReportWindow* CreateReportWindow(TProject* project, TNode* node) {
  if (project && !node) return CreateReportForm<TProjReportForm>(project, nullptr);
  if (!project || !node || !node->IsCalcNode()) return nullptr;
  if (node->Type == ntPond) return CreateReportForm<TPondReportForm>(project, node);
  if (node->Type == ntReach) return CreateReportForm<TReachReportForm>(project, node);
  if (node->Type == ntSubcat) return CreateReportForm<TSubcatReportForm>(project, node);
  if (node->Type == ntLink) return CreateReportForm<TLinkReportForm>(project, node);
  return CreateReportForm<TNodeReportForm>(project, node);
}
