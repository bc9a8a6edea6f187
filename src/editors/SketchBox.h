// A box that a dialog draws a small sketch into whenever it repaints.
#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

class TSketchBox : public QWidget {
public:
  explicit TSketchBox(QWidget* parent, int width = 180, int height = 140) : QWidget(parent) {
    setFixedSize(width, height);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
  }
  std::function<void(QPainter&)> OnPaint;

protected:
  void paintEvent(QPaintEvent*) override {
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(painter);
  }
};
