// The project report's listings of rainfall events, sub-areas (by description, soil group and
// ground cover), pipes and notes.
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <bit>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>

#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/ListingTable.h"
#include "reports/ProjReport.h"
#include "routing/DevCulvert.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/RainEvent.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

namespace {

constexpr int RainfallSpacing = 2;
constexpr int AreaSpacing = 3;
constexpr int CoverSpacing = 0;
constexpr int PipeSpacing = 2;
constexpr int NotesSpacing = 3;

// The soil groups of the listings, in column order: A to D, then anything else.
constexpr int SoilGroupCount = 5;
const char* const SoilGroupNames[SoilGroupCount] = {"HSG A", "HSG B", "HSG C", "HSG D", "Other"};

// A comma list of subcatchment numbers, each once (AddToCommaList), grown in time proportional to
// its items: the items in it are looked up in a set, not by reading the list again.
class TNumberList {
public:
  void Add(const std::string& item) {
    // An item the list would split or trim is left to the list's own rule; the fields it adds
    // are what later items are compared with.
    if (item.find(',') != std::string::npos || item != Trim(item)) {
      const std::size_t before = Text.size();
      AddToCommaList(Text, item);
      std::string field;
      for (std::size_t pos = 0; Text.size() > before && NextCommaField(item, pos, field);)
        Items.insert(Trim(field));
      return;
    }
    if (item.empty() || !Items.insert(item).second) return;
    Text += Text.empty() ? item : ", " + item;
  }
  std::string Text;

private:
  std::unordered_set<std::string> Items;
};

// Entries sorted by a text without regard to case, those of one text (in any case) in the order
// they came, each found by its exact key: a listing of thousands of sub-areas is built without
// walking its entries for each one.
template <class TEntry, class TKey>
class TSortedEntries {
public:
  // The entry of that key, made (by make) at the end of the entries of its text when none is.
  template <class TMake>
  TEntry& Find(const std::string& text, const TKey& key, TMake make) {
    TGroup& group = Groups[UpperCase(text)];
    if (const auto found = group.Places.find(key); found != group.Places.end())
      return group.Entries[found->second];
    group.Places.emplace(key, group.Entries.size());
    group.Entries.push_back(make());
    return group.Entries.back();
  }
  // Every entry in order.
  template <class TVisit>
  void ForEach(TVisit visit) const {
    for (const auto& [text, group] : Groups)
      for (const TEntry& entry : group.Entries) visit(entry);
  }

private:
  struct TGroup {
    std::vector<TEntry> Entries;
    std::map<TKey, std::size_t> Places;
  };
  std::map<std::string, TGroup> Groups;
};

int SoilGroupIndex(const TSubArea& subArea) {
  const char group = static_cast<char>(std::toupper(static_cast<unsigned char>(SubAreaSoilGroup(subArea))));
  return group >= 'A' && group <= 'D' ? group - 'A' : SoilGroupCount - 1;
}

// One row of the pipe listing.
struct TPipeRow {
  const TNode* Node;
  double InletInvert;
  double OutletInvert;
  double Length;
  double Slope;
  double N;
  TPipeShape Shape;
};

void CollectPipes(TNode& node, std::vector<TPipeRow>& rows) {
  if (node.Type == ntSubcat) {
    auto& subcat = static_cast<TSubcat&>(node);
    for (int i = 0; i < subcat.TcCount(); ++i)
      if (auto* pipe = dynamic_cast<TTcPipe*>(&subcat.GetTc(i)))
        rows.push_back({&node, 0, 0, pipe->Length, pipe->Slope, pipe->Mannings.N, pipe->Shape});
  } else if (node.Type == ntReach) {
    auto& reach = static_cast<TReach&>(node);
    if (!reach.IsPipe()) return;
    const TReachPipe pipe = reach.PipeGeometry();
    rows.push_back({&node, pipe.InletInvert, pipe.OutletInvert, pipe.Length, reach.Slope(),
                    pipe.Mannings.N, pipe.Shape});
  } else if (node.Type == ntPond) {
    auto& pond = static_cast<TPond&>(node);
    for (int i = 0; i < pond.DeviceCount(); ++i)
      if (auto* culvert = dynamic_cast<TDevCulvert*>(pond.GetDevice(i))) {
        const TPipe& barrel = culvert->Barrel;
        rows.push_back({&node, barrel.Invert, barrel.OutletInvert, barrel.Length, barrel.Slope(),
                        barrel.Mannings.N, barrel.Shape});
      }
  }
}

}  // namespace

