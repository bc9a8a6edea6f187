// Manning's n input frame and lookup dialog.
#include "editors/Mannings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Uunits.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"

namespace {

// Reads a table of surfaces with their n values, lists it in a dialog grid and hands the picked
// value and description back to an input frame. The frame copies its text and description into the
// dialog, which finds the matching cell when shown and fills its edit fields from every cell that
// is chosen afterwards. OK stores the fields in the dialog's public strings, and the frame takes
// them over only when the dialog was accepted. A description belongs to the number beside it, so
// the two travel together and typing a new number drops the description.
constexpr const char* ManningsFile = "Mannings.txt";

// Takes a double-quoted text at pos (blanks before it skipped); false when none starts there.
bool TakeQuoted(const std::string& text, size_t& pos, std::string& out) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  if (pos >= text.size() || text[pos] != '"') return false;
  // The search starts behind the opening quote, so "" gives an empty text. Without a closing quote
  // nothing is taken and out keeps its old content.
  const size_t end = text.find('"', pos + 1);
  if (end == std::string::npos) return false;
  out = text.substr(pos + 1, end - pos - 1);
  pos = end + 1;
  return true;
}

// Takes a blank-separated word at pos; empty at the end or at a quote.
std::string TakeWord(const std::string& text, size_t& pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  // A quote ends a word as a blank does, so 0.015"Brick" gives 0.015 and leaves the quote for
  // TakeQuoted.
  const size_t start = pos;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != '"') ++pos;
  return text.substr(start, pos - start);
}

double ParseNumber(const std::string& text, double otherwise) {
  const std::string trimmed = Trim(text);
  // Blank text also gives the caller's fallback, so a caller can pick a number that no real n has.
  if (trimmed.empty()) return otherwise;
  return StrToFloatDef(trimmed, otherwise);
}

}  // namespace

bool ParseManningsLine(const std::string& text, TManningsRow& row) {
  // Cleared first, so a line that fails or ends early leaves empty cells and nothing from an
  // earlier use of the row.
  row = {};
  size_t pos = 0;
  if (!TakeQuoted(text, pos, row[0])) return false;
  for (int i = 1; i <= 3; ++i) {
    std::string number = TakeWord(text, pos);
    // Only the exact text "0" is blanked. The line "Brick" 0 0.015 0 gives an empty minimum, 0.015
    // as normal and an empty maximum.
    row[i] = number == "0" ? std::string() : number;
  }
  // The second text is optional, so the result is ignored and the cell stays empty without it.
  TakeQuoted(text, pos, row[4]);
  return true;
}

std::vector<TManningsRow> ReadManningsFile(const std::string& fileName) {
  std::vector<TManningsRow> rows;
  TStringList lines;
  try {
    lines = ReadTextLines(fileName);
  } catch (const std::exception&) {
    return rows;  // no lookup; a value can still be typed
  }
  std::string value;
  while (TakeKeyValue(lines, "data", value)) {
    TManningsRow row;
    // The result is ignored on purpose of position: a line that does not parse still takes a row,
    // so the first row stays the heading.
    ParseManningsLine(value, row);
    rows.push_back(row);
  }
  return rows;
}

TManningsEntry ManningsEntry(const TManningsRow& row, int column) {
  TManningsEntry entry;
  entry.Desc = row[4];
  if (entry.Desc.empty()) {
    std::string surface = row[0];
    const size_t open = surface.find('(');
    // Without an opening parenthesis this is npos as well, and an unclosed one leaves the surface
    // whole. "Asphalt (smooth)" becomes "Asphalt" after the trim.
    const size_t close = open == std::string::npos ? open : surface.find(')', open);
    if (close != std::string::npos) surface.erase(open, close - open + 1);
    entry.Desc = Trim(surface);
  }
  // Grid column 0 holds the line number, so grid column c is row[c - 1]. Column 2 reads row[1],
  // while columns 0, 1 and 5 fall back to 3 and read row[2].
  const int numberColumn = column >= 2 && column <= 4 ? column : 3;
  entry.Value = ParseNumber(row[numberColumn - 1], 0);
  return entry;
}

// ---- The lookup dialog ----

TManLookupForm::TManLookupForm(TProject* project, QWidget* parent) : TDialog1Form(parent, project) {
  setWindowTitle("Select Manning's Value");
  HelpContext = FormHelpContext;
  SetSizeable(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  Grid = new TStringGrid(ClientArea);
  Grid->SetColCount(6);
  Grid->SetEditing(false);
  EditDesc = new TInput1Frame(ClientArea, "&Description:", "");
  EditValue = new TInput6Frame(ClientArea, "n-value:", "n");
  auto* layout = new QVBoxLayout(ClientArea);
  layout->addWidget(Grid, 1);
  layout->addWidget(EditDesc);
  layout->addWidget(EditValue);
  resize(620, 460);
  btnOK->setEnabled(false);

  std::vector<TManningsRow> all = ReadManningsFile(Settings().DataFolder + ManningsFile);
  TManningsRow heading = all.empty() ? TManningsRow{} : all.front();
  if (!all.empty()) Rows.assign(all.begin() + 1, all.end());
  // The heading and at least one row below it exist even when the table gave no data; GridClick
  // ignores that empty row.
  Grid->SetRowCount(std::max<int>(2, static_cast<int>(Rows.size()) + 1));
  Grid->SetCell(0, 0, "Line");
  for (int c = 0; c < 5; ++c) Grid->SetCell(c + 1, 0, heading[c]);
  for (size_t r = 0; r < Rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    Grid->SetCell(0, row, IntToStr(row));
    for (int c = 0; c < 5; ++c) Grid->SetCell(c + 1, row, Rows[r][c]);
  }
  Grid->SetColWidth(1, 300);

  // The handlers are attached after the grid is filled, so none of them runs on a half-built
  // table.
  Grid->OnClick = [this] { RunHandler([this] { GridClick(); }); };
  // A cell reached with the arrows is chosen as a clicked one, so that Enter takes it.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { RunHandler([this] { GridClick(); }); });
  Grid->OnEnter = [this] { RunHandler([this] { btnOKClick(); }); };
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { RunHandler([this] { btnOKClick(); }); });
  connect(EditValue->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { EditValueFieldChange(); }); });
}

