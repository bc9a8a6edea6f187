// The report window of a whole project: the node listing (every calculable node's inflow and
// outflow results with the runoff totals) and listings built from the project's data: rainfall
// events, sub-areas by description, soil group and ground cover, land uses and pollutant loads,
// pipes and notes. The print job creates it unshown and sets its node choice, totals, event
// selection and node-type filter before printing its tables.
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "reports/BaseReport.h"
#include "reports/ProjectReportPrinting.h"

class QRadioButton;
class QCheckBox;
class TListingBuilder;
class TSubcat;
struct THydroArea;

class TProjReportForm : public TBaseReportForm, public TProjectReportPrinting {
  Q_OBJECT

public:
  static constexpr int HelpContext = 5550;

  TProjReportForm(TProject* project, TNode* node);
  ~TProjReportForm() override;

  void FormCreate();
  TNodeType ReportKind() const override { return ntOverview; }
  void UpdateReport() override;
  void DrawSummary(const TReportDestination& destination) override;
  void PrintPageClick() override;
  void ExportPageClick() override;
  void CopyClipboardClick() override;
  void FormShow();
  // Rebuilds the listings once the window has been shown.
  void ConfigClick();
  // Refills the node list and every listing whose tab is enabled.
  void Rebuild();

  bool ShowTotals() const;
  void SetShowTotals(bool on);
  bool AllNodesChosen() const;
  void SetAllNodes(bool on);

  // The print job's chapters: the chosen listings, and the node listing.
  void PrintListings(const TProjectListingRequest& request) override;
  void PrintNodeListing(const TProjectListingRequest& request) override;

  // Chosen: all nodes, or the node is selected.
  bool IsChosen(const TNode& node) const;
  // " (all nodes)" or " (selected nodes)".
  std::string ChoiceSuffix() const;

  // ---- Components ----
  QWidget* TabRainfallTable;
  QWidget* TabAreaTable;
  QWidget* TabSoilTable;
  QWidget* TabCoverTable;
  QWidget* TabLandTable;
  QWidget* TabPolTable;
  QWidget* TabSubLoadTable;
  QWidget* TabProjLoadTable;
  QWidget* TabPipeTable;
  QWidget* TabNotesTable;
  QRadioButton* btnAllNodes;
  QRadioButton* btnSelectedNodes;
  QCheckBox* btnShowTotals;

  // ---- The listings, in tab order ----
  TTableData* RainfallTable = nullptr;
  TTableData* AreaTable = nullptr;
  TTableData* SoilTable = nullptr;
  TTableData* GroundTable = nullptr;
  TTableData* LandTable = nullptr;
  TTableData* PolTable = nullptr;
  TTableData* SubLoadTable = nullptr;
  TTableData* ProjLoadTable = nullptr;
  TTableData* PipeTable = nullptr;
  TTableData* NotesTable = nullptr;

  // ---- State ----
  // Event names the rainfall listing is limited to; empty: every event.
  std::vector<std::string> EventSelection;
  // ntAny lists every node type, else only nodes of that type.
  TNodeType NodeTypeFilter = ntAny;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // A node of the list with its number, so that a node the project has meanwhile freed is
  // recognised without touching it.
  struct TListedNode {
    TNode* Node;
    std::string Number;
  };
  QWidget* AddListingTab(const QString& caption, int tag, int help, TTableData*& table,
                         uint8_t flags);
  bool TabEnabled(QWidget* tab) const;
  // Takes the job's node choice, totals, events and node type, and rebuilds for them.
  void TakeListingScope(const TProjectListingRequest& request);
  void EnableTab(QWidget* tab, bool enabled);
  // The node still belongs to the project: its number finds this very node.
  bool StillListed(const TListedNode& listed) const;
  std::vector<TSubcat*> ChosenSubcats() const;
  void WriteNodeListing(TOutSum& out);
  // A listed subcatchment's area and runoff volume added to the listing's totals.
  static void AddRunoffTotals(TNode& node, THydroArea& total, double& volume);

  // Listings (ProjReportListings.cpp, ProjReportLoading.cpp)
  void RebuildRainfallTable();
  void RebuildAreaTable();
  void RebuildSoilTable();
  void RebuildGroundTable();
  void RebuildLandTables();
  void RebuildPipeTable();
  void RebuildNotesTable();

  // While the listings are rebuilt (FListingStage of ListingStages, then done of count in it):
  // the message window's bar shows how far, and the interface gets its turn, a few times a second.
  void ShowListingProgress(std::size_t done, std::size_t count);

  std::vector<TListedNode> FNodes;
  int FListingStage = 0;
  std::vector<QWidget*> FListingTabs;
  bool FFormShown = false;
};