// ---- Rainfall events ----

void TProjReportForm::RebuildRainfallTable() {
  TProject& project = *MyProject;
  const int events = project.RainEvents.Count();
  const bool selected = !EventSelection.empty() && static_cast<int>(EventSelection.size()) < events;
  TListingBuilder listing(*RainfallTable, "RainfallEventsListing",
                          std::string("Rainfall Events Listing") + (selected ? " (selected events)" : ""),
                          RainfallSpacing, false);
  const int number = listing.AddNumber("Event#", Unit("PageNum"));
  const int name = listing.AddText("Event", "Name");
  const int storm = listing.AddText("Storm Type", "");
  const int curve = listing.AddText("Curve", "");
  const int mode = listing.AddText("Mode", "");
  const int duration = listing.AddNumber("Duration", Unit("StormDurat"));
  const int backToBack = listing.AddText("B/B", "");
  const int depth = listing.AddNumber("Depth", Unit("RainDepth"));
  const int amc = listing.AddText("AMC", "");
  const int p2 = listing.AddNumber("P2", Unit("RainDepth"), true, project.RainEvents.CountWithP2() > 0);
  const int status = listing.AddText("Status", "", false, 0, false);
  int row = 0;
  for (int i = 0; i < events; ++i) {
    TRainEvent& event = *project.RainEvents.GetEvent(i);
    if (!EventSelection.empty() &&
        std::find(EventSelection.begin(), EventSelection.end(), event.Name) == EventSelection.end())
      continue;
    TFinalDuration final;
    event.CheckDuration(true, final);
    listing.SetText(name, row, event.Name);
    listing.SetText(storm, row, event.StormType);
    listing.SetText(curve, row, event.StormCurve);
    listing.SetText(mode, row, DurationModeToStr(event.DurationMode));
    listing.SetValue(duration, row, final.Duration);
    listing.SetText(backToBack, row, IntToStr(event.BackToBack));
    listing.SetValue(depth, row, event.StormDepth);
    listing.SetText(amc, row, IntToStr(event.AMC));
    listing.SetValue(p2, row, event.P2Depth);
    listing.SetText(status, row, final.Status);
    ++row;
  }
  listing.Number(number, row);
}

// ---- Sub-areas by description ----

void TProjReportForm::RebuildAreaTable() {
  struct TEntry {
    double Area;
    double Value;
    std::string Description;
    TNumberList Numbers;
  };
  const bool rational = MyProject->RunoffMethod == TRunoffMethod::Rational;
  // An entry takes the sub-areas of its very description and value (the value's bits, a zero of
  // either sign as one: a value the reader lets in is a number).
  TSortedEntries<TEntry, std::pair<std::string, uint64_t>> entries;
  double totalArea = 0;
  const std::vector<TSubcat*> subcats = ChosenSubcats();
  for (std::size_t k = 0; k < subcats.size(); ++k) {
    TSubcat* subcat = subcats[k];
    ShowListingProgress(k, subcats.size());
    for (int i = 0; i < subcat->SubAreaCount(); ++i) {
      const TSubArea& subArea = subcat->GetSubArea(i);
      if (!(subArea.Area > 0)) continue;
      const double value = rational ? subArea.C : subArea.CN;
      totalArea += subArea.Area;
      const std::pair<std::string, uint64_t> key{subArea.Desc,
                                                 value == 0 ? 0 : std::bit_cast<uint64_t>(value)};
      TEntry& entry = entries.Find(subArea.Desc, key, [&] {
        return TEntry{0, value, subArea.Desc, {}};
      });
      entry.Area += subArea.Area;
      entry.Numbers.Add(subcat->Number);
    }
  }

  const bool totals = ShowTotals();
  TListingBuilder listing(*AreaTable, "AreaListing", "Area Listing" + ChoiceSuffix(), AreaSpacing,
                          totals);
  const int area = listing.AddNumber("Area", MyProject->AreaUnit());
  const int c = listing.AddNumber("C", Unit("RatC"), true, rational);
  const int cn = listing.AddNumber("CN", Unit("CN"), true, !rational);
  const int description = listing.AddText("Description", "(subcatchment-numbers)", true);
  const int valueColumn = rational ? c : cn;
  double weighted = 0;
  int row = 0;
  entries.ForEach([&](const TEntry& entry) {
    listing.SetValue(area, row, entry.Area);
    listing.SetValue(valueColumn, row, entry.Value);
    listing.SetText(description, row, entry.Description + "  (" + entry.Numbers.Text + ")");
    weighted += entry.Value * entry.Area;
    ++row;
  });
  if (!totals) return;
  listing.SetValue(area, row, totalArea);
  listing.SetValue(valueColumn, row, totalArea > 0 ? weighted / totalArea : 0);
  listing.SetText(description, row, "TOTAL AREA");
}

