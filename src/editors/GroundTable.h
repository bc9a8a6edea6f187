// The ground-cover (curve-number) table in a grid: one row per cover with its curve numbers for
// soil groups A to D, where the user picks one CN cell (the cover picker) or checks the covers
// whose drawing layers take part in an import (the watershed setup, which also shows the layers).
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "runoff/GroundUtils.h"
#include "forms/Dialog1.h"

class QTableWidget;

// The picked cover.
struct TCNRow {
  std::string Key;
  std::string CNindex;      // key followed by the soil-group letter
  std::string Desc;         // the cover's full description
  std::string LandUse;
  std::string DescWithHSG;  // Desc + ", HSG " + letter; Desc alone without a CN cell
  std::string SoilGroup;    // "A" to "D"; blank without a CN cell
  std::string CN;           // the picked cell's text
};

// One cover's drawing layer, for the watershed setup.
struct TLayerInfo {
  std::string Desc;
  std::string Layer;
  std::string Color;
  std::string Pattern;
};

// Bits of a row's state.
enum TGroundRowState : int {
  grSelectable = 1,     // the cover has a CN: only such rows can be checked or unchecked
  grChecked = 2,        // the cover takes part
  grLayerVerified = 4,  // the drawing was searched for the row's layer
  grLayerPresent = 8,   // the drawing holds the row's layer
};

// The image of the check column for a row state: 0 to 9.
int GroundCheckImage(int state);

class TGroundTableFrame : public QWidget {
  Q_OBJECT

public:
  static constexpr int ColumnCount = 14;
  static constexpr int CheckColumn = 9;
  static constexpr int FirstCNColumn = 3;

  explicit TGroundTableFrame(QWidget* parent);

  // Loads the grid: keyFilter a comma list of keys to show (blank: all); showAll lists layer-only
  // lines too and shows the check and layer columns; showLandUse shows the land-use column.
  void Fill(const TGroundList& table, const std::string& keyFilter, bool showAll, bool showLandUse);
  int PreferredWidth() const;  // pixels of columns 0 to 7 and the frame
  bool IsCNCellSelected() const;
  void GetSelectedCover(TCNRow& row) const;
  std::string GetSelectedKey() const;
  // Selects the CN cell a CNindex names (key + letter A to D) and scrolls it to the middle;
  // another letter or an unknown key leaves the selection as it was.
  void SelectCNindex(const std::string& cnIndex);
  bool HasDataCell() const;
  void ToggleCurrentRow();
  void CheckAll(bool on);
  // Checks exactly the selectable rows whose key is in the comma list; an empty list checks all.
  void CheckKeys(const std::string& keys);
  void CheckByName(bool on, const std::string& description, const std::string& layer);
  // The keys of the checked selectable rows, each followed by ","; empty when every selectable
  // row is checked (all covers). With raiseWhenNone, an empty choice raises
  // "No ground covers selected".
  void GetCheckedKeys(bool raiseWhenNone, std::string& keys) const;
  // Hides (saving their widths) or shows again the layer columns 10 to 13.
  void ShowExtraColumns(bool show);

  // ---- Rows and their state ----
  int RowCount() const;
  // The cell's text without the origin brackets it is drawn with.
  std::string CellText(int column, int row) const;
  int RowState(int row) const;
  bool IsSelectable(int row) const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool on);
  bool IsLayerVerified(int row) const;
  void SetLayerVerified(int row, bool on);
  bool HasLayer(int row) const;
  void SetHasLayer(int row, bool on);
  void GetRowExtras(int row, TLayerInfo& info) const;

  QTableWidget* Grid;
  std::function<void()> OnChange;  // check marks changed through the frame's own commands
  // The grid's double click and Space toggle the current row; the picker handles them itself.
  bool OwnToggle = true;

public slots:
  void GridDblClick();
  void GridKeyPress();  // Space

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetRowState(int row, int state);
  void SetStateBit(int row, int bit, bool on);
  void Notify();
  void WriteRow(int row, const TGroundEntry& entry, int state);

  std::vector<int> FStates;
  std::array<int, 4> FSavedLayerWidths{};
  bool FLayerWidthsSaved = false;
  bool FScaled = false;
};

// "Select Curve Number": the project's ground covers, one CN cell to pick.
class TGroundSelectForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4125;

  explicit TGroundSelectForm(TProject* project);

  void SelectCNindex(const std::string& cnIndex);

  TGroundTableFrame* CNframe = nullptr;
  TCNRow Result;  // after OK

public slots:
  void btnOKClick() override;
  void CNframeGridClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateOK();
};