void TManLookupForm::FormShow() {
  int selectedRow = -1, selectedColumn = 3;
  if (!Desc.empty()) {
    // The fallbacks -1 here and -2 for the cells differ, so an unreadable value never matches a
    // blank cell.
    const double wanted = ParseNumber(ValueText, -1);
    for (size_t r = 0; r < Rows.size() && selectedRow < 0; ++r) {
      // Compared through ManningsEntry because a click stored the description in that same
      // shortened form; the raw surface text might not match.
      if (ManningsEntry(Rows[r], 1).Desc != Desc) continue;
      selectedRow = static_cast<int>(r) + 1;
      // The first equal number wins, so a row with the same minimum and normal selects the
      // minimum. With no equal number the normal column stays selected.
      for (int column = 2; column <= 4; ++column)
        if (ParseNumber(Rows[r][column - 1], -2) == wanted) {
          selectedColumn = column;
          break;
        }
    }
  }
  if (selectedRow > 0) {
    Grid->SetCursor(selectedColumn, selectedRow);
    // The row in the middle: the upper bound first, then the lower, which holds when the rows are
    // fewer than the grid shows.
    const int visible = std::max(1, Grid->viewport()->height() / std::max(1, Grid->verticalHeader()->defaultSectionSize()));
    // With 41 grid rows and 10 visible, row 30 gives min(25, 31) = 25, row 39 gives min(34, 31) =
    // 31, and row 3 gives -2, raised to 1 to stay below the heading.
    const int top = std::max(1, std::min(selectedRow - visible / 2, Grid->RowCount() - visible));
    Grid->SetTopRow(top);
  }
  // Set after the cursor, because moving it can run GridClick, which writes the table's own
  // values; the caller's text has to win.
  EditDesc->SetText(Desc);
  EditValue->SetText(ValueText);
  EditValue->Increment = EditValue->GetUnit()->Resolution();
  // Called directly, since setting a text the field already shows emits no textChanged and the OK
  // button would keep its old state.
  EditValueFieldChange();
}

void TManLookupForm::GridClick() {
  const int row = Grid->Row();
  // The heading is row 0, and Rows[row - 1] needs a row that really has data.
  if (row < 1 || row > static_cast<int>(Rows.size())) return;
  const TManningsEntry entry = ManningsEntry(Rows[row - 1], Grid->Col());
  // A blank or unreadable number arrives as 0, so such a cell clears both fields and its highlight
  // is made invisible.
  if (!entry.Desc.empty() && entry.Value > 0) {
    Grid->setStyleSheet({});
    EditDesc->SetText(entry.Desc);
    EditValue->SetValue(entry.Value);
  } else {
    Grid->setStyleSheet("selection-background-color: transparent; selection-color: black;");
    EditDesc->SetText("");
    EditValue->SetText("");
  }
  EditValueFieldChange();
}

void TManLookupForm::EditValueFieldChange() {
  bool reads = true;
  try {
    // Called only to see whether it throws; the number itself is not used.
    EditValue->GetValue();
  } catch (const std::exception&) {
    reads = false;
  }
  btnOK->setEnabled(reads);
}

void TManLookupForm::btnOKClick() {
  // Enter and a double click in the grid come here without passing through the button, so its
  // disabled state must be checked again.
  if (!btnOK->isEnabled()) return;
  ValueText = EditValue->GetText();
  Desc = EditDesc->GetText();
  accept();
}

// ---- The input frame ----

TManningsFrame::TManningsFrame(QWidget* parent) : TInput1Frame(parent, "&Manning's Number:", "n") {
  Field->setToolTip("Enter Manning's value or use lookup table");
  LookupBtn = new QPushButton("Lookup", this);
  if (auto* row = qobject_cast<QBoxLayout*>(layout())) row->addWidget(LookupBtn);
  // Only typing drops the description: a value set by the program keeps the one it came with.
  connect(Field, &QLineEdit::textEdited, this, [this] { FDesc.clear(); });
  connect(LookupBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { LookupBtnClick(); }); });
}

// SetValue emits no textEdited, so the handler that clears the description does not run for it.
void TManningsFrame::SetMannings(const TMannings& mannings) {
  SetValue(mannings.N);
  FDesc = mannings.Desc;
}

TMannings TManningsFrame::GetMannings() { return {GetValue(), FDesc}; }

void TManningsFrame::LookupBtnClick() {
  // The frame's own project comes first, and the one found through GetFrameProject serves when
  // there is none.
  TManLookupForm form(Project() ? Project() : GetFrameProject(this), this);
  form.Desc = FDesc;
  form.ValueText = GetText();
  // A cancelled dialog leaves both the text and the description of the frame as they were.
  if (form.exec() != QDialog::Accepted) return;
  FDesc = form.Desc;
  SetText(form.ValueText);
}
