// The link's report window: the node report with the link's description among the chart notes
// and a summary page stating the rule by which the link passes its inflow on, the manual or
// imported source hydrograph, the tide and the manual elevation table of the current event.
#pragma once

#include <string>

#include "reports/NodeReport.h"

class TLink;
class TOutSum;

class TLinkReportForm : public TNodeReportForm {
  Q_OBJECT

public:
  TLinkReportForm(TProject* project, TNode* node);
  ~TLinkReportForm() override;

  void UpdateReport() override;
  void DrawSummary(const TReportDestination& destination) override;

  TLink& Link() const;
  // "Primary outflow = Inflow" and each option that changes what it passes, in order.
  std::string RuleText() const;

private:
  void WriteSource(TOutSum& out);
  void WriteTide(TOutSum& out);
  void WriteElevationTable(TOutSum& out);
  // "<count> Point manual <kind>,  To= ..., dt= ...<extra>,  <label> =" and the values in
  // columns; with step 0 the one value after constantText.
  void WriteTable(TOutSum& out, const THydro& table, const std::string& kind,
                  const std::string& extra, const TUnit& unit, const std::string& constantText);
};
