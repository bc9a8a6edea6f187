// The library viewers' common window: file list and tree, colours, axes, the table and the file
// commands.
#include "reports/CurveReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/qt/DialogPlacement.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "project/forms/FormUtils.h"
#include "reports/Chart.h"
#include "reports/CurveEdit.h"
#include "reports/GraphExport.h"
#include "reports/Print.h"
#include "reports/TablePaint.h"
#include "reports/TablePaintBox.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/TabOrder.h"
#include "forms/TreeCheck.h"
#include "forms/Trees.h"

// Shows library curves as chart series and table columns, chosen by ticks in a tree that is filled
// from FileList. A toggled tick leads to RedrawCurves; a new mode or time increment leads to
// RecalcAll, which updates the series first and then scales the axes from their points. A series,
// its tag, its colour count and its table column are kept separately, so dropping a curve means
// releasing each of them. The file commands get a path from LoadFileText and afterwards bring
// FileList, the tree and the curves back into step.
const std::array<TColor, 7> CurveColours = {RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(0, 0, 255),
                                            RGB(128, 128, 128), RGB(128, 0, 128), RGB(255, 0, 255),
                                            RGB(0, 255, 255)};

namespace {

// Turns a member function into a slot without arguments, run inside RunHandler. Qt drops the
// signal's own arguments, so the same wrapper serves clicked(bool) and textEdited(QString).
template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

void ShowError(const std::exception& error) {
  // Only the application's own exceptions carry a help topic; other standard exceptions are shown
  // with topic 0.
  const auto* known = dynamic_cast<const Exception*>(&error);
  ShowMessageDlg(error.what(), mtError, mbOK, {}, mrNone, 0, known ? known->HelpContext : 0);
}

// For commands that need no clean-up after a failure: the error is shown and the command ends.
// PrintClick has its own try block because it must also abort the print job.
template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

constexpr size_t MaxCurveName = 99;
constexpr int DeleteHelp = 5310;
constexpr int EditHelp = 5300;

}  // namespace

// ---- Creation ----

