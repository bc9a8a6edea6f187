// The prefab chamber viewer: elements made per ticked model and size in a pond of the viewer's
// own, their outline or area curves, the table and the equal-scale axes of the outline.
#include "reports/ChamberReport.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/HelpCommands.h"
#include "forms/TreeCheck.h"

namespace {

// What each series keeps: its element (shared by the outside and inside curves of one item), its
// table column, and which of the two curves it is.
class TChamberPointer : public TCurveTag {
public:
  TChamberPointer(std::shared_ptr<TChamberPrefab> element, TColData* column, bool inside)
      : Element(std::move(element)), Column(column), Inside(inside) {}
  std::shared_ptr<TChamberPrefab> Element;
  TColData* Column;
  bool Inside;
};

double CurveHeight(const TChamberPrefab& element, bool inside) {
  const TPrefabDefinition& def = element.Def;
  if (inside) return def.Height.Inside;
  return def.OverallHeight > 0 ? def.OverallHeight : def.Height.Outside;
}

double OverallWidth(const TChamberPrefab& element) {
  const TPrefabDefinition& def = element.Def;
  if (def.OverallWidth > 0) return def.OverallWidth;
  return def.Stages.empty() ? 0 : def.Stages.back().MaxWidth.Outside;
}

// The plotting area the chart gets at its present size. The last drawing on screen may have been
// at another size (a resize not yet painted) or on paper, so the chart is laid out afresh by a
// drawing off screen at the widget's size and resolution.
TRect PlotAreaNow(TChart& chart) {
  QImage scratch(std::max(1, chart.width()), std::max(1, chart.height()), QImage::Format_ARGB32_Premultiplied);
  constexpr double MetresPerInch = 0.0254;
  scratch.setDotsPerMeterX(static_cast<int>(std::lround(chart.logicalDpiX() / MetresPerInch)));
  scratch.setDotsPerMeterY(static_cast<int>(std::lround(chart.logicalDpiY() / MetresPerInch)));
  QPainter painter(&scratch);
  {
    TQtCanvas canvas(painter);
    chart.Draw(canvas, {0, 0, scratch.width(), scratch.height()});
  }
  return chart.ChartArea;
}

// Widens one axis so that both show as many units per pixel: the horizontal one about 0, the
// vertical one upwards from its minimum. Nothing when either range or length is empty.
void EqualUnitsPerPixel(TChartAxis& bottom, TChartAxis& left, int across, int down) {
  if (across <= 0 || down <= 0) return;
  const double perPixelAcross = (bottom.Maximum - bottom.Minimum) / across;
  const double perPixelDown = (left.Maximum - left.Minimum) / down;
  if (!(perPixelAcross > 0) || !(perPixelDown > 0)) return;
  if (perPixelDown > perPixelAcross) {
    const double half = perPixelDown * across / 2;
    bottom.SetMinMax(-half, half);
  } else {
    left.SetMinMax(left.Minimum, perPixelAcross * down);
  }
}

}  // namespace

std::vector<TChamberCurvePoint> ChamberCurvePoints(TChamberPrefab& element, bool inside, bool areaMode,
                                                   double heightFactor, double widthFactor, double areaFactor) {
  std::vector<TChamberCurvePoint> points;
  const int rows = element.StageCount();
  const double height = CurveHeight(element, inside);
  const int spans = std::max<int32_t>(1, element.Def.Spans);
  const double width = OverallWidth(element);
  const double centres = (1 - 1.0 / spans) * width;  // from the left span's centre to the right one's
  for (int i = 0; i < rows; ++i) {
    const TPrefabStage& stage = element.GetStage(i);
    if (stage.Depth > height) continue;
    const double y = stage.Depth * heightFactor;
    if (areaMode) {
      const TInOutPair area = stage.Section * element.Def.StoreMult;
      points.push_back({(inside ? area.Inside : area.Outside) * areaFactor, y});
    } else {
      const double w = inside ? stage.Width.Inside : stage.Width.Outside;
      points.push_back({(w / spans + centres) * widthFactor / 2, y});  // the right-most span's right edge
    }
  }
  if (areaMode || points.empty()) return points;
  // The left edge of the same span, top down, closes its outline; then one copy a further span.
  const size_t half = points.size();
  for (size_t i = half; i-- > 0;) points.push_back({centres * widthFactor - points[i].X, points[i].Y});
  const size_t outline = points.size();
  for (int k = 1; k < spans; ++k)
    for (size_t i = 0; i < outline; ++i)
      points.push_back({points[i].X - k * width / spans * widthFactor, points[i].Y});
  // Of each run of points on one vertical only its ends are kept.
  for (size_t i = points.size() - 1; i-- > 1;)
    if (points[i - 1].X == points[i].X && points[i].X == points[i + 1].X) points.erase(points.begin() + i);
  return points;
}

