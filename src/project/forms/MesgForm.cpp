// The message window: the Qt list, buttons, pop-up menu and progress bar over the message log.
#include "project/forms/MesgForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "platform/Services.h"
#include "platform/TextCodec.h"
#include "platform/WorkStop.h"
#include "platform/qt/QtServices.h"
#include "project/PrintJob.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "project/forms/FormUtils.h"

namespace {

// Shows the message log in a list and lets the user act on a line. The log pushes text in through
// ResetLines, AddLines and ShowLastLine, and each list item keeps its tagged line beside the text
// shown. Clicks and menu commands go the other way: SelectedItem decodes the selected item's
// tagged line into its node, project, entity and help number, and the handler passes these to the
// host, the main window or the help service. An unattended window does not bring itself up and
// writes what it is told to stderr instead. FormName is also the name the placement is stored
// under, so changing it loses a saved position.
constexpr const char* FormName = "MesgForm";
constexpr const char* ListHint = "Click any message for details - Right-Click for options";
constexpr int LineRole = Qt::UserRole;  // the tagged line, Windows-1252 bytes
const QColor Silver(0xC0, 0xC0, 0xC0);

// Set by the constructor and cleared by the destructor, so MessageWindow returns null while there
// is no window.
TMesgForm* Instance = nullptr;

// Log text is Windows-1252 and has to be converted before Qt shows it.
QString ToQt(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// Draws each line in its kind's colour on the list's silver; a selected line inverted.
class TMesgLineDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The colour is worked out from the stored line at each paint, so nothing about it needs to be
    // kept in the item.
    const std::string line = index.data(LineRole).toByteArray().toStdString();
    const QColor color = TMesgForm::LineColor(MesgLineText(line));
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The view hands the same painter to the next item, so the pen and font set here must not
    // outlast this call.
    painter->save();
    painter->fillRect(option.rect, selected ? color : Silver);
    painter->setPen(selected ? Silver : color);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  // One line of text: the text height of the list's font (ascent and descent, as for "O").
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays as the base class measured it, so long lines
    // can still be scrolled sideways.
    size.setHeight(QFontMetrics(option.font).height());
    return size;
  }
};

QPushButton* NewButton(QWidget* parent, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

QAction* NewMenuItem(QMenu* menu, const char* caption) {
  return menu->addAction(QString::fromUtf8(caption));
}

}  // namespace

TMesgForm* MessageWindow() { return Instance; }

TMesgForm::TMesgForm(bool unattended, QWidget* parent)
    : QWidget(parent, Qt::Window), Unattended(unattended) {
  // The controls must exist before their signals are connected. The log is given the window last,
  // because from then on it may call the methods that use the list, the progress bar and the Stop
  // button.
  setWindowTitle(QStringLiteral("Messages"));
  CreateControls();
  ConnectHandlers();
  RestoreFormPlacement(this, FormName, QSize(560, 220));
  Instance = this;
  MessageLog().SetWindow(this);
}

TMesgForm::~TMesgForm() {
  // The log lets go first, so it cannot call into a window that is being taken down. The placement
  // can still be read here, as the QWidget part is destroyed only after this body.
  MessageLog().SetWindow(nullptr);
  if (Instance == this) Instance = nullptr;
  SaveFormPlacement(this, FormName);
}