TCurveReportForm::TCurveReportForm(TProject* project, const std::string& curveName,
                                   const std::string& fileName, QWidget* parent)
    : QDialog(parent), Project(project), InitialCurve(curveName) {
  // With a project, fileName is taken as it stands. Without one the window makes and owns a
  // project whose path is the file's folder, or the settings' project path when no folder is
  // given: "lib/Storm.txt" gives the folder "lib" with a trailing slash and the initial file
  // "Storm".
  if (project) {
    InitialFile = fileName;
  } else {
    FOwnProject = std::make_unique<TProject>();
    Project = FOwnProject.get();
    OwnsProject = true;
    const std::string folder = ExtractFilePath(fileName);
    Project->Path = !folder.empty() ? IncludeTrailingSlash(folder) : Settings().ProjPath;
    InitialFile = ChangeFileExt(ExtractFileName(fileName), "");
  }
  setWindowTitle("Master Curve Report Form");
  setSizeGripEnabled(true);

  PageControl = new QTabWidget(this);
  ChartTab = new QWidget;
  TableTab = new QWidget;
  PageControl->addTab(ChartTab, "&Graph");
  PageControl->addTab(TableTab, "&Table");
  CurveChart = new TChart("CurveChart", ChartTab);
  CurveChart->View3D = false;
  auto* chartLayout = new QVBoxLayout(ChartTab);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(CurveChart);
  TableScrollBox = new QScrollArea(TableTab);
  TablePaintBox = new TTablePaintBox;
  TableScrollBox->setWidget(TablePaintBox);
  TablePaintBox->resize(1, 1);  // its first paint sizes it to the table
  auto* tableLayout = new QVBoxLayout(TableTab);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->addWidget(TableScrollBox);

  ShowDepth = new QRadioButton("&Depth", this);
  ShowInten = new QRadioButton("&Intensity", this);
  ShowDepth->setChecked(true);
  TimeInc = new TInput6Frame(this, "Ti&me Increment", "*TimeInc");
  TreeFrame = new TTreeCheckFrame(this);
  CommentPanel = new QWidget(this);
  FileComment = new QLabel(CommentPanel);
  FileComment->setWordWrap(true);
  FileComment->installEventFilter(this);
  auto* commentLayout = new QVBoxLayout(CommentPanel);
  commentLayout->setContentsMargins(2, 2, 2, 2);
  commentLayout->addWidget(FileComment);

  PrintButton = new QPushButton("&Print", this);
  ExportButton = new QPushButton("E&xport", this);
  EditButton = new QPushButton("E&dit", this);
  HelpButton = new QPushButton("&Help", this);
  OKButton = new QPushButton("&OK", this);
  DownloadButton = new QPushButton("Get &Updates...", this);

  FileMenu = new QMenu(this);
  MenuUseTree = FileMenu->addAction("Use Tree");
  MenuUseTree->setCheckable(true);
  MenuExpandAll = FileMenu->addAction("Expand All");
  MenuCollapseAll = FileMenu->addAction("Collapse All");
  FileMenu->addSeparator();
  MenuWebHelp = FileMenu->addAction("Web Help");
  MenuWebHelp->setVisible(false);
  MenuEditFile = FileMenu->addAction("Edit File");
  MenuDeleteFile = FileMenu->addAction("Delete File");

  GraphMenu = new QMenu(this);
  GraphMenuPrint = GraphMenu->addAction("Print");
  GraphMenuExport = GraphMenu->addAction("Export to File...");
  GraphMenuCopy = GraphMenu->addAction("Copy to Clipboard");

  auto* modes = new QHBoxLayout;
  modes->addWidget(ShowDepth);
  modes->addWidget(ShowInten);
  modes->addStretch();
  auto* left = new QVBoxLayout;
  SideLayout = left;
  left->addLayout(modes);
  left->addWidget(TimeInc);
  left->addWidget(TreeFrame, 1);
  left->addWidget(DownloadButton);
  auto* right = new QVBoxLayout;
  right->addWidget(PageControl, 1);
  right->addWidget(CommentPanel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {PrintButton, ExportButton, EditButton, HelpButton, OKButton})
    buttons->addWidget(button);
  // Enter answers as OK, as in every dialog, not as whichever button the focus passed last.
  for (QPushButton* button : {PrintButton, ExportButton, EditButton, HelpButton, OKButton, DownloadButton})
    button->setAutoDefault(false);
  OKButton->setDefault(true);
  right->addLayout(buttons);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addLayout(right, 3);

  // The clicked signal comes from the user, not from setChecked, so choosing Depth above did not
  // start a recalculation before the table existed.
  connect(ShowDepth, &QRadioButton::clicked, this, Handler(this, &TCurveReportForm::ModeSelectClick));
  connect(ShowInten, &QRadioButton::clicked, this, Handler(this, &TCurveReportForm::ModeSelectClick));
  // textEdited reports typing only. A value set by code, as in SetIncrementUnit, does not come
  // back through this signal as a recalculation.
  connect(TimeInc->Field, &QLineEdit::textEdited, this, Handler(this, &TCurveReportForm::TimeIncFieldChange));
  connect(TimeInc->UpButton, &QToolButton::clicked, this, Handler(this, &TCurveReportForm::TimeIncFieldChange));
  connect(TimeInc->DownButton, &QToolButton::clicked, this, Handler(this, &TCurveReportForm::TimeIncFieldChange));
  // The signal passes a null item when the tree loses its current one, for instance when it is
  // cleared, so TreeItemSelected has to accept null.
  connect(TreeFrame->Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    RunHandler([&] { TreeFrameTreeChange(node); });
  });
  TreeFrame->Tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeFrame->Tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    RunHandler([&] {
      // The node under the mouse first becomes the selected one.
      if (QTreeWidgetItem* node = TreeFrame->Tree->itemAt(at)) TreeFrame->Tree->setCurrentItem(node);
      FileMenuPopup();
      FileMenu->popup(TreeFrame->Tree->viewport()->mapToGlobal(at));
    });
  });
  connect(MenuUseTree, &QAction::triggered, this, Handler(this, &TCurveReportForm::MenuUseTreeClick));
  connect(MenuExpandAll, &QAction::triggered, this, Handler(this, &TCurveReportForm::ExpandAllClick));
  connect(MenuCollapseAll, &QAction::triggered, this, Handler(this, &TCurveReportForm::CollapseAllClick));
  connect(MenuWebHelp, &QAction::triggered, this, Handler(this, &TCurveReportForm::MenuWebHelpClick));
  connect(MenuEditFile, &QAction::triggered, this, Handler(this, &TCurveReportForm::EditClick));
  connect(MenuDeleteFile, &QAction::triggered, this, Handler(this, &TCurveReportForm::DeleteClick));
  // The chart and the table share the graph menu (the tables have no column menu of their own).
  for (QWidget* page : {static_cast<QWidget*>(CurveChart), static_cast<QWidget*>(TablePaintBox)}) {
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { GraphMenu->popup(page->mapToGlobal(at)); });
  }
  connect(GraphMenuPrint, &QAction::triggered, this, Handler(this, &TCurveReportForm::PrintClick));
  connect(GraphMenuExport, &QAction::triggered, this, Handler(this, &TCurveReportForm::ExportClick));
  connect(GraphMenuCopy, &QAction::triggered, this, Handler(this, &TCurveReportForm::CopyClipboardClick));
  connect(PrintButton, &QPushButton::clicked, this, Handler(this, &TCurveReportForm::PrintClick));
  connect(ExportButton, &QPushButton::clicked, this, Handler(this, &TCurveReportForm::ExportClick));
  connect(EditButton, &QPushButton::clicked, this, Handler(this, &TCurveReportForm::EditClick));
  connect(HelpButton, &QPushButton::clicked, this, Handler(this, &TCurveReportForm::HelpClick));
  connect(DownloadButton, &QPushButton::clicked, this, Handler(this, &TCurveReportForm::DownloadButtonClick));
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  // FormCreate
  CurveTable = std::make_unique<TTableData>(TablePaintBox, "Time", Project, 0);
  CurveTable->Caption = "CurveTable";
  // Needs CurveTable to exist already, because it also sets the table's row units.
  SetIncrementUnit("*TimeInc");
  ShowComment("", -1);
  TreeFrame->OnToggle = [this](QTreeWidgetItem*) { RunHandler([this] { RedrawCurves(); }); };
  TreeFrame->Grouped = true;
  // Listed with date 0, meaning no date known, so that the first FillTree has the entry to select;
  // a later scan can supply the date.
  if (!InitialFile.empty()) AddToFileList(InitialFile, 0);
  // The filter sits on the application because wheel events go to whichever child of the scroll
  // box is under the mouse. It is taken off first thing in the destructor, before the members it
  // uses are gone.
  qApp->installEventFilter(this);
}

