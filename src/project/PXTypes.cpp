#include "project/PXTypes.h"

void EInputError::FocusControl() const noexcept {
  if (Control == nullptr) return;
  try {
    if (Control->CanFocus()) Control->SetFocus();
    // The grid cursor moves even when the grid itself cannot take focus (a hidden tab).
    if (Control->IsGridFrame()) {
      if (Row >= 0) Control->SetCurrentDataRow(Row);
      if (Col >= 0) Control->SetCol(Col);
    }
  } catch (...) {
    // Focusing is a courtesy; a failure must not hide the error being reported.
  }
}