void TMesgForm::CreateControls() {
  // The controls get this window or one of its children as parent, so Qt deletes them with it and
  // the destructor need not.
  MesgList = new QListWidget(this);
  QFont listFont = MesgList->font();
  listFont.setBold(true);
  MesgList->setFont(listFont);
  QPalette palette = MesgList->palette();
  palette.setColor(QPalette::Base, Silver);
  MesgList->setPalette(palette);
  MesgList->setItemDelegate(new TMesgLineDelegate(MesgList));
  // The view may measure one item and use that size for the rest, which holds because the delegate
  // gives each line the same height. Lines of differing height would need this turned off.
  MesgList->setUniformItemSizes(true);
  MesgList->setContextMenuPolicy(Qt::CustomContextMenu);
  // Without tracking, the viewport would get mouse moves only while a button is held, and
  // eventFilter could not refresh the hint on a plain hover.
  MesgList->viewport()->setMouseTracking(true);
  MesgList->viewport()->installEventFilter(this);

  MessageMenu = new QMenu(this);
  MenuDetails = NewMenuItem(MessageMenu, "Show Details");
  MenuEntityFind = NewMenuItem(MessageMenu, "Find Entity");
  MenuNodeFind = NewMenuItem(MessageMenu, "Find Node");
  MenuNodeReport = NewMenuItem(MessageMenu, "Node Report");
  MenuNodeEdit = NewMenuItem(MessageMenu, "Edit Node...");
  MenuCalcSet = NewMenuItem(MessageMenu, "Calculation Settings...");

  btnCopy = NewButton(this, "&Copy", "Copy current messages to clipboard");
  btnPrint = NewButton(this, "&Print", "Print current messages");
  btnGroup = NewButton(this, "&Group", "Group messages by type");
  btnShowAll = NewButton(this, "Show &All", "Show messages for all nodes");
  btnHelp = NewButton(this, "&Help", "Get help with message window");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(MesgProgressMin, MesgProgressMax);
  ProgressBar->setValue(MesgProgressMin);
  ProgressBar->setTextVisible(false);
  ProgressBar->setToolTip(QStringLiteral("Calculation progress"));
  btnStop = NewButton(this, "&Stop", "Stop the calculation (Esc)");
  // Hidden until ShowStop(true).
  btnStop->hide();
  // While a calculation runs, this window alone paints, and its Stop alone takes clicks.
  MarkProgressWindow(this);
  MarkStopButton(btnStop);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {btnCopy, btnPrint, btnGroup, btnShowAll, btnHelp})
    buttons->addWidget(button);
  // The bar has the only stretch in the row, so it takes up the width the buttons leave.
  buttons->addWidget(ProgressBar, 1);
  buttons->addWidget(btnStop);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MesgList, 1);
  layout->addLayout(buttons);
}

void TMesgForm::ConnectHandlers() {
  connect(MesgList, &QListWidget::itemClicked, this, &TMesgForm::MesgListClick);
  connect(MesgList, &QWidget::customContextMenuRequested, this, &TMesgForm::MesgListContextPopup);
  connect(MenuDetails, &QAction::triggered, this, &TMesgForm::MenuDetailsClick);
  connect(MenuEntityFind, &QAction::triggered, this, &TMesgForm::MenuEntityFindClick);
  connect(MenuNodeFind, &QAction::triggered, this, &TMesgForm::MenuNodeFindClick);
  connect(MenuNodeReport, &QAction::triggered, this, &TMesgForm::MenuNodeReportClick);
  connect(MenuNodeEdit, &QAction::triggered, this, &TMesgForm::MenuNodeEditClick);
  connect(MenuCalcSet, &QAction::triggered, this, &TMesgForm::MenuCalcSetClick);
  connect(btnCopy, &QPushButton::clicked, this, &TMesgForm::btnCopyClick);
  connect(btnPrint, &QPushButton::clicked, this, &TMesgForm::btnPrintClick);
  connect(btnGroup, &QPushButton::clicked, this, &TMesgForm::btnGroupClick);
  connect(btnShowAll, &QPushButton::clicked, this, &TMesgForm::btnShowAllClick);
  connect(btnHelp, &QPushButton::clicked, this, &TMesgForm::btnHelpClick);
  connect(btnStop, &QPushButton::clicked, this, [] { AskToStopWork(); });
}

// The test is case-sensitive and the first match decides: a line with both "Note" and "Warn" comes
// out green. A line with none of the words is black.
QColor TMesgForm::LineColor(const std::string& text) {
  if (Contains(text, "Note")) return QColor(0x00, 0x80, 0x00);
  // Dark amber: yellow on the list's silver could hardly be read.
  if (Contains(text, "Hint")) return QColor(0x80, 0x50, 0x00);
  if (Contains(text, "Warn")) return QColor(0xFF, 0x00, 0x00);
  return QColor(0x00, 0x00, 0x00);
}

// ---- The model's view of the window ----

void TMesgForm::ResetLines(const std::string& caption) {
  MesgList->clear();
  setWindowTitle(ToQt(caption));
}