TCurveReportForm::~TCurveReportForm() {
  qApp->removeEventFilter(this);
  // A window that was created but not shown has no placement worth keeping, and saving it would
  // overwrite the stored one.
  if (FShown) SaveFormPlacement(this, FormName);
  FreeAllSeries();
  // The table was built on TablePaintBox and Project. Here both still exist: an owned project goes
  // with the members after this body, the child widgets later still with the QDialog base.
  CurveTable.reset();
}

// Selects the unit of the time increment and derives the rest from its resolution: with a
// resolution of 0.01 the buttons step by 0.01 and the field starts at 0.1. IncUnit must be set
// before Increment is called, which reads its resolution.
void TCurveReportForm::SetIncrementUnit(const std::string& key) {
  TimeInc->SetUnitName(key);
  IncUnit = TimeInc->GetUnit();
  DefaultIncrement = 10 * IncUnit->Resolution();
  TimeInc->Increment = IncUnit->Resolution();
  TimeInc->SetValue(DefaultIncrement);
  CurveTable->RowUnits = IncUnit;
}

double TCurveReportForm::Increment() {
  double value = 0;
  try {
    value = TimeInc->GetValue();
  } catch (const std::exception&) {
    value = DefaultIncrement;  // a half-typed entry keeps the table as it was meant
  }
  // The result is at least one resolution step, so an entry of zero or a negative number cannot
  // give an increment that stands still or runs backwards.
  return std::max(value, IncUnit->Resolution());
}

// ---- Show and close ----

bool TCurveReportForm::focusNextPrevChild(bool next) {
  // The dialogs' own tab order has the first say; Qt's order applies only when that finds no stop
  // to go to.
  return FocusNextTabStop(*this, next) || QDialog::focusNextPrevChild(next);
}

void TCurveReportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placement and filling belong to the first show only. A repeated show event, as after the
  // window was hidden, keeps the user's position and ticks.
  if (FShown) return;
  FShown = true;
  RestoreFormPlacement(this, FormName, QSize(760, 520));
  // Where it stood last time, on a screen as it is now.
  KeepDialogOnScreen(*this);
  RunHandler([this] { FormShow(); });
}

