// The report windows' line chart: line series on a left, right and bottom axis, drawn only on a
// TCanvas (the screen, the printer and pictures alike) in 2D or 3D, with a title, a legend and a
// background gradient; the widget adds rectangle zoom, double and right click and a hint.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "reports/GraphExport.h"

class TChart;

// The fill of the chart area (in 3D its back wall), on which the grid lines and the notes written
// on a chart stand.
inline constexpr TColor ChartWallColor = RGB(246, 246, 246);

struct TChartPoint {
  double X = 0;
  double Y = 0;
  std::string Label;  // the point's mark text
};

// A line series. Its points stay in ascending x unless the series keeps them as added.
class TChartSeries {
public:
  TChartSeries(TChart& chart, std::string name, std::string title, TColor color);

  TChart& Chart;
  std::string Name;   // the component's name ("In1")
  std::string Title;  // shown in the legend
  bool Active = true;
  // In 3D the series is a ribbon filled with SeriesColor and outlined with LineColor; in 2D a line
  // of LineColor (the report windows exchange the two when they switch views).
  TColor SeriesColor;
  TColor LineColor = clBlack;
  int PenWidth = 1;  // pixels at screen scale
  TPenStyle PenStyle = psSolid;  // of the 2D line
  bool ShowInLegend = true;
  // Points stay in the order added (an outline or a curve that folds back); all are drawn.
  bool KeepAddedOrder = false;
  int Tag = -1;      // the index of the labelled point; -1 none
  bool OnRightAxis = false;
  bool OnTopAxis = false;  // x on the top axis instead of the bottom one
  // The marks: the built-in ones are never drawn; their style serves the window's own labels.
  TFont MarksFont;
  int ArrowLength = 12;  // pixels at screen scale
  int ArrowWidth = 1;
  int FrameWidth = 1;
  TColor FrameColor = clBlack;
  TColor MarksBackColor = RGB(255, 255, 225);
  // Asked for the mark text of a point (it may change the point's label); none keeps the label.
  std::function<void(TChartSeries& series, int index, std::string& text)> OnGetMarkText;
  // Called after the series drew its points, the chart's canvas still set.
  std::function<void(TChartSeries& series)> AfterDrawValues;

  // Inserts the point after every point of lower or equal x and returns its index.
  int AddXY(double x, double y, const std::string& label = {});
  void Clear();
  void SetLabel(int index, const std::string& label) { FPoints.at(index).Label = label; }
  int Count() const { return static_cast<int>(FPoints.size()); }
  const TChartPoint& Point(int index) const { return FPoints.at(index); }
  const std::vector<TChartPoint>& Points() const { return FPoints; }
  // The mark text of a point: its label as OnGetMarkText leaves it.
  std::string MarkText(int index);
  double MinY() const;  // 0 without points
  double MaxY() const;
  double MinX() const;  // 0 without points
  double MaxX() const;
  // Active and with points to draw.
  bool Shown() const { return Active && !FPoints.empty(); }
  // Position among the chart's shown series, which is the depth order (0 in front): a series not
  // shown takes no share of the depth, so a chart's one shown series reads true on its axes.
  int DepthOrder() const;

  // The points drawn last time: those within the bottom axis range and one more on each side;
  // -1 and -2 before the first drawing or without points.
  int FirstVisible = -1;
  int LastVisible = -2;

private:
  std::vector<TChartPoint> FPoints;
};

enum class TAxisKind { Left, Right, Bottom, Top };

class TChartAxis {
public:
  explicit TChartAxis(TAxisKind kind);

  TAxisKind Kind;
  std::string Title;
  bool Visible = true;
  bool LabelsVisible = true;  // the tick values; the line, ticks and title show regardless
  // Automatic: the range spans the data of the active series on the axis and always takes in
  // Minimum..Maximum (so an automatic 0..0 range starts at zero). Otherwise Minimum..Maximum.
  bool Automatic = true;
  double Minimum = 0;
  double Maximum = 0;
  // A value whose label is as wide as the widest label will be; 0 measures the labels drawn.
  double LabelSample = 0;
  int TickLength = 4;  // pixels at screen scale
  // A logarithmic axis places values by their logarithm and ticks every power of LogBase; values
  // not above 0 lie beyond its low end.
  bool Logarithmic = false;
  double LogBase = 2;

  void SetAutomatic(double minimum, double maximum);
  void SetMinMax(double minimum, double maximum);  // a fixed range

  // The layout of the last drawing: the range shown (zoom included) and the pixels it spans.
  double RangeMinimum = 0;
  double RangeMaximum = 1;
  int StartPos = 0;  // pixel of RangeMinimum
  int EndPos = 1;    // pixel of RangeMaximum
  // The pixel of a value on the front face of the chart (outside the range: beyond the ends).
  int CalcPosValue(double value) const;
  // The value at a pixel.
  double CalcPosPoint(int pixel) const;
  // Logarithmic with a positive range: what the layout and the ticks follow.
  bool LogScaled() const;
  bool InRange(double value) const { return value >= RangeMinimum && value <= RangeMaximum; }
};