void TMesgForm::AddLines(std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    auto* item = new QListWidgetItem(ToQt(MesgLineText(line)));
    // The item shows the text without its tags, but the tagged line must go with it: painting,
    // copying, printing and SelectedItem read this role.
    item->setData(LineRole, QByteArray::fromStdString(line));
    MesgList->addItem(item);
  }
}

void TMesgForm::ShowLastLine() {
  // An unattended run must not open a window.
  if (Unattended) return;
  // A hidden window is shown and a minimized one restored, so the newest message is in sight.
  if (!isVisible()) show();
  if (isMinimized()) showNormal();
  MesgList->scrollToBottom();
}

// The paint itself waits for the interface's turn (a calculation gives it a few times a second),
// and skips a window nobody sees.
void TMesgForm::Repaint() { update(); }

void TMesgForm::SetProgressPosition(int position) { ProgressBar->setValue(position); }

void TMesgForm::ShowStop(bool shown) { btnStop->setVisible(shown); }

void TMesgForm::Tell(const std::string& line) {
  // The counterpart of ShowLastLine: it speaks only when the window stays silent.
  if (!Unattended) return;
  std::fputs(("Pluvexis: " + ModelTextToTerminal(line) + "\n").c_str(), stderr);
  // Flushed at once, so the line is out even if the process ends abruptly afterwards.
  std::fflush(stderr);
}

// ---- Lines and their references ----

void TMesgForm::SelectedItem(TMesgItems& items) const {
  const QListWidgetItem* item = MesgList->currentItem();
  // The current item can be unselected, for instance after btnGroupClick clears the selection.
  // Such a line counts as no choice, and the callers get empty items.
  if (item == nullptr || !item->isSelected()) {
    items = TMesgItems{};
    return;
  }
  items = DecodeMesgLine(item->data(LineRole).toByteArray().toStdString());
}

void TMesgForm::MesgListClick() {
  TMesgItems items;
  SelectedItem(items);
  // A node takes precedence over a drawing entity when the line refers to both. Help is tested
  // apart from these, so one click can select a node and open a help topic.
  if (items.Node != nullptr)
    MesgHost().SelectNodeOnly(items.Node);
  else if (!items.EntityID.empty() && items.Project != nullptr)
    MesgHost().TrackDrawingEntity(items.Project, items.EntityID);
  if (items.HelpNumber != 0)
    PlatformServices().Help->ShowHelpContext(MesgHelpContext(items.HelpNumber));
}

bool TMesgForm::PrepareMessageMenu(const QPoint& listPosition) {
  QListWidgetItem* item = MesgList->itemAt(listPosition);
  if (item == nullptr) return false;
  // The menu handlers get no position and read the selected line, so the line under the pointer
  // must become the current one before the menu opens.
  MesgList->setCurrentItem(item);
  TMesgItems items;
  SelectedItem(items);
  const bool editable = items.Project != nullptr && !items.Project->ReadOnly;
  // Offered only for a line that names no node; a line with a node gets the node commands instead.
  // Both this and Edit Node need a project that is not read-only.
  MenuCalcSet->setVisible(items.Node == nullptr && editable);
  MenuNodeFind->setVisible(items.Node != nullptr);
  MenuNodeEdit->setVisible(items.Node != nullptr && editable);
  MenuNodeReport->setVisible(items.Node != nullptr);
  // Finding an entity goes through the line's project: without one there is nothing to ask.
  MenuEntityFind->setVisible(!items.EntityID.empty() && items.Project != nullptr);
  MenuDetails->setVisible(items.HelpNumber != 0);
  // False when the line offers no command, and the caller then opens no empty menu.
  for (const QAction* action : MessageMenu->actions())
    if (action->isVisible()) return true;
  return false;
}

void TMesgForm::MesgListContextPopup(const QPoint& listPosition) {
  // The position is relative to the viewport, not to the list with its frame, so it is mapped from
  // there. The call returns at once, and the chosen action runs its handler later.
  if (PrepareMessageMenu(listPosition))
    MessageMenu->popup(MesgList->viewport()->mapToGlobal(listPosition));
}

void TMesgForm::MenuEntityFindClick() {
  TMesgItems items;
  SelectedItem(items);
  // The conditions are tested again because the selection is decoded afresh when the command runs.
  if (items.Project != nullptr && !items.EntityID.empty())
    MesgHost().FindDrawingEntity(items.Project, items.EntityID);
}