// Brings the window to its starting state. Series and colour counts are cleared together, then the
// tree is filled with the initial file selected, and only then are the curves drawn, since drawing
// goes by the tree.
void TCurveReportForm::FormShow() {
  FreeAllSeries();
  FColourUse.fill(0);
  ModeChanged();
  FillTree(InitialFile);
  if (!InitialFile.empty()) TreeFrame->Tree->setFocus();
  RedrawCurves();
  Edited = false;
  PageControl->setCurrentIndex(0);
  // setCurrentIndex sends no signal when page 0 is already showing, so it is sent by hand for
  // whatever is connected to the page change.
  emit PageControl->currentChanged(0);
}

void TCurveReportForm::closeEvent(QCloseEvent* event) {
  FreeAllSeries();
  QDialog::closeEvent(event);
}

// Empties the chart, the tags and the table columns in one go. The colour counts are left as they
// are: a caller that starts afresh must also zero FColourUse, as FormShow and MenuUseTreeClick do.
// The test for CurveTable allows a call while there is no table.
void TCurveReportForm::FreeAllSeries() {
  CurveChart->Series.clear();
  FTags.clear();
  while (CurveTable && CurveTable->ColumnCount() > 0) CurveTable->Columns.pop_back();
}

void TCurveReportForm::FillTree(const std::string& selected) {
  QStringList names;
  for (const TObjectString& file : FileList) names << ModelTextToQt(file.Text);
  TreeFrame->Fill(names, ModelTextToQt(selected));
}

// ---- Operations ----

void TCurveReportForm::ModeChanged() {
  // The caption follows the chart's first title line. Title may have no lines, and front() on an
  // empty list is undefined, hence the test.
  CurveTable->Caption = CurveChart->Title.empty() ? std::string() : CurveChart->Title.front();
  RecalcAll();
}

// The order matters: UpdateSeries gives the series their new points, and ScaleAxes reads those
// points.
void TCurveReportForm::RecalcAll() {
  for (const auto& series : CurveChart->Series) UpdateSeries(*series);
  ScaleAxes();
  CurveTable->Invalidate();
  CurveChart->update();
}

// Fits each axis to the points of the active series, with a margin. Linear values from 2 to 10
// give 0 to 10.1, because the lower end is never above zero; a lowest value of -5 gives -5.05. A
// logarithmic axis cannot start at zero, so values from 1.1 to 10 give 1 to 11. An axis without
// usable points is set to automatic.
void TCurveReportForm::ScaleAxes() {
  for (TChartAxis* axis : {&CurveChart->LeftAxis, &CurveChart->BottomAxis}) {
    const bool horizontal = axis == &CurveChart->BottomAxis;
    const bool log = axis->Logarithmic;
    bool any = false;
    double low = 0, high = 0;
    for (const auto& series : CurveChart->Series) {
      if (!series->Active) continue;
      for (const TChartPoint& point : series->Points()) {
        const double value = horizontal ? point.X : point.Y;
        // Written as a negated test so that a NaN is skipped as well as zero and negative values.
        if (log && !(value > 0)) continue;  // a logarithmic scale has no place for them
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
      }
    }
    if (!any) {
      axis->SetAutomatic(0, 0);
      continue;
    }
    if (log) {
      axis->LogBase = 2;
      axis->SetMinMax(low / 1.1, high * 1.1);
    } else {
      axis->SetMinMax(std::min(low * 1.01, 0.0), high * 1.01);
    }
  }
}

// The plain version knows no files: it returns no lines and an empty path. DeleteClick and
// EditClick take an empty path as nothing to do and stop without a message.
std::string TCurveReportForm::LoadFileText(const std::string& /*name*/, TStringList& lines) {
  lines.clear();
  return {};
}

// Keeps FileList sorted and free of duplicates, which the binary search relies on, so entries must
// not be appended elsewhere. The comparison is by bytes, so names differing only in case are
// separate entries. Date 0 stands for unknown: adding a known file again with 0 keeps its date,
// any other value replaces it.
void TCurveReportForm::AddToFileList(const std::string& name, int64_t date) {
  const auto place = std::lower_bound(FileList.begin(), FileList.end(), name,
                                      [](const TObjectString& line, const std::string& text) { return line.Text < text; });
  if (place != FileList.end() && place->Text == name) {
    if (date != 0) place->Object = date;
    return;
  }
  FileList.insert(place, {name, date});
}

// Merges the files found into the list. It removes nothing, so scanning several masks one after
// another builds up one list.
void TCurveReportForm::AddFile(const std::string& mask, int flags) {
  TObjectStringList found;
  ListDataFiles(found, mask, flags);
  for (const TObjectString& file : found) AddToFileList(file.Text, file.Object);
}

