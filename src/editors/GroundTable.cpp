// The ground-cover table frame and the curve-number picker.
#include "editors/GroundTable.h"

#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QScreen>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "forms/AppException.h"
#include "forms/InputUtils.h"

namespace {

constexpr int RowHeight = 15;
constexpr int LandUseColumn = 7;
constexpr int DescColumn = 8;
constexpr int LayerColumn = 10;
constexpr int PatternColumn = 11;
constexpr int ColorColumn = 12;
constexpr int ImageCount = 10;
constexpr int PlainTextRole = Qt::UserRole;

// The field each column shows; none for the check column.
constexpr const TGroundItem TGroundEntry::* ColumnFields[TGroundTableFrame::ColumnCount] = {
    nullptr,          &TGroundEntry::Extra, &TGroundEntry::Condition, &TGroundEntry::CNA,
    &TGroundEntry::CNB, &TGroundEntry::CNC, &TGroundEntry::CND,       &TGroundEntry::LandUse,
    &TGroundEntry::FullDesc, nullptr,       &TGroundEntry::Layer,     &TGroundEntry::LayerPattern,
    &TGroundEntry::LayerColor, &TGroundEntry::LayerOrder};

bool HasAnyCN(const TGroundEntry& entry) {
  return !entry.CNA.Text.empty() || !entry.CNB.Text.empty() || !entry.CNC.Text.empty() ||
         !entry.CND.Text.empty();
}

// A value from the override file shows in brackets, one the project set in braces.
QString Bracketed(const TGroundItem& item) {
  const QString text = ModelTextToQt(item.Text);
  if (item.Text.empty()) return text;
  if (item.Origin == goOverrideFile) return QLatin1Char('[') + text + QLatin1Char(']');
  if (item.Origin == goProject) return QLatin1Char('{') + text + QLatin1Char('}');
  return text;
}

// The ten check images: a box, ticked when checked, grey when the row cannot change, its frame
// green when the drawing has the layer and red when it was searched for in vain.
const QPixmap& CheckImage(int index) {
  static const std::vector<QPixmap> images = [] {
    std::vector<QPixmap> made;
    for (int i = 0; i < ImageCount; ++i) {
      QPixmap image(13, 13);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      const bool selectable = i % 2 == 1;
      const bool checked = i >= 2 && i <= 7;
      QColor frame = Qt::black;
      if (i == 4 || i == 5) frame = Qt::red;
      if (i >= 6) frame = QColor(0, 140, 0);
      painter.fillRect(0, 0, 12, 12, selectable ? Qt::white : QColor(220, 220, 220));
      painter.setPen(QPen(frame, 1));
      painter.drawRect(0, 0, 12, 12);
      if (checked) {
        painter.setPen(QPen(selectable ? Qt::black : Qt::gray, 2));
        painter.drawLine(3, 6, 5, 9);
        painter.drawLine(5, 9, 10, 3);
      }
      made.push_back(image);
    }
    return made;
  }();
  return images.at(static_cast<std::size_t>(index));
}

}  // namespace

int GroundCheckImage(int state) {
  const int selectable = (state & grSelectable) != 0 ? 1 : 0;
  const bool verified = (state & grLayerVerified) != 0;
  const bool present = (state & grLayerPresent) != 0;
  if ((state & grChecked) != 0) {
    if (!verified) return 2 + selectable;
    return (present ? 6 : 4) + selectable;
  }
  return (verified && present ? 8 : 0) + selectable;
}

// ---- TGroundTableFrame ----

TGroundTableFrame::TGroundTableFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Grid = new QTableWidget(1, ColumnCount, this);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(RowHeight + 3);
  Grid->setWordWrap(false);
  // The check and layer columns are shown before the long cover descriptions, so that they are in
  // sight without scrolling; the columns keep their numbers.
  QHeaderView* header = Grid->horizontalHeader();
  header->moveSection(header->visualIndex(CheckColumn), header->visualIndex(DescColumn));
  header->moveSection(header->visualIndex(LayerColumn), header->visualIndex(DescColumn));
  layout->addWidget(Grid);
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
    if (OwnToggle) RunHandler([this] { GridDblClick(); });
  });
  Grid->installEventFilter(this);
}

