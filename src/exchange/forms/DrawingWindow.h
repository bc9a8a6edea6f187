// The drawing window: shows the linked drawing's layers as the drawing link opens and changes
// it, highlights and flashes entities by their identities, and fits its view to them.
#pragma once

#include <QFont>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <string>
#include <vector>

#include "exchange/DxfBridge.h"

class TProject;

class TDrawingForm : public QWidget, public TDrawingView {
  Q_OBJECT

public:
  explicit TDrawingForm(QWidget* owner);
  ~TDrawingForm() override;

  void ShowDrawing(const TOpenDrawing& drawing) override;
  void RaiseDrawing(const TOpenDrawing& drawing) override;
  void BringIntoView(const TOpenDrawing& drawing, const std::vector<std::string>& ids) override;
  void CloseDrawing(const TOpenDrawing& drawing) override;

  // What is shown: the world rectangle in view, and the drawing (null when none is open).
  QRectF ViewRect() const { return FView; }
  const TOpenDrawing* Drawing() const { return FDrawing; }
  // Fits the view to every entity shown.
  void FitAll();
  // Where each text of the drawing that reads so is drawn at the window's size, in the world.
  std::vector<QRectF> TextBoxes(const QString& text) const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  struct TShape;
  // Makes the shapes of the drawing as it stands now.
  void Rebuild() const;
  void FitTo(const QRectF& world);
  double Scale() const;          // window pixels a drawing unit
  QTransform ToWindow() const;   // world to window
  static QFont TextFont(QFont font, const TShape& shape, double scale);
  QRectF BoundsOf(const std::vector<std::string>& ids) const;

  const TOpenDrawing* FDrawing = nullptr;
  std::string FPath;
  // Made from the drawing when first needed after it changed (FStale), not at every change.
  mutable std::vector<TShape> FShapes;
  mutable bool FStale = false;
  QRectF FView;
};

// Makes the program's drawing window and installs it, the drawing link and the bridge's message
// filter (the main window at start-up); removes them again.
void InstallDrawingWindow(QWidget* mainWindow);
void RemoveDrawingWindow();
TDrawingForm* TheDrawingWindow();
// Closes the drawings the link holds, asking about each changed one; false when the user
// cancels (the program then stays open).
bool CloseLinkedDrawings();
// View > Drawing and View > Result Layers: turn the project's link or its result layers over.
void ToggleDrawingLink(TProject& project);
void ToggleResultLayers(TProject& project);