// ---- Sub-areas by soil group ----

void TProjReportForm::RebuildSoilTable() {
  std::array<double, SoilGroupCount> areas{};
  std::array<TNumberList, SoilGroupCount> numbers;
  double totalArea = 0;
  const std::vector<TSubcat*> subcats = ChosenSubcats();
  for (std::size_t k = 0; k < subcats.size(); ++k) {
    TSubcat* subcat = subcats[k];
    ShowListingProgress(k, subcats.size());
    for (int i = 0; i < subcat->SubAreaCount(); ++i) {
      const TSubArea& subArea = subcat->GetSubArea(i);
      if (!(subArea.Area > 0)) continue;
      const int group = SoilGroupIndex(subArea);
      areas[group] += subArea.Area;
      numbers[group].Add(subcat->Number);
      totalArea += subArea.Area;
    }
  }
  const bool totals = ShowTotals();
  TListingBuilder listing(*SoilTable, "SoilListing", "Soil Listing" + ChoiceSuffix(), AreaSpacing,
                          totals);
  const int area = listing.AddNumber("Area", MyProject->AreaUnit());
  const int soil = listing.AddText("Soil", "Group");
  const int numbersColumn = listing.AddText("Subcatchment", "Numbers", true);
  for (int group = 0; group < SoilGroupCount; ++group) {
    listing.SetValue(area, group, areas[group]);
    listing.SetText(soil, group, SoilGroupNames[group]);
    listing.SetText(numbersColumn, group, numbers[group].Text);
  }
  if (!totals) return;
  listing.SetValue(area, SoilGroupCount, totalArea);
  listing.SetText(numbersColumn, SoilGroupCount, "TOTAL AREA");
}

// ---- Sub-areas by ground cover ----

void TProjReportForm::RebuildGroundTable() {
  struct TEntry {
    std::string Cover;
    std::string TableIndex;
    std::array<double, SoilGroupCount> Areas{};
    double Total = 0;
    TNumberList Numbers;
  };
  // An entry a cover name, in the order of the names.
  TSortedEntries<TEntry, std::string> entries;
  const std::vector<TSubcat*> subcats = ChosenSubcats();
  for (std::size_t k = 0; k < subcats.size(); ++k) {
    TSubcat* subcat = subcats[k];
    ShowListingProgress(k, subcats.size());
    for (int i = 0; i < subcat->SubAreaCount(); ++i) {
      const TSubArea& subArea = subcat->GetSubArea(i);
      if (!(subArea.Area > 0)) continue;
      const std::string cover = SubAreaCoverName(subArea);
      TEntry& entry = entries.Find(cover, cover, [&] {
        TEntry made;
        made.Cover = cover;
        return made;
      });
      // The table index names the cover's row; its last character is the soil group.
      if (!subArea.CNindex.empty())
        entry.TableIndex = subArea.CNindex.size() > 1
                               ? subArea.CNindex.substr(0, subArea.CNindex.size() - 1)
                               : subArea.CNindex;
      entry.Areas[SoilGroupIndex(subArea)] += subArea.Area;
      entry.Total += subArea.Area;
      entry.Numbers.Add(subcat->Number);
    }
  }
  const bool totals = ShowTotals();
  TListingBuilder listing(*GroundTable, "GroundCovers", "Ground Covers" + ChoiceSuffix(),
                          CoverSpacing, totals);
  const TUnit& areaUnit = MyProject->AreaUnit();
  int groupColumns[SoilGroupCount];
  const char* const titles[SoilGroupCount] = {"HSG-A", "HSG-B", "HSG-C", "HSG-D", "Other"};
  for (int group = 0; group < SoilGroupCount; ++group)
    groupColumns[group] = listing.AddNumber(titles[group], areaUnit);
  const int total = listing.AddNumber("Total", areaUnit);
  const int cover = listing.AddText("Ground", "Cover", true, 2);
  const int tableIndex = listing.AddText("Table", "Index", false, 1, false);
  const int numbers = listing.AddText("Subcatchment", "Numbers", false, 1);
  std::array<double, SoilGroupCount> sums{};
  double sum = 0;
  int row = 0;
  entries.ForEach([&](const TEntry& entry) {
    for (int group = 0; group < SoilGroupCount; ++group) {
      listing.SetValue(groupColumns[group], row, entry.Areas[group]);
      sums[group] += entry.Areas[group];
    }
    listing.SetValue(total, row, entry.Total);
    sum += entry.Total;
    listing.SetText(cover, row, entry.Cover);
    listing.SetText(tableIndex, row, entry.TableIndex);
    listing.SetText(numbers, row, entry.Numbers.Text);
    ++row;
  });
  if (!totals) return;
  for (int group = 0; group < SoilGroupCount; ++group)
    listing.SetValue(groupColumns[group], row, sums[group]);
  listing.SetValue(total, row, sum);
  listing.SetText(cover, row, "TOTAL AREA");
}

