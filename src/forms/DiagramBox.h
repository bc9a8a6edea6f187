// A paint box for a routing diagram: the main window's diagram and its node palette. It paints
// white and hands a canvas over its painter to its owner's paint handler; its owner takes its
// pointer events (the main window's event filter).
#pragma once

#include <QWidget>

#include <functional>

#include "project/DiagDisp.h"

class TCanvas;

class TDiagramBox : public QWidget, public TPaintBox {
public:
  explicit TDiagramBox(QWidget* parent = nullptr);

  // The model's changes repaint the box, and tell the owner something changed.
  void Invalidate() override {
    update();
    if (OnInvalidate) OnInvalidate();
  }
  TRect ClientRect() const override { return {0, 0, width(), height()}; }

  std::function<void(TCanvas&)> OnPaint;
  std::function<void()> OnResize;
  std::function<void()> OnInvalidate;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};
