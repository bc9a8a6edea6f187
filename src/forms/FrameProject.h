// How an input frame finds the project whose units it shows: the nearest window around it that
// holds one (every dialog with unit-bound inputs does).
#pragma once

class QWidget;
class TProject;

// A window or panel that lends its project to the input frames inside it.
class TFrameProjectHolder {
public:
  virtual ~TFrameProjectHolder() = default;
  virtual TProject* FrameProject() const = 0;  // may be none
};

// The project of the nearest holder among the widget's ancestors (the widget itself excluded);
// none when there is no holder or the nearest one has no project.
TProject* GetFrameProject(const QWidget* frame);