// ---- Pipes ----

void TProjReportForm::RebuildPipeTable() {
  std::vector<TPipeRow> rows;
  for (const TListedNode& listed : FNodes)
    if (StillListed(listed) && IsChosen(*listed.Node)) CollectPipes(*listed.Node, rows);
  {
    TListingBuilder listing(*PipeTable, "PipeListing", "Pipe Listing" + ChoiceSuffix(),
                            PipeSpacing, false);
    const TUnit& elevation = Unit("Elev");
    const TUnit& diameter = Unit("Diam");
    const int line = listing.AddNumber("Line#", Unit("PageNum"));
    const int number = listing.AddText("Node", "Number");
    const int inlet = listing.AddNumber("In-Invert", elevation);
    const int outlet = listing.AddNumber("Out-Invert", elevation);
    const int length = listing.AddNumber("Length", Unit("ReachLen"));
    const int slope = listing.AddNumber("Slope", Unit("SlopeA"));
    const int n = listing.AddNumber("n", Unit("n"));
    const int width = listing.AddNumber("Width", diameter);
    const int height = listing.AddNumber("Diam/Height", diameter);
    const int fill = listing.AddNumber("Inside-Fill", diameter);
    const int name = listing.AddText("Node", "Name");
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
      const TPipeRow& pipe = rows[row];
      listing.SetText(number, row, pipe.Node->Number);
      listing.SetValue(inlet, row, pipe.InletInvert);
      listing.SetValue(outlet, row, pipe.OutletInvert);
      listing.SetValue(length, row, pipe.Length);
      listing.SetValue(slope, row, pipe.Slope);
      listing.SetValue(n, row, pipe.N);
      const bool round = pipe.Shape.Diam > 0;
      listing.SetValue(width, row, round ? 0 : pipe.Shape.Width);
      listing.SetValue(height, row, pipe.Shape.Diam + (round ? 0 : pipe.Shape.Height));
      listing.SetValue(fill, row, pipe.Shape.Fill);
      listing.SetText(name, row, pipe.Node->Name);
    }
    listing.Number(line, static_cast<int>(rows.size()));
  }
  EnableTab(TabPipeTable, !rows.empty());
}

// ---- Notes ----

void TProjReportForm::RebuildNotesTable() {
  int row = 0;
  {
    TListingBuilder listing(*NotesTable, "NotesListing", "Notes Listing" + ChoiceSuffix(),
                            NotesSpacing, false);
    const int line = listing.AddNumber("Line#", Unit("PageNum"));
    const int number = listing.AddText("Node", "Number");
    const int notes = listing.AddText("Notes", "");
    const auto addSource = [&](const std::string& source, const TStringList& lines) {
      bool first = true;
      for (const std::string& text : lines) {
        if (text.empty()) continue;
        if (first) listing.SetText(number, row, source);
        first = false;
        listing.SetText(notes, row, text);
        ++row;
      }
    };
    if (AllNodesChosen()) addSource("Project", MyProject->Notes);
    for (const TListedNode& listed : FNodes)
      if (StillListed(listed) && IsChosen(*listed.Node))
        addSource(listed.Node->Number, listed.Node->Notes);
    listing.Number(line, row);
  }
  EnableTab(TabNotesTable, row > 0);
}
