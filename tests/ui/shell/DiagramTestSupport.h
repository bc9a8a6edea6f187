// What the diagram pointer and command tests share: the main window at the screen's corner with
// a project whose view shows 4 pixels per diagram unit, so that a world point and its pixel are
// plain to read, and ways to press, move and release the mouse on the window's widgets.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <map>
#include <string>

#include "MainTestSupport.h"
#include "project/DiagDisp.h"
#include "project/EditorServices.h"
#include "forms/DiagramBox.h"

// Counts the node editors asked for instead of showing them.
class TRecordingEditors : public TEditorServices {
public:
  bool EditNode(TNode& node) override {
    Edited.push_back(node.Number);
    return false;
  }
  std::vector<std::string> Edited;
};

class DiagramTest : public MainFormTest {
public:
  static constexpr double Scale = 4;  // pixels per diagram unit
  static constexpr int Width = 600;   // of the diagram, pixels: 150 units
  static constexpr int Height = 400;  // 100 units

  // The window with the fixture open as the current project, its view showing (0, 0) to
  // (150, 100) with the world's origin at the paint box's bottom-left corner.
  TProject* OpenDiagram(const std::string& fixture = "Mouse.pxp", const std::string& name = {}) {
    TMainForm& window = Form();
    window.move(0, 0);
    window.pbDiagram->setFixedSize(Width, Height);
    QApplication::processEvents();
    TProject* project = window.OpenProject(Copy(fixture, name), true);
    EXPECT_TRUE(project) << (Messages.Requests.empty() ? std::string() : Messages.Requests.back().Text);
    if (!project) return nullptr;
    ShowWorld(project);
    return project;
  }

  // The current view back to 4 pixels per unit over (0, 0) to (150, 100), drawn once so that the
  // arrow heads have their places.
  void ShowWorld(TProject* project) {
    TDiagDisp& view = *project->Display;
    view.Scale = Scale;
    view.Centre = {Width / Scale / 2, Height / Scale / 2};
    form->panDiagramResize();
    form->pbDiagram->repaint();
  }

  static QPoint Pixel(double x, double y) {
    return {static_cast<int>(std::lround(x * Scale)), static_cast<int>(std::lround(Height - y * Scale))};
  }
  static QPoint Pixel(const TDPoint& point) { return Pixel(point.X, point.Y); }

  QWidget* Diagram() { return form->pbDiagram; }

  void Press(double x, double y, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Diagram(), button, keys, Pixel(x, y));
  }
  // A move with the pressed buttons, delivered to the widget as Qt delivers a move that widget
  // grabbed, or one a test sends there.
  void MoveTo(double x, double y) { QTest::mouseMove(Diagram(), Pixel(x, y)); }
  // The release, then what the event loop does once the user's input has been handled (the
  // commands' enabling follows).
  void Release(double x, double y, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(Diagram(), button, keys, Pixel(x, y));
    QApplication::processEvents();
  }
  void Click(double x, double y, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Diagram(), button, keys, Pixel(x, y));
    QApplication::processEvents();
  }
  // A pointer move with no button held.
  void Hover(QWidget* widget, const QPoint& pixel) {
    QMouseEvent move(QEvent::MouseMove, pixel, widget->mapToGlobal(pixel), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
  void Hover(double x, double y) { Hover(Diagram(), Pixel(x, y)); }

  TNode* Node(const std::string& number) { return form->CurrentProject()->FindNode(number); }

  std::vector<std::string> Selected(const TProject* project = nullptr) {
    if (!project) project = form->CurrentProject();
    std::vector<std::string> numbers;
    for (const TNode* node : project->Nodes)
      if (node->Selected) numbers.push_back(node->Number);
    return numbers;
  }

  // Selects exactly these nodes of the current project.
  void Select(std::initializer_list<const char*> numbers) {
    form->CurrentProject()->SelectAll(false);
    for (const char* number : numbers) Node(number)->SetSelected(true);
  }

  std::string Status() { return form->statusBar()->currentMessage().toStdString(); }
};