bool TGroundTableFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress && IsPageKey(*static_cast<QKeyEvent*>(event))) {
    event->ignore();  // on to the page control
    return true;
  }
  if (watched == Grid && event->type() == QEvent::KeyPress && OwnToggle &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    RunHandler([this] { GridKeyPress(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TGroundTableFrame::WriteRow(int row, const TGroundEntry& entry, int state) {
  for (int column = 0; column < ColumnCount; ++column) {
    auto* item = new QTableWidgetItem();
    if (column == 0) {
      item->setText(ModelTextToQt(entry.Code));
      item->setData(PlainTextRole, ModelTextToQt(entry.Code));
    } else if (column == CheckColumn) {
      item->setData(Qt::DecorationRole, CheckImage(GroundCheckImage(state)));
    } else {
      const TGroundItem& field = entry.*ColumnFields[column];
      // The heading row's description column stays blank, as on every heading line.
      item->setText(Bracketed(field));
      item->setData(PlainTextRole, ModelTextToQt(field.Text));
    }
    if (column == 0 || row == 0) item->setBackground(palette().button());
    Grid->setItem(row, column, item);
  }
  if (row >= static_cast<int>(FStates.size())) FStates.resize(static_cast<std::size_t>(row) + 1);
  FStates[static_cast<std::size_t>(row)] = state;
}

void TGroundTableFrame::Fill(const TGroundList& table, const std::string& keyFilter, bool showAll,
                             bool showLandUse) {
  const std::string filter = keyFilter.empty() ? std::string() : "," + keyFilter + ",";
  Grid->clearContents();
  Grid->setRowCount(static_cast<int>(table.size()));
  FStates.assign(table.size(), 0);
  FScaled = true;  // Qt scales the column widths to the screen itself
  int r = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TGroundEntry& entry = table[i];
    // A layer-only line without curve numbers has nothing to pick.
    if (!showAll && !entry.Layer.Text.empty() && !HasAnyCN(entry)) continue;
    const bool isCover = !entry.FullDesc.Text.empty();
    if (!filter.empty() && i > 0 && isCover && filter.find("," + entry.Code + ",") == std::string::npos)
      continue;
    if (filter.empty() || r < 2 || isCover) {
      ++r;
    } else if (!CellText(DescColumn, r).empty()) {
      ++r;
    }  // else: of consecutive headings only the last stays
    const int state = !isCover ? 0 : (HasAnyCN(entry) ? grSelectable | grChecked : grChecked);
    WriteRow(r, entry, state);
  }
  if (r > 0 && CellText(DescColumn, r).empty()) --r;  // a heading with nothing under it
  Grid->setRowCount(r + 1);
  FStates.resize(static_cast<std::size_t>(std::max(r + 1, 0)));
  // Row 0 holds the column captions: it is the grid's heading.
  QStringList captions;
  for (int column = 0; column < ColumnCount; ++column) captions << QString::fromStdString(CellText(column, 0));
  captions[CheckColumn] = QString();
  Grid->setHorizontalHeaderLabels(captions);
  if (Grid->rowCount() > 0) Grid->setRowHidden(0, true);
  // Each column takes the width of its heading and texts, so that every cover reads whole; the
  // check and layer columns stand before the long descriptions, in sight without scrolling.
  Grid->resizeColumnsToContents();
  Grid->setColumnHidden(LandUseColumn, !showLandUse);
  for (int column = CheckColumn; column < ColumnCount; ++column) Grid->setColumnHidden(column, !showAll);
}

int TGroundTableFrame::PreferredWidth() const {
  const int frame = Grid->frameWidth() > 0 ? 20 : 16;
  int width = frame * logicalDpiX() / 96;
  for (int column = 0; column <= LandUseColumn; ++column)
    width += (Grid->isColumnHidden(column) ? 0 : std::max(Grid->columnWidth(column), 0)) + 1;
  return width;
}

int TGroundTableFrame::RowCount() const { return Grid->rowCount(); }

std::string TGroundTableFrame::CellText(int column, int row) const {
  const QTableWidgetItem* item = Grid->item(row, column);
  return item == nullptr ? std::string() : QtTextToModel(item->data(PlainTextRole).toString());
}

bool TGroundTableFrame::IsCNCellSelected() const {
  const int column = Grid->currentColumn();
  const int row = Grid->currentRow();
  return row >= 1 && column >= FirstCNColumn && column < FirstCNColumn + 4 &&
         !CellText(column, row).empty();
}

void TGroundTableFrame::GetSelectedCover(TCNRow& cover) const {
  const int row = Grid->currentRow();
  if (row < 1) return;
  cover.Key = CellText(0, row);
  cover.Desc = CellText(DescColumn, row);
  cover.LandUse = CellText(LandUseColumn, row);
  if (IsCNCellSelected()) {
    cover.SoilGroup = std::string(1, static_cast<char>('A' + Grid->currentColumn() - FirstCNColumn));
    cover.CN = CellText(Grid->currentColumn(), row);
    cover.DescWithHSG = cover.Desc + ", HSG " + cover.SoilGroup;
  } else {
    cover.SoilGroup.clear();
    cover.CN.clear();
    cover.DescWithHSG = cover.Desc;
  }
  cover.CNindex = cover.Key + cover.SoilGroup;
}

std::string TGroundTableFrame::GetSelectedKey() const {
  const int row = Grid->currentRow();
  return row < 1 ? std::string() : CellText(0, row);
}

void TGroundTableFrame::SelectCNindex(const std::string& cnIndex) {
  if (cnIndex.size() < 2) return;
  const char letter = cnIndex.back();
  if (letter < 'A' || letter > 'D') return;
  const std::string key = cnIndex.substr(0, cnIndex.size() - 1);
  for (int row = 1; row < RowCount(); ++row) {
    if (CellText(0, row) != key) continue;
    Grid->setCurrentCell(row, FirstCNColumn + (letter - 'A'));
    Grid->scrollToItem(Grid->item(row, FirstCNColumn), QAbstractItemView::PositionAtCenter);
    Grid->horizontalScrollBar()->setValue(0);  // the key and the cover stay in view
    return;
  }
}

bool TGroundTableFrame::HasDataCell() const {
  return Grid->currentRow() >= 1 && Grid->currentColumn() >= 1 && Grid->currentColumn() != CheckColumn;
}

void TGroundTableFrame::ToggleCurrentRow() {
  const int row = Grid->currentRow();
  if (row >= 1 && Grid->currentColumn() == CheckColumn && IsSelectable(row))
    SetChecked(row, !IsChecked(row));
  Notify();
}

void TGroundTableFrame::GridDblClick() { ToggleCurrentRow(); }
void TGroundTableFrame::GridKeyPress() { ToggleCurrentRow(); }

void TGroundTableFrame::CheckAll(bool on) {
  for (int row = 1; row < RowCount(); ++row)
    if (IsSelectable(row)) SetChecked(row, on);
  Notify();
}

void TGroundTableFrame::CheckKeys(const std::string& keys) {
  if (keys.empty()) {
    CheckAll(true);
    return;
  }
  const std::string list = "," + keys + ",";
  for (int row = 1; row < RowCount(); ++row)
    if (IsSelectable(row))
      SetChecked(row, list.find("," + CellText(0, row) + ",") != std::string::npos);
  Notify();
}

void TGroundTableFrame::CheckByName(bool on, const std::string& description, const std::string& layer) {
  for (int row = 1; row < RowCount(); ++row) {
    const bool byDesc = !description.empty() && SameText(CellText(DescColumn, row), description);
    const bool byLayer = !layer.empty() && SameText(CellText(LayerColumn, row), layer);
    if (!byDesc && !byLayer) continue;
    if (IsSelectable(row)) SetChecked(row, on);
    return;
  }
}

void TGroundTableFrame::GetCheckedKeys(bool raiseWhenNone, std::string& keys) const {
  keys.clear();
  bool all = true;
  for (int row = 1; row < RowCount(); ++row) {
    if (!IsSelectable(row)) continue;
    if (IsChecked(row))
      keys += CellText(0, row) + ",";
    else
      all = false;
  }
  if (raiseWhenNone && keys.empty()) throw Exception("No ground covers selected");
  if (all) keys.clear();
}

void TGroundTableFrame::ShowExtraColumns(bool show) {
  if (!show) {
    if (Grid->columnWidth(LayerColumn) <= 0 || Grid->isColumnHidden(LayerColumn)) return;
    for (int i = 0; i < 4; ++i) {
      FSavedLayerWidths[static_cast<std::size_t>(i)] = Grid->columnWidth(LayerColumn + i);
      Grid->setColumnHidden(LayerColumn + i, true);
    }
    FLayerWidthsSaved = true;
  } else if (FLayerWidthsSaved) {
    for (int i = 0; i < 4; ++i) {
      Grid->setColumnHidden(LayerColumn + i, false);
      Grid->setColumnWidth(LayerColumn + i, FSavedLayerWidths[static_cast<std::size_t>(i)]);
    }
  }
}

int TGroundTableFrame::RowState(int row) const {
  return row >= 0 && row < static_cast<int>(FStates.size()) ? FStates[static_cast<std::size_t>(row)] : 0;
}

void TGroundTableFrame::SetRowState(int row, int state) {
  if (row < 0 || row >= static_cast<int>(FStates.size())) return;
  FStates[static_cast<std::size_t>(row)] = state;
  if (QTableWidgetItem* item = Grid->item(row, CheckColumn))
    item->setData(Qt::DecorationRole, CheckImage(GroundCheckImage(state)));
}

void TGroundTableFrame::SetStateBit(int row, int bit, bool on) {
  SetRowState(row, on ? RowState(row) | bit : RowState(row) & ~bit);
}

bool TGroundTableFrame::IsSelectable(int row) const { return (RowState(row) & grSelectable) != 0; }
bool TGroundTableFrame::IsChecked(int row) const { return (RowState(row) & grChecked) != 0; }
void TGroundTableFrame::SetChecked(int row, bool on) { SetStateBit(row, grChecked, on); }
bool TGroundTableFrame::IsLayerVerified(int row) const { return (RowState(row) & grLayerVerified) != 0; }
void TGroundTableFrame::SetLayerVerified(int row, bool on) { SetStateBit(row, grLayerVerified, on); }
bool TGroundTableFrame::HasLayer(int row) const { return (RowState(row) & grLayerPresent) != 0; }
void TGroundTableFrame::SetHasLayer(int row, bool on) { SetStateBit(row, grLayerPresent, on); }

void TGroundTableFrame::GetRowExtras(int row, TLayerInfo& info) const {
  info.Desc = CellText(DescColumn, row);
  info.Layer = CellText(LayerColumn, row);
  info.Color = CellText(ColorColumn, row);
  info.Pattern = CellText(PatternColumn, row);
}

void TGroundTableFrame::Notify() {
  if (OnChange) OnChange();
}

// ---- TGroundSelectForm ----

TGroundSelectForm::TGroundSelectForm(TProject* project) : TDialog1Form(nullptr, project) {
  setWindowTitle(QStringLiteral("Select Curve Number"));
  HelpContext = FormHelpContext;
  SetSizeable(true);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  CNframe = new TGroundTableFrame(ClientArea);
  CNframe->OwnToggle = false;  // a double click or Enter picks here
  layout->addWidget(CNframe);
  if (project != nullptr)
    CNframe->Fill(project->GroundCovers(), project->GroundCoverKeys, false, project->LandUse);
  ClientArea->setMinimumWidth(CNframe->PreferredWidth());
  // Wide enough for the full descriptions too, which the user picks by, as far as the screen
  // allows; beyond it the table scrolls.
  const int wanted = CNframe->PreferredWidth() + CNframe->Grid->columnWidth(8) + 24;
  const QScreen* shownOn = screen();
  resize(shownOn != nullptr ? std::min(wanted, shownOn->availableGeometry().width() * 9 / 10) : wanted, 440);
  connect(CNframe->Grid, &QTableWidget::currentCellChanged, this, [this] { RunHandler([this] { CNframeGridClick(); }); });
  connect(CNframe->Grid, &QTableWidget::cellDoubleClicked, this, [this] { RunHandler([this] { btnOKClick(); }); });
  CNframe->Grid->installEventFilter(this);
  UpdateOK();
}

bool TGroundSelectForm::eventFilter(QObject* watched, QEvent* event) {
  if (CNframe != nullptr && watched == CNframe->Grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunHandler([this] { btnOKClick(); });
      return true;
    }
  }
  return TDialog1Form::eventFilter(watched, event);
}

void TGroundSelectForm::SelectCNindex(const std::string& cnIndex) {
  CNframe->SelectCNindex(cnIndex);
  UpdateOK();
}

void TGroundSelectForm::CNframeGridClick() { UpdateOK(); }

void TGroundSelectForm::UpdateOK() {
  const bool picked = CNframe->IsCNCellSelected();
  btnOK->setEnabled(picked);
  // Only a cell that can be picked shows as chosen.
  QPalette colours = CNframe->Grid->palette();
  colours.setColor(QPalette::Highlight, picked ? palette().color(QPalette::Highlight) : Qt::transparent);
  colours.setColor(QPalette::HighlightedText,
                   picked ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
  CNframe->Grid->setPalette(colours);
}

void TGroundSelectForm::btnOKClick() {
  if (!CNframe->IsCNCellSelected()) return;
  Result = {};
  CNframe->GetSelectedCover(Result);
  accept();
}
