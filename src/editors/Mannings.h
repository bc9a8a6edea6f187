// Manning's n input: a unit-bound field that keeps the description of the surface its value came
// from, and the lookup dialog listing the surfaces of "Mannings.txt" with minimum, normal and
// maximum n.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "project/Node.h"
#include "forms/Dialog1.h"
#include "forms/Input1.h"

class QPushButton;
class TInput6Frame;
class TStringGrid;

// One line of "Mannings.txt": surface, minimum, normal, maximum, short description (grid columns
// 1 to 5; a number written "0" is kept as an empty cell).
using TManningsRow = std::array<std::string, 5>;

// The fields of a `data` value: a quoted text, three blank-separated numbers, and an optional
// second quoted text. False, with the fields as far as read, for a line without its first text.
bool ParseManningsLine(const std::string& text, TManningsRow& row);
// Every `data` line of the file in order (the first is the heading); none when it cannot be read.
std::vector<TManningsRow> ReadManningsFile(const std::string& fileName);

// What a click on a cell of a row gives: the short description, else the surface without its
// first parenthesised remark; the number of a number column (1-based grid columns 2 to 4), else
// the normal n; 0 for a number that does not parse.
struct TManningsEntry {
  std::string Desc;
  double Value = 0;
};
TManningsEntry ManningsEntry(const TManningsRow& row, int column);

class TManLookupForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 8905;

  explicit TManLookupForm(TProject* project, QWidget* parent = nullptr);

  // In: what to preselect. Out, after OK: the chosen description and value text.
  std::string Desc;
  std::string ValueText;

  TStringGrid* Grid;
  TInput1Frame* EditDesc;
  TInput6Frame* EditValue;
  std::vector<TManningsRow> Rows;  // data rows, the heading not included

public slots:
  void btnOKClick() override;
  void GridClick();
  void EditValueFieldChange();

protected:
  void FormShow() override;
};

class TManningsFrame : public TInput1Frame {
  Q_OBJECT

public:
  explicit TManningsFrame(QWidget* parent);

  void SetMannings(const TMannings& mannings);
  // Raises the field's input error when it does not read.
  TMannings GetMannings();
  const std::string& Desc() const { return FDesc; }

  QPushButton* LookupBtn;

public slots:
  void LookupBtnClick();

private:
  std::string FDesc;  // of the shown value; cleared when the user types another
};