// The value whose label is as wide as the labels of an axis reaching x: 1.1 x 10^floor(log10|x|),
// 0 for x = 0 (110 for 345, 0.011 for 0.02).
double AxisLabelSample(double x);
// The text of an axis label for a value on an axis labelled every step.
std::string AxisLabelText(double value, double step);

class TChart : public QWidget, public TGraphDrawing {
  Q_OBJECT

public:
  explicit TChart(const std::string& name, QWidget* parent = nullptr);
  ~TChart() override;

  std::string Name;                // the component's name ("HydroChart"): print jobs use it
  std::vector<std::string> Title;  // lines, bold blue at the top
  bool LegendVisible = true;
  bool View3D = true;
  int Chart3DPercent = 25;
  bool GradientVisible = true;  // a light background gradient; print jobs hide it
  // Laid out at the screen size (0) or 75 % larger (-75) when printed into a rectangle.
  int PrintResolution = 0;
  TChartAxis LeftAxis{TAxisKind::Left};
  TChartAxis RightAxis{TAxisKind::Right};
  TChartAxis BottomAxis{TAxisKind::Bottom};
  // Drawn only while an active series is plotted against it, along the back wall's top edge.
  TChartAxis TopAxis{TAxisKind::Top};
  std::vector<std::unique_ptr<TChartSeries>> Series;  // depth order, front first

  // Before the series are drawn, the canvas set.
  std::function<void(TChart& chart)> OnBeforeDrawSeries;
  // After every series drew its points and called its AfterDrawValues, the canvas still set.
  std::function<void(TChart& chart)> OnAfterDrawSeries;
  // A double click (the pending mouse action already cancelled).
  std::function<void()> OnDoubleClick;

  TChartSeries& AddSeries(const std::string& name, const std::string& title, TColor color);
  TChartSeries* FindSeries(const std::string& name) const;
  TChartAxis& AxisOf(const TChartSeries& series) {
    return series.OnRightAxis ? RightAxis : LeftAxis;
  }
  TChartAxis& XAxisOf(const TChartSeries& series) {
    return series.OnTopAxis ? TopAxis : BottomAxis;
  }
  // The depth order of the series furthest back: the shown series share the depth, the one in
  // front standing on the front plane, where the axes read its values.
  int MaxDepthOrder() const;

  // Draws the chart to fill rect at screen scale.
  void Draw(TCanvas& canvas, const TRect& rect);
  // Draws the chart into rect (a page), laid out as PrintResolution says.
  void PrintInto(TCanvas& canvas, const TRect& rect);
  // The canvas of the drawing in progress (hooks draw on it); none between drawings.
  TCanvas* Canvas() const { return FCanvas; }
  // The layout of the last drawing.
  TRect ChartRect;  // the whole chart
  TRect ChartArea;  // the front face of the plotting area
  int Width3D = 0;  // depth offsets of the back wall; 0 in 2D
  int Height3D = 0;
  double Scale = 1;  // device pixels per screen pixel
  // Device pixels per screen pixel of text: on paper the printer's own ratio, so that labels keep
  // the size they have on screen however wide or narrow the layout.
  double FontScale = 1;
  int Scaled(int screenPixels) const;
  int TextScaled(int screenPixels) const;

  // Zoom: the pixel rectangle's part of the axes fills the chart; UndoZoom shows all again.
  void ZoomRect(const TRect& pixels);
  void UndoZoom();
  bool Zoomed() const { return FZoomed; }
  // Forgets a mouse action in progress (no zoom follows the double click).
  void CancelMouse();

  // TGraphDrawing: the size on screen and a drawing filling rect.
  TPoint GraphSize() const override;
  void DrawGraph(TCanvas& canvas, const TRect& rect) override;
  // An enhanced metafile of the chart on the clipboard.
  void CopyToClipboardMetafile();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  struct TZoom {
    double Min = 0;
    double Max = 0;
  };
  void DrawScaled(TCanvas& canvas, const TRect& rect, double scale, double fontScale);
  void LayOut(TCanvas& canvas);
  void ComputeRanges();
  void DrawBackground(TCanvas& canvas);
  void DrawTitle(TCanvas& canvas, int& top);
  int DrawLegend(TCanvas& canvas, int top);  // its width
  void DrawWalls(TCanvas& canvas);
  void DrawAxis(TCanvas& canvas, TChartAxis& axis);
  void DrawSeries(TCanvas& canvas, TChartSeries& series);
  void ApplyZoom(TChartAxis& axis, const TZoom& zoom);
  void SetFont(TCanvas& canvas, int screenHeight, bool bold, TColor color);
  int AxisLabelWidth(TCanvas& canvas, const TChartAxis& axis);
  // Pixels by which the last label of a horizontal axis would pass the chart's right margin.
  int LabelOverhang(TCanvas& canvas, const TChartAxis& axis);
  // The labelled step of an axis at the plotting area's present size.
  double AxisStep(const TChartAxis& axis) const;
  bool HasActiveSeries(const TChartAxis& axis) const;

  TCanvas* FCanvas = nullptr;
  bool FZoomed = false;
  TZoom FZoomBottom, FZoomLeft, FZoomRight, FZoomTop;
  bool FDragging = false;
  QPoint FDragStart;
  QPoint FDragEnd;
};