void TMesgForm::MenuNodeFindClick() {
  TMesgItems items;
  SelectedItem(items);
  if (items.Node != nullptr) ShellServices().MainWindow->PanToNode(items.Node, true);
}

void TMesgForm::MenuNodeReportClick() {
  TMesgItems items;
  SelectedItem(items);
  if (items.Node != nullptr) MesgHost().ShowNodeReport(items.Node);
}

void TMesgForm::MenuNodeEditClick() {
  TMesgItems items;
  SelectedItem(items);
  if (items.Node != nullptr && !items.Project->ReadOnly) MesgHost().EditNode(items.Node);
}

void TMesgForm::MenuCalcSetClick() {
  TMesgItems items;
  SelectedItem(items);
  // The same limits as for showing the item, less the node test.
  if (items.Project != nullptr && !items.Project->ReadOnly)
    ShellServices().MainWindow->ShowCalcSettings(items.Project);
}

// ---- Buttons ----

void TMesgForm::btnCopyClick() {
  std::string text;
  for (int row = 0; row < MesgList->count(); ++row) {
    // The break goes between lines, not after the last: two messages give "a\r\nb".
    if (row > 0) text += "\r\n";
    // Taken from the stored line rather than the shown text, so it is still in the log's own
    // encoding.
    text += MesgLineText(MesgList->item(row)->data(LineRole).toByteArray().toStdString());
  }
  PlatformServices().Clipboard->SetText(text);
}

void TMesgForm::btnPrintClick() {
  if (MesgList->count() > 0) PrintMessages();
}

void TMesgForm::PrintMessages() {
  TPrintJobService& job = PrintJobService();
  try {
    // When the job does not start there is nothing to end or abort, so this returns straight away.
    if (!job.BeginPrintJob("Messages", MesgProject())) return;
    // The caption is printed centred and bold as a heading, with an empty line below it.
    job.PrintText(MessageLog().Caption(), TPrintAlign::Center, TFontStyles().set(fsBold), 1);
    job.PrintText("", TPrintAlign::Left, {}, 0);
    for (int row = 0; row < MesgList->count(); ++row) {
      const std::string text =
          MesgLineText(MesgList->item(row)->data(LineRole).toByteArray().toStdString());
      TFontStyles styles;
      // Print marks the kinds by style instead of colour: hints italic, warnings bold italic, the
      // rest plain. The colon makes this test narrower than the one in LineColor.
      if (Contains(text, "Hint:")) styles.set(fsItalic);
      if (Contains(text, "Warning:")) styles.set(fsItalic).set(fsBold);
      job.PrintText(text, TPrintAlign::Left, styles, 0);
    }
    job.EndPrintJob();
  } catch (const Exception& error) {
    // The job is abandoned before the error box opens, so no half-printed job stays open while the
    // user reads it.
    job.AbortPrintJob();
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
}

void TMesgForm::btnGroupClick() {
  // Grouping rearranges the messages, so the old selection is dropped first.
  MesgList->clearSelection();
  MessageLog().Group();
}

void TMesgForm::btnShowAllClick() { MessageLog().ShowAll(); }

void TMesgForm::btnHelpClick() { PlatformServices().Help->ShowHelpContext(HelpContext); }

// ---- Hints and placement ----

void TMesgForm::UpdateListHint() {
  // The setting is read on each call, and an empty tool tip turns the hint off.
  MesgList->setToolTip(Settings().HelpReminder ? QString::fromUtf8(ListHint) : QString());
}

void TMesgForm::showEvent(QShowEvent* event) {
  // Sets the hint before the window appears, so it is right without waiting for a mouse move.
  UpdateListHint();
  QWidget::showEvent(event);
}

bool TMesgForm::eventFilter(QObject* watched, QEvent* event) {
  // Refreshing on these events lets a change of the HelpReminder setting take effect while the
  // window stays open.
  if (watched == MesgList->viewport() &&
      (event->type() == QEvent::MouseMove || event->type() == QEvent::ToolTip))
    UpdateListHint();
  // The event is only watched: the base class's answer is passed on, so the list still handles it.
  return QWidget::eventFilter(watched, event);
}
