// A paint box for a routing diagram: the main window's diagram and its node palette. It paints
// white and hands a canvas over its painter to its owner's paint handler.
#pragma once

#include <QWidget>

#include <functional>

#include "project/DiagDisp.h"

class TCanvas;

class TDiagramBox : public QWidget, public TPaintBox {
public:
  explicit TDiagramBox(QWidget* parent = nullptr);

  void Invalidate() override { update(); }
  TRect ClientRect() const override { return {0, 0, width(), height()}; }

  std::function<void(TCanvas&)> OnPaint;
  std::function<void()> OnResize;
  std::function<void()> OnClick;  // a left click

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