TChamberReportForm::TChamberReportForm(TProject* project, const std::string& curveName,
                                       const std::string& fileName, QWidget* parent)
    : TCurveReportForm(project, curveName, fileName, parent) {
  setWindowTitle("Prefab Chamber Report");
  HelpContext = FormHelpContext;
  FormName = "TChamberReportForm";
  ShowDepth->setText("&Width");
  ShowInten->setText("&Area");
  TimeInc->Caption->setText("&Height Increment");
  SetIncrementUnit("*ChambDim");
  MenuWebHelp->setVisible(true);
  InstructionsFile = GetChambersFolder() + "Chambers.txt";
  Separator = "~ ";
  CurveTable->RowTitle = "Height";
  FWasModified = Project->Modified;
  FPond = std::make_unique<TPond>(Project);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControlChange(); }); });
  CurveChart->OnDoubleClick = [this] { RunHandler([this] { CurveChartClick(); }); };
  ScanFiles();
}

TChamberReportForm::~TChamberReportForm() {
  FreeAllSeries();  // the elements go before their pond
  FPond.reset();
  if (!FWasModified) Project->ClearModified();
}

void TChamberReportForm::ScanFiles() {
  AddFile(GetChambersFolder() + "*.pxc", Settings().AllChambers ? 0 : DataFileSkipHidden);
  AddFile(Project->Path + "*.pxc", 0);
}

void TChamberReportForm::ModeChanged() {
  const TUnit& height = *IncUnit;
  if (AreaMode()) {
    CurveChart->Title = {"Cross-Sectional Area vs. Height"};
    CurveChart->BottomAxis.Title = "Area " + Project->GetUnit("ChambArea").HeadingSuffix();
  } else {
    CurveChart->Title = {"Chamber Width vs. Height"};
    CurveChart->BottomAxis.Title = "Effective Width " + Project->GetUnit("ChambDim").HeadingSuffix();
  }
  CurveChart->LeftAxis.Title = "Height " + height.HeadingSuffix();
  TCurveReportForm::ModeChanged();
}

void TChamberReportForm::RecalcAll() {
  TreeItemSelected(TreeFrame->Tree->currentItem());
  TCurveReportForm::RecalcAll();
}

std::shared_ptr<TChamberPrefab> TChamberReportForm::MakeElement(const std::string& item) {
  std::string model, size;
  SplitEntry(item, model, size);
  auto element = std::make_shared<TChamberPrefab>(FPond.get());
  element->Model = model;
  element->SetSize(size);
  try {
    element->Validate();
  } catch (...) {
    KeepProjectUnmodified();
    throw;
  }
  KeepProjectUnmodified();
  return element;
}

void TChamberReportForm::KeepProjectUnmodified() {
  // A model found under its new name tells its pond so; the viewer's pond saves nothing.
  if (!FWasModified) Project->ClearModified();
}

void TChamberReportForm::ShowElementComment(TChamberPrefab& element) {
  element.Length = element.Def.Length.Outside;  // one chamber
  const TInOutText sizes = element.SystemDescription();
  ShowComment(element.CatalogText() + element.SizeText() + "\r" + sizes[0] + "\r" + sizes[1], -1);
}

void TChamberReportForm::TreeItemSelected(QTreeWidgetItem* node) {
  if (!node || !TreeFrame->IsChecked(node)) return;
  try {
    auto element = MakeElement(ItemName(node));
    ShowElementComment(*element);
  } catch (const std::exception& error) {
    const auto* known = dynamic_cast<const Exception*>(&error);
    ShowComment(error.what(), known ? known->HelpContext : 0);
  }
}

void TChamberReportForm::AddCurves(const std::string& item, const std::shared_ptr<TChamberPrefab>& element) {
  const TColor colour = TakeSeriesColour();
  TColData* outsideColumn = &AddTableColumn(item);
  TChartSeries& outside = AddCurve(item, colour, std::make_unique<TChamberPointer>(element, outsideColumn, false));
  outside.PenWidth = Settings().LineWidth2D;
  outside.KeepAddedOrder = true;
  UpdateSeries(outside);
  if (element->HasOutsideStorage()) {
    TColData* insideColumn = &AddTableColumn("Inside");
    TChartSeries& inside = AddCurve(item, colour, std::make_unique<TChamberPointer>(element, insideColumn, true));
    inside.PenStyle = psDot;
    inside.PenWidth = 1;
    inside.ShowInLegend = false;
    inside.KeepAddedOrder = true;
    UpdateSeries(inside);
  }
  ScaleAxes();
}

void TChamberReportForm::RemoveCurves(const std::string& item) {
  for (int index = FindSeries(item); index >= 0; index = FindSeries(item)) {
    TChartSeries& series = *CurveChart->Series[index];
    const auto* pointer = static_cast<const TChamberPointer*>(Tag(series));
    if (pointer && !pointer->Inside) ReleaseSeriesColour(series.SeriesColor);
    if (pointer) RemoveTableColumn(pointer->Column);
    RemoveSeries(index);
  }
}

