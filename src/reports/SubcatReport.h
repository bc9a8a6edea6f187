// The subcatchment's report window: the cumulative rainfall and runoff depths beside the
// hydrograph table, rainfall and runoff notes on the hydrograph chart, and a summary page with
// the runoff method, the rainfall, the sub-areas with their curve numbers or runoff
// coefficients, the time-of-concentration segments and the pollutant-loading table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/NodeReport.h"
#include "runoff/SubcatAreas.h"

class TOutSum;
class TSubcat;
class TTc0;

class TSubcatReportForm : public TNodeReportForm {
  Q_OBJECT

public:
  TSubcatReportForm(TProject* project, TNode* node);
  ~TSubcatReportForm() override;

  void FormCreate();
  void UpdateReport() override;
  void DrawSummary(const TReportDestination& destination) override;

  TSubcat& Subcat() const;
  // The cumulative depths over the primary outflow's time base: "Precip.", "Excess",
  // "Perv.Excess", "Imp.Excess"; none for another name.
  THydro* Depths(const std::string& name) const;

private:
  void FillDepths();
  void AddRunoffNotes();

  // Summary page (SubcatSummary.cpp, SubcatTcTable.cpp, SubcatLandUse.cpp)
  void WriteSubAreaTable(TOutSum& out);
  void WriteTcTable(TOutSum& out);
  void WriteTcDetails(TOutSum& out, TTc0& segment, int descriptionX);
  void WriteLandUseTable(TOutSum& out);

  std::vector<std::unique_ptr<THydro>> FDepths;
  TTotalArea FTotals;
};
