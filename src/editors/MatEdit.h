// The grid of a storage element's additional materials (quantity, description, unit price) in
// the chamber-field wizard.
#pragma once

#include "forms/Input3.h"

class TMatList;
class TProject;

class TMatEditFrame : public TInput3Frame {
  Q_OBJECT

public:
  explicit TMatEditFrame(QWidget* parent);

  enum : int { ColNumber = 0, ColQty = 1, ColDesc = 2, ColPrice = 3 };

  // One row per item: quantity and price blank when 0; the price heading carries the currency.
  void Fill(TProject* project, const TMatList& list);
  // The used rows as items (blank numbers 0); a bad number raises EInputError on its cell and
  // the list keeps the items read before it.
  void ReadInto(TMatList& list);
  void GridRowMoved();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Renumber();
};
