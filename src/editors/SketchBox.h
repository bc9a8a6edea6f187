// A box that a dialog draws a small sketch into whenever it repaints, the buttons that redraw it,
// and the note under a sketch that says what its stretch mark means.
#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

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

// The note under a sketch box; it keeps its line while empty, so the sketch does not jump.
QLabel* NewStretchNote(QWidget* parent);
// Says what the mark at the sketch's lower left means, while the sketch carries it.
void ShowStretchNote(QLabel& note, bool stretched);

// The update button draws the sketch with its errors shown, and so does ticking the automatic
// update; neither changes the other, so that the sketch goes on following the fields while the
// box stays ticked. draw(showErrors) runs as an event handler.
void ConnectSketchButtons(QWidget* dialog, QPushButton* update, QCheckBox* automatic,
                          std::function<void(bool showErrors)> draw);
