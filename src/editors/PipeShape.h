// The input frame of a closed conduit's cross-section: its shape, dimensions and inside fill, a
// readout of full-flow area and perimeter (or the geometry fault), an optional sketch, and the
// standard sizes of "PipeSizes.txt".
#pragma once

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "routing/PipeUtils.h"

class QLabel;
class TInput1Frame;
class TInput2Frame;
class TProject;

// The standard sizes of a "PipeSizes.txt" text: display name (name + two blanks + size) and shape,
// lengths divided by the factor of the series' `units` label. The text holds one series or more,
// each a `units` line and the `data` lines after it; the series in the units sizes are shown in
// (shownFactor: shown units per calculation unit, so 1000 for millimetres in a metric project)
// is read, else the first. The fill of each is -1: a size never changes the fill. Raises on a
// units label the project does not know; sizes read before a fault are kept in sizes.
using TStandardSizes = std::vector<std::pair<std::string, TPipeShape>>;
void ReadPipeSizes(const TStringList& lines, const TProject& project, double shownFactor, TStandardSizes& sizes);

class TPipeShapeFrame : public QWidget {
  Q_OBJECT

public:
  explicit TPipeShapeFrame(QWidget* parent);

  // Loads the record (shape None shows as Round; a negative Fill leaves the fill field as it is),
  // the standard sizes once, then the readout. Clears the edited-by-hand flag.
  void SetPipe(const TPipeShape& shape);
  // The record the fields describe; raises EInputError naming the field.
  TPipeShape GetPipe();
  // The frame draws its sketch on the widget from now on.
  void SetSketchBox(QWidget* box);
  // The dimensions were typed since the last load and the text names a standard size.
  bool HasStandardSize(const std::string& text) const;
  // The last valid record of the fields; the empty record when they describe none.
  const TPipeShape& CurrentShape() const { return FShape; }
  bool EditedByHand() const { return FEditedByHand; }

  TInput2Frame* ShapeTypeFrame;
  TInput1Frame* Diameter;
  TInput1Frame* PipeWidth;
  TInput1Frame* PipeHeight;
  TInput1Frame* TopRadius;
  TInput1Frame* BotRadius;
  TInput1Frame* PipeFill;
  TInput2Frame* SizeSelect;
  QLabel* PipeResult;
  TStandardSizes StandardSizes;

public slots:
  void ShapeTypeFrameFieldChange();
  void SizeChange(bool fillOnly);
  void SizeSelectFieldChange();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPipeShapeType SelectedShape() const;
  bool HasCornerRadius() const;
  void RefreshReadout();
  void LoadStandardSizes();
  void PaintSketch();

  TPipeShape FShape;
  double FCorner = -1;  // -1: the shape has none; else the solved corner radius
  bool FEditedByHand = false;
  bool FLoading = false;
  QWidget* FSketchBox = nullptr;
};