// Splits at the first separator. With ":" as Separator, "Storms:Type A" gives the file "Storms"
// and the curve "Type A"; an item without the separator is all file name and its curve is empty. A
// curve name is cut to MaxCurveName characters.
void TCurveReportForm::SplitEntry(const std::string& item, std::string& file, std::string& curve) const {
  const size_t at = Separator.empty() ? std::string::npos : item.find(Separator);
  if (at == std::string::npos) {
    file = item;
    curve.clear();
    return;
  }
  file = item.substr(0, at);
  curve = item.substr(at + Separator.size(), MaxCurveName);
}

std::string TCurveReportForm::FilePart(const std::string& item) const {
  std::string file, curve;
  SplitEntry(item, file, curve);
  return file;
}

std::string TCurveReportForm::ItemName(QTreeWidgetItem* node) const {
  // A file whose curves are its children keeps its own name.
  return node ? QtTextToModel(TreeNodePath(node, ModelTextToQt(Separator))) : std::string();
}

// Titles are compared exactly and the first match wins. The result -1 can go straight to
// RemoveSeries, which ignores it.
int TCurveReportForm::FindSeries(const std::string& title) const {
  for (size_t i = 0; i < CurveChart->Series.size(); ++i)
    if (CurveChart->Series[i]->Title == title) return static_cast<int>(i);
  return -1;
}

int TCurveReportForm::FindTableColumn(const std::string& name) const {
  for (int i = 0; i < CurveTable->ColumnCount(); ++i)
    if (CurveTable->Column(i).Title == name) return i;
  return -1;
}

// Picks the colour in use least often, the earliest in CurveColours on a tie. From zero counts the
// first calls give red, green and blue; if green is then released while red and blue are in use,
// the next call gives green again. FColourUse must have one count for each entry of CurveColours.
TColor TCurveReportForm::TakeSeriesColour() {
  const auto least = std::min_element(FColourUse.begin(), FColourUse.end());
  ++*least;
  return CurveColours[least - FColourUse.begin()];
}

// Takes back one use counted by TakeSeriesColour. A colour from outside the palette is ignored,
// and a count does not fall below zero, which would make that colour win every later choice.
void TCurveReportForm::ReleaseSeriesColour(TColor colour) {
  const auto at = std::find(CurveColours.begin(), CurveColours.end(), colour);
  if (at != CurveColours.end() && FColourUse[at - CurveColours.begin()] > 0) --FColourUse[at - CurveColours.begin()];
}

TChartSeries& TCurveReportForm::AddCurve(const std::string& title, TColor colour, std::unique_ptr<TCurveTag> tag) {
  TChartSeries& series = CurveChart->AddSeries("Curve" + std::to_string(CurveChart->Series.size() + 1), title, colour);
  series.LineColor = colour;
  // The tag is filed under the address of the series. The chart holds its series through pointers,
  // so that address stays the same while others are added or removed.
  FTags[&series] = std::move(tag);
  return series;
}

// The tag stays owned by FTags: the pointer is good until the series is removed, and null for a
// series without one.
TCurveTag* TCurveReportForm::Tag(const TChartSeries& series) const {
  const auto found = FTags.find(&series);
  return found == FTags.end() ? nullptr : found->second.get();
}

void TCurveReportForm::RemoveSeries(int index) {
  auto& all = CurveChart->Series;
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  // The tag goes first, since its key is the address of the series that the next line destroys.
  // The series' colour and its table column are not touched here; they have ReleaseSeriesColour
  // and RemoveTableColumn.
  FTags.erase(all[index].get());
  all.erase(all.begin() + index);
}

TColData& TCurveReportForm::AddTableColumn(const std::string& title) {
  auto hydro = std::make_unique<THydro>(title);
  // The new hydrograph is handed over to the column, and this function keeps no hold on it.
  auto column = std::make_unique<TColData>(hydro.release(), &BlankUnit(), true, true, 1);
  // FindTableColumn searches by this title, so it should match the name the caller will look for.
  column->Title = title;
  return CurveTable->AddColumn(std::move(column));
}

// Finds the column by address, so of two columns with the same title just the given one goes. The
// caller's pointer is dead afterwards.
void TCurveReportForm::RemoveTableColumn(const TColData* column) {
  auto& columns = CurveTable->Columns;
  columns.erase(std::remove_if(columns.begin(), columns.end(), [column](const auto& c) { return c.get() == column; }),
                columns.end());
  CurveTable->Invalidate();
}

