// The report windows' page box: a white widget that hands the canvas of each paint to its owner
// and reports left clicks with their position; sized by the page drawn on it.
#pragma once

#include <QWidget>

#include <functional>

#include "reports/OutSum.h"

class TReportBox : public QWidget, public TReportPaintBox {
  Q_OBJECT

public:
  explicit TReportBox(QWidget* parent = nullptr);

  void Invalidate() override { update(); }
  TRect ClientRect() const override { return {0, 0, width(), height()}; }
  void SetBoxSize(int width, int height) override;
  // Until a page sizes it, the box shows with some size, so that its first paint can happen.
  QSize sizeHint() const override { return size().isEmpty() ? QSize(100, 100) : size(); }

  std::function<void(TCanvas& canvas)> OnPaint;
  std::function<void(int x, int y)> OnClick;  // a left click, in the box's pixels
  std::function<void()> OnDoubleClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
