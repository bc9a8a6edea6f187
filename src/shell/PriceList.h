// The price list dialog: the project's priced items in a grid, each price edited in its own
// cost unit, printed, or taken from another project; and the dialog that edits one price.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/Project.h"
#include "forms/Dialog1.h"

class QAction;
class QCheckBox;
class QPushButton;
class TInput3Frame;
class TInput6Frame;

// The prices of a project file's [PRICES] section, costs in the calculation units of `into`.
// The project is not touched. Raises Exception naming the file when it cannot be read.
std::vector<TPrice> ReadPriceListFile(const TProject& into, const std::string& fileName);

class TPriceEditForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6142;

  TPriceEditForm(QWidget* parent, TProject* project);

  TInput6Frame* Price;
  double Value = 0;  // the price read on OK, internal units

public slots:
  void btnOKClick() override;
};

class TPriceListForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6140;
  // Grid columns.
  static constexpr int ItemColumn = 1;
  static constexpr int PriceColumn = 2;
  static constexpr int UnitsColumn = 3;
  static constexpr int UnitNameColumn = 4;

  TPriceListForm(QWidget* parent, TProject* project);

  // The price a row gives, or none when it is blank or does not read.
  std::optional<TPrice> RowToPrice(int row);
  // The price a row gives, none for a blank row; a row that does not read raises EInputError
  // on its cell.
  std::optional<TPrice> ReadRow(int row);
  void FillGrid(const std::vector<TPrice>& prices);
  void RenumberRows();

  TInput3Frame* PriceGrid;
  QAction* MenuEditPrice;
  QPushButton* btnEdit;
  QPushButton* btnPrint;
  QPushButton* btnImport;
  QCheckBox* ShowCosts;

public slots:
  void btnOKClick() override;
  void btnEditClick();
  void btnPrintClick();
  void btnImportClick();
  void PriceGridRowMoved(int from, int to);

protected:
  void FormShow() override;

private:
  void SetRow(int row, const TPrice& price);
  // Every column wide enough for its texts and for a typical entry.
  void FitColumns();
  // The first row holding the item (any case), else -1.
  int FindRow(const std::string& name);
  bool HasPrices();
};