bool TCurveReportForm::AreaMode() const { return ShowInten->isChecked(); }

// The code decides the look. Below 0 the text is an ordinary comment; from 0 it is red and bold;
// above 0 a click on it opens help. From 9101 the number is put in front, less 9000: code 9103
// with "Bad value" shows "Error 103: Bad value". The code is kept as a property of the label for
// FileCommentClick to read.
void TCurveReportForm::ShowComment(const std::string& text, int code) {
  const std::string shown = code < 9101 ? text : "Error " + std::to_string(code - 9000) + ": " + text;
  FileComment->setText(ModelTextToQt(shown));
  FileComment->setProperty("HelpContext", code);
  QFont font = FileComment->font();
  font.setBold(code >= 0);
  FileComment->setFont(font);
  FileComment->setStyleSheet(code >= 0 ? "color: red;" : "");
  FileComment->setToolTip(code > 0 ? "Click for help" : "");
  FileComment->setCursor(code > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TCurveReportForm::FileCommentClick() {
  const int code = FileComment->property("HelpContext").toInt();
  if (code > 0) PlatformServices().Help->ShowHelpContext(code);
}

// Scans again and rebuilds the tree only when something is new: a different number of files,
// another newest file, or a later date on the same one. Otherwise the user's ticks and selection
// stay untouched.
void TCurveReportForm::RefreshFileList() {
  TNewestFile before;
  GetNewestFile(FileList, before);
  const size_t count = FileList.size();
  ScanFiles();
  TNewestFile after;
  GetNewestFile(FileList, after);
  if (FileList.size() == count && after.FileName == before.FileName && after.FileDate <= before.FileDate) return;
  for (QTreeWidgetItemIterator it(TreeFrame->Tree); *it != nullptr; ++it) TreeFrame->Uncheck(*it);
  // Drawn once with no ticks, so the old curves go before FillTree replaces the tree's contents,
  // and again afterwards for the newest file, now selected.
  RedrawCurves();
  FillTree(after.FileName);
  RedrawCurves();
}

// ---- Handlers ----

void TCurveReportForm::ModeSelectClick() { ModeChanged(); }

void TCurveReportForm::TimeIncFieldChange() { RecalcAll(); }

void TCurveReportForm::TreeFrameTreeChange(QTreeWidgetItem* node) { TreeItemSelected(node); }

void TCurveReportForm::PrintClick() {
  try {
    if (PageControl->currentWidget() == ChartTab) {
      // No print job was begun, so there is nothing to end or abort.
      if (!BeginPrintJob(Project, CurveChart->Name)) return;
      PrintState().PageNumber = 0;
      PrintText(QtTextToModel(windowTitle()), paCentre, TFontStyles().set(fsBold), 2, true);
      TRect free;
      // Asked for after the heading has been printed, so that the chart is fitted to the room then
      // free.
      GetFreeRect(0, free);
      CurveChart->PrintInto(PrintCanvas(), FitAspectRect(free, 75, false));
      EndPrintJob();
    } else if (CurveTable->ColumnCount() > 0) {
      PrintTable(*CurveTable, true, false, false, false);
    }
  } catch (const std::exception& error) {
    // Without this a failure halfway through would leave the job open.
    AbortPrintJob();
    ShowError(error);
  }
}

void TCurveReportForm::ExportClick() {
  Guarded([this] {
    if (PageControl->currentWidget() == ChartTab) {
      ExportGraphToFile(CurveChart, Project->Path, CurveChart->Title.empty() ? std::string() : CurveChart->Title.front());
    } else if (CurveTable->ColumnCount() > 0) {
      ExportTableToFile(*CurveTable, Project->Path, CurveTable->Caption + " Table", Project->ExportFullPrecision());
    }
  });
}

void TCurveReportForm::CopyClipboardClick() {
  Guarded([this] {
    if (PageControl->currentWidget() == ChartTab)
      CurveChart->CopyToClipboardMetafile();
    else
      ExportTableMetafile(*CurveTable, "clipboard.emf", false);
  });
}

void TCurveReportForm::HelpClick() { PlatformServices().Help->ShowHelpContext(HelpContext); }

// Runs just before the menu appears and after the clicked node has become the current one, so the
// commands reflect that node. Expanding and collapsing make sense only while the tree is grouped.
void TCurveReportForm::FileMenuPopup() {
  MenuUseTree->setChecked(TreeFrame->Grouped);
  MenuExpandAll->setEnabled(TreeFrame->Grouped);
  MenuCollapseAll->setEnabled(TreeFrame->Grouped);
  const bool selected = TreeFrame->Tree->currentItem() != nullptr;
  for (QAction* action : {MenuWebHelp, MenuEditFile, MenuDeleteFile}) action->setEnabled(selected);
}

void TCurveReportForm::ExpandAllClick() { TreeFrame->Tree->expandAll(); }
void TCurveReportForm::CollapseAllClick() { TreeFrame->Tree->collapseAll(); }

// Switches between the grouped tree and the plain list. Curves and colour counts start afresh,
// because the tree is filled anew. The selected file's name is read before FillTree replaces the
// nodes, and only its file part is kept, so the file is selected in the new layout too.
void TCurveReportForm::MenuUseTreeClick() {
  TreeFrame->Grouped = !TreeFrame->Grouped;
  FreeAllSeries();
  FColourUse.fill(0);
  FillTree(FilePart(ItemName(TreeFrame->Tree->currentItem())));
  RedrawCurves();
}

void TCurveReportForm::DeleteClick() {
  QTreeWidgetItem* node = TreeFrame->Tree->currentItem();
  // A curve listed under its file has a text that starts with the separator. The command concerns
  // the whole file, so it moves up to the file's node, whose children are unticked and removed
  // further down.
  if (node && node->text(0).startsWith(ModelTextToQt(Separator)) && node->parent()) node = node->parent();
  const std::string name = node ? FilePart(ItemName(node)) : std::string();
  if (name.empty()) {
    ShowMessageDlg("Please select a file first", mtInformation, mbOK);
    return;
  }
  TStringList lines;
  std::string path;
  try {
    // Loaded for the sake of the path; the lines are not used.
    path = LoadFileText(name, lines);
  } catch (const std::exception& error) {
    ShowError(error);
    return;
  }
  if (path.empty()) return;
  // A model found through the rename table reads another model's file: that file is not this
  // item's to delete.
  if (!SameText(ChangeFileExt(ExtractFileName(path), ""), name)) {
    ShowMessageDlg("Unable to delete " + name + ": it is read from " + path + ", the file of another name",
                   mtError, mbOK, {}, mrNone, 0, DeleteHelp);
    return;
  }
  if (ShowMessageDlg("Delete " + name + "?", mtConfirmation, mbYes | mbNo | mbHelp, {}, mrNone, 0, DeleteHelp) != mrYes)
    return;
  // Unlike the first question, this one passes a suppress bit. Any answer but Yes to either
  // question leaves the file, the ticks and the list as they were.
  if (ShowMessageDlg("Are you sure you want to permanently delete this file?", mtWarning, mbYes | mbNo | mbHelp, {},
                     mrYes, DeleteSuppressBit, DeleteHelp) != mrYes)
    return;
  TreeFrame->Uncheck(node);
  for (int i = 0; i < node->childCount(); ++i) TreeFrame->Uncheck(node->child(i));
  // The curves are taken down before the file is removed. If the removal then fails, the file
  // keeps its place in the list and the tree, just without its ticks.
  RedrawCurves();
  // Only the user's own file goes: a link or another user's file is named and left.
  if (!RemoveOwnFile(path)) {
    const std::string problem = OwnFileProblem(path);
    ShowMessageDlg("Unable to delete " + path + (problem.empty() ? "" : ": it is " + problem),
                   mtError, mbOK);
    return;
  }
  // Done only once the file is really gone, so the list does not lose a file that is still on
  // disk.
  FileList.erase(std::remove_if(FileList.begin(), FileList.end(), [&](const TObjectString& f) { return f.Text == name; }),
                 FileList.end());
  qDeleteAll(node->takeChildren());
  // The node, then every group left empty by it.
  while (node) {
    // The parent is read before the node is deleted, and deleting a tree item takes it out of its
    // parent, so the count that follows is up to date. A group that held only this file goes as
    // well, and so on upwards; a group with another file left ends the loop.
    QTreeWidgetItem* parent = node->parent();
    delete node;
    node = parent && parent->childCount() == 0 ? parent : nullptr;
  }
}

void TCurveReportForm::EditClick() {
  const std::string name = FilePart(ItemName(TreeFrame->Tree->currentItem()));
  if (name.empty()) {
    ShowMessageDlg("Please select a file first", mtInformation, mbOK);
    return;
  }
  if (ShowMessageDlg("This is an advanced feature - Use with care!", mtWarning, mbYes | mbNo | mbHelp, {}, mrYes,
                     EditSuppressBit, EditHelp) != mrYes)
    return;
  std::string saved;
  try {
    TStringList lines;
    const std::string path = LoadFileText(name, lines);
    if (path.empty()) return;
    TCurveEditForm editor(this, path, InstructionsFile);
    editor.exec();
    // Set as soon as the editor has been open, whether or not anything was saved.
    Edited = true;
    saved = editor.SavedName();
  } catch (const std::exception& error) {
    ShowError(error);
    return;
  }
  // Nothing was written, so the curves on show still match their files.
  if (saved.empty()) return;
  const bool known = std::any_of(FileList.begin(), FileList.end(), [&](const TObjectString& f) { return f.Text == saved; });
  if (!known) {
    AddToFileList(saved, 0);
    // A file saved under a new name has no node yet. The tree is filled again with it selected,
    // and the last line of this method draws it.
    FillTree(saved);
  } else if (QTreeWidgetItem* node = FindFileNode(saved)) {
    // Unticked and ticked again, its curves are read from the saved file: the file's own node, or
    // the ticked curves under it.
    std::vector<QTreeWidgetItem*> ticked;
    for (int i = 0; i < node->childCount(); ++i)
      if (TTreeCheckFrame::State(node->child(i)) == csChecked) ticked.push_back(node->child(i));
    // A file without curves under it is taken even when it was not ticked, so it ends up ticked
    // and the result of the edit is shown.
    if (node->childCount() == 0) ticked.push_back(node);
    bool changed = false;
    for (QTreeWidgetItem* each : ticked) {
      // The state must be read before Uncheck clears it. If nothing was ticked, there are no old
      // curves to drop and the redraw below is skipped.
      changed = changed || TTreeCheckFrame::State(each) == csChecked;
      TreeFrame->Uncheck(each);
    }
    // This redraw has to come between unticking and ticking. Without it the ticks would look
    // unchanged at the final redraw and the curves from before the edit would stay.
    if (changed) RedrawCurves();
    for (QTreeWidgetItem* each : ticked) TreeFrame->SetChecked(each, true);
  }
  RedrawCurves();
}

// Compares the full name, separators included, so a curve under a file does not match the file's
// bare name. Null when the tree has no such entry, which EditClick allows for.
QTreeWidgetItem* TCurveReportForm::FindFileNode(const std::string& name) const {
  for (QTreeWidgetItemIterator it(TreeFrame->Tree); *it != nullptr; ++it)
    if (ItemName(*it) == name) return *it;
  return nullptr;
}

void TCurveReportForm::MenuWebHelpClick() {
  const std::string name = FilePart(ItemName(TreeFrame->Tree->currentItem()));
  if (name.empty()) {
    ShowMessageDlg("Please select a file first", mtInformation, mbOK);
    return;
  }
  Guarded([&] {
    TStringList lines;
    LoadFileText(name, lines);
    std::string url;
    // Most files name no page: the user is told, rather than left wondering what happened.
    if (!TakeKeyValue(lines, "url", url) || url.empty()) {
      ShowMessageDlg("No web help is given for " + name, mtInformation, mbOK);
      return;
    }
    // A data file is outside input: only a web address may reach the desktop's opener.
    const std::string lower = LowerCase(url);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
      ShowMessageDlg("Not a web address: " + url, mtError, mbOK);
      return;
    }
    PlatformServices().Shell->ShellOpen(url);
  });
}

bool TCurveReportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FileComment && event->type() == QEvent::MouseButtonRelease) {
    RunHandler([this] { FileCommentClick(); });
    return false;
  }
  if (event->type() == QEvent::Wheel) {
    // Over the table's scroll box the wheel scrolls it by 15 pixels a notch.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application's filter sees the events of all its objects, some of which are not widgets,
    // so the cast can give null. Events outside the table's scroll box go on as usual.
    if (widget && (widget == TableScrollBox || TableScrollBox->isAncestorOf(widget))) {
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      QScrollBar* bar = TableScrollBox->verticalScrollBar();
      // A wheel turn away from the user has a positive delta and lowers the bar's value: 240, two
      // notches, moves the table 30 pixels towards its top. The scroll bar itself keeps the value
      // within its range.
      bar->setValue(bar->value() - delta / 120 * 15);
      // The event ends here; passed on, it would make the scroll area scroll a second time by its
      // own step.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