void TChamberReportForm::RedrawCurves() {
  for (QTreeWidgetItemIterator it(TreeFrame->Tree); *it != nullptr; ++it) {
    QTreeWidgetItem* node = *it;
    const int state = TTreeCheckFrame::State(node);
    if (state != csChecked && state != csUnchecked) continue;
    const std::string item = ItemName(node);
    if (item.empty()) continue;
    if (state == csUnchecked) {
      RemoveCurves(item);
      continue;
    }
    if (FindSeries(item) >= 0) continue;
    std::shared_ptr<TChamberPrefab> element;
    try {
      element = MakeElement(item);
      std::string model, size;
      SplitEntry(item, model, size);
      if (size.empty() && element->SizeCount() > 0) {
        // A model of several sizes ticks by size: the model's node loses its own tick and gets one
        // child a size, once.
        if (node->childCount() == 0) {
          for (const std::string& name : element->Def.Sizes) {
            auto* child = new QTreeWidgetItem(node, {ModelTextToQt(Separator + name)});
            const bool initial = SameText(model, InitialFile) && name == InitialCurve;
            TTreeCheckFrame::SetState(child, initial ? csChecked : csUnchecked);
            if (initial) TreeFrame->Tree->setCurrentItem(child);
          }
        }
        node->setExpanded(true);
        TreeFrame->HideCheck(node);
        continue;
      }
      ShowElementComment(*element);
      AddCurves(item, element);
    } catch (const std::exception& error) {
      TreeFrame->SetNodeEnabled(node, false);
      const auto* known = dynamic_cast<const Exception*>(&error);
      ShowComment(error.what(), known ? known->HelpContext : 0);
      break;  // the nodes after it wait for the next redraw
    }
  }
  CurveTable->Invalidate();
  CurveChart->update();
}

void TChamberReportForm::UpdateSeries(TChartSeries& series) {
  series.Clear();
  auto* pointer = static_cast<TChamberPointer*>(Tag(series));
  if (!pointer || !pointer->Element) return;
  TChamberPrefab& element = *pointer->Element;
  const bool area = AreaMode();
  const double step = std::max(Increment(), IncUnit->Resolution());
  const double height = CurveHeight(element, pointer->Inside);
  if (pointer->Column) {
    TColData& column = *pointer->Column;
    column.SetUnit(&Project->GetUnit(area ? "ChambArea" : "ChambDim"));
    THydro& values = *column.Hydro;
    values.SetDt(step);
    const int rows = static_cast<int>(std::floor(height / step + 1e-9)) + 1;
    values.SetLength(rows);
    for (int i = 0; i < rows; ++i) {
      const TPrefabStageData stage = element.SystemStageAt(element.Invert() + i * step);
      const TInOutPair& pair = area ? stage.Section : stage.Width;
      values.SetValue(i, pointer->Inside ? pair.Inside : pair.Outside);
    }
    values.Invalidate();
  }
  const auto points = ChamberCurvePoints(element, pointer->Inside, area, IncUnit->Factor(),
                                         Project->GetUnit("ChambDim").Factor(), Project->GetUnit("ChambArea").Factor());
  for (const TChamberCurvePoint& point : points) series.AddXY(point.X, point.Y);
}

void TChamberReportForm::ScaleAxes() {
  TChart& chart = *CurveChart;
  TCurveReportForm::ScaleAxes();
  if (AreaMode()) return;
  TChartAxis& bottom = chart.BottomAxis;
  TChartAxis& left = chart.LeftAxis;
  if (bottom.Automatic || left.Automatic) return;  // nothing plotted
  // The data's own ranges; each round widens them afresh for the plotting area found.
  const double dataLeft[] = {left.Minimum, left.Maximum};
  const double dataBottom[] = {bottom.Minimum, bottom.Maximum};
  // The widths of the axis labels follow the ranges and the plotting area follows the labels: a
  // few rounds settle both, so that the outline shows at its true aspect.
  TRect area;
  for (int round = 0; round < 4; ++round) {
    const TRect now = PlotAreaNow(chart);
    if (round > 0 && now == area) break;
    area = now;
    left.SetMinMax(dataLeft[0], dataLeft[1]);
    bottom.SetMinMax(dataBottom[0], dataBottom[1]);
    EqualUnitsPerPixel(bottom, left, area.Width(), area.Height());
  }
}

void TChamberReportForm::CurveChartResize() { ScaleAxes(); }

void TChamberReportForm::CurveChartClick() {
  ScaleAxes();
  CurveChart->update();
}

bool TChamberReportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CurveChart) {
    if (event->type() == QEvent::Resize) {
      RunHandler([this] { CurveChartResize(); });
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      RunHandler([this] { CurveChartClick(); });
    }
  }
  return TCurveReportForm::eventFilter(watched, event);
}

std::string TChamberReportForm::LoadFileText(const std::string& name, TStringList& lines) {
  TPrefabSpec3 found;
  OpenChamberFile(name, "", *Project, lines, found);
  return found.Path;
}

void TChamberReportForm::DownloadButtonClick() { OpenHelpAddress(Settings().ChamberUpdatesPage); }

void TChamberReportForm::PageControlChange() { TimeInc->setEnabled(PageControl->currentWidget() == TableTab); }

void ShowChamberViewer(TProject* project, const std::string& model, const std::string& fileName, QWidget* parent) {
  TChamberReportForm form(project, model, fileName, parent);
  form.exec();
}
