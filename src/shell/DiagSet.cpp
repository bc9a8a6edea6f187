// The diagram settings dialog and its symbol size details.
#include "shell/DiagSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "platform/Exception.h"
#include "platform/qt/QtServices.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "forms/ImagePick.h"
#include "forms/Input1.h"
#include "forms/Input6.h"
#include "shell/Main.h"
#include "shell/UpDownArrows.h"

namespace {

const char* const SymbolUnit = "SymbolSize";
const char* const PositionUnit = "XYpos";
constexpr double PairFactor = 1.3;  // symbols keep this many sizes between their centres

TInput1Frame* Input(QWidget* parent, const char* caption, const char* unit, const char* hint) {
  auto* frame = new TInput1Frame(parent, QString::fromLatin1(caption), unit);
  frame->setToolTip(QString::fromLatin1(hint));
  return frame;
}

QCheckBox* Check(QWidget* parent, const char* caption, const char* hint) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setToolTip(QString::fromLatin1(hint));
  return box;
}

}  // namespace

// ---- Diagram settings ----

TDiagSetForm::TDiagSetForm(QWidget* parent, TProject* project) : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Diagram Settings"));
  auto* layout = new QVBoxLayout(ClientArea);
  auto* symbolRow = new QHBoxLayout();
  SymbolSize = Input(ClientArea, "&Symbol Size:", SymbolUnit, "Size of symbols on routing diagram");
  MinimumLabel = new QLabel(ClientArea);
  MaximumLabel = new QLabel(ClientArea);
  btnDetails = new QPushButton(QStringLiteral("Details..."), ClientArea);
  btnDetails->setAutoDefault(false);
  symbolRow->addWidget(SymbolSize);
  symbolRow->addWidget(MinimumLabel);
  symbolRow->addWidget(MaximumLabel);
  symbolRow->addWidget(btnDetails);
  layout->addLayout(symbolRow);
  auto* nameRow = new QHBoxLayout();
  auto* nameCaption = new QLabel(QStringLiteral("&Name Height:"), ClientArea);
  NameHeight = new QLineEdit(ClientArea);
  NameHeight->setToolTip(QStringLiteral("Size on node name on diagram"));
  nameCaption->setBuddy(NameHeight);
  // The text stays the plain edit's, so anything typed there is checked by OK.
  UpDownNameHeight = new TUpDownArrows(ClientArea, NameHeight, 0, MaxNameHeight);
  nameRow->addWidget(nameCaption);
  nameRow->addWidget(NameHeight);
  nameRow->addWidget(UpDownNameHeight);
  nameRow->addWidget(new QLabel(QStringLiteral("Percent"), ClientArea));
  nameRow->addStretch(1);
  layout->addLayout(nameRow);
  auto* gridRow = new QHBoxLayout();
  GridSize = Input(ClientArea, "&Grid Size:", "GridSize", "Diagram grid spacing");
  GridShow = Check(ClientArea, "Sh&ow Grid", "Display grid on routing diagram");
  GridSnap = Check(ClientArea, "Sn&ap to Grid", "Snap cursor to grid");
  gridRow->addWidget(GridSize);
  gridRow->addWidget(GridShow);
  gridRow->addWidget(GridSnap);
  layout->addLayout(gridRow);
  BG = new TImagePickFrame(ClientArea, QStringLiteral("File to be used for diagram background image"),
                           QStringLiteral("Use OLE to handle extended graphics formats"));
  layout->addWidget(BG);
  auto* position = new QGroupBox(QStringLiteral("Background Position"), ClientArea);
  auto* positionLayout = new QGridLayout(position);
  BGleft = Input(position, "&Left:", PositionUnit, "Position for left edge of background image");
  BGwidth = Input(position, "&Width:", PositionUnit, "Display background at this width");
  BGbottom = Input(position, "&Bottom:", PositionUnit, "Position for bottom edge of background image");
  BGheight = Input(position, "H&eight:", PositionUnit, "Display background at this height");
  positionLayout->addWidget(BGleft, 0, 0);
  positionLayout->addWidget(BGwidth, 0, 1);
  positionLayout->addWidget(BGbottom, 1, 0);
  positionLayout->addWidget(BGheight, 1, 1);
  layout->addWidget(position);
  auto* showRow = new QHBoxLayout();
  BGshow = Check(ClientArea, "Show Ba&ckground", "Show background image on screen");
  BGprint = Check(ClientArea, "&Print Background", "Show background image on printed reports");
  BGframe = Check(ClientArea, "&Frame Background", "Draw frame around printed background image");
  for (QCheckBox* box : {BGshow, BGprint, BGframe}) showRow->addWidget(box);
  layout->addLayout(showRow);
  connect(BGwidth->Field, &QLineEdit::textEdited, this, &TDiagSetForm::WidthOnChange);
  connect(btnDetails, &QPushButton::clicked, this, &TDiagSetForm::btnDetailsClick);
}

TDiagSetForm::~TDiagSetForm() { BG->FreePreview(); }

void TDiagSetForm::FormShow() {
  TDialog1Form::FormShow();
  TProject& project = *MyProject;
  SymbolSize->SetValue(project.NodeDiam);
  SymbolSize->SetFocus();
  MaximumSize = project.SuggestedNodeDiam();
  MinimumLabel->setText(ModelTextToQt("Minimum: " + SymbolSize->GetUnit()->FormatValue(SymbolSize->GetUnit()->Resolution(), false)));
  MaximumLabel->setText(ModelTextToQt("Maximum: " + SymbolSize->GetUnit()->FormatValue(MaximumSize, false)));
  NameHeight->setText(QString::number(project.NameHeight));
  {
    const QSignalBlocker quiet(UpDownNameHeight);
    UpDownNameHeight->setValue(project.NameHeight);
  }
  GridSize->SetValue(project.GridSize);
  GridShow->setChecked(project.GridShow);
  GridSnap->setChecked(project.GridSnap);
  BG->SetFileText(project.BGFile);
  BGleft->SetValue(project.BGArea.X1);
  BGwidth->SetValue(project.BGArea.X2 - project.BGArea.X1);
  BGbottom->SetValue(project.BGArea.Y1);
  BGheight->SetValue(project.BGArea.Y2 - project.BGArea.Y1);
  BGshow->setChecked(project.BGShow);
  BGprint->setChecked(project.BGPrint);
  BGframe->setChecked(project.BGFrame);
  BG->UseOLE->setChecked(project.BGole);
  BG->OnImageChanged = [this] { AspectRule(); };
  BG->Bind();
}

void TDiagSetForm::AspectRule() {
  if (!BG->Preview || !(BG->Preview->AspectRatio > 0)) return;
  BGshow->setChecked(true);
  try {
    BGheight->SetValue(BGwidth->GetValue() * BG->Preview->AspectRatio);
  } catch (const std::exception&) {
    // A width being typed may not read yet: the height follows once it does.
  }
}

void TDiagSetForm::WidthOnChange() {
  if (BG->Preview) AspectRule();
  else BG->ReloadIfChanged();
}

void TDiagSetForm::btnDetailsClick() {
  TSymbolSizeForm details(this, MyProject);
  details.exec();
}

void TDiagSetForm::btnOKClick() {
  TDiagSettings read;
  if (!TryInput([&] {
        SymbolSize->SetFocus();
        read.NodeDiam = SymbolSize->GetValue();
        const TUnit& unit = *SymbolSize->GetUnit();
        // A size of 0 would divide the view's zoom limit by zero and make every symbol vanish.
        if (read.NodeDiam < unit.Resolution())
          throw Exception("Symbol Size can't be less than " + unit.FormatValue(unit.Resolution(), false));
        if (read.NodeDiam > MaximumSize)
          throw Exception("Symbol Size can't exceed " + unit.FormatValue(MaximumSize, false));
        NameHeight->setFocus();
        read.NameHeight = StrToInt(Trim(QtTextToModel(NameHeight->text())));
        if (read.NameHeight < 0 || read.NameHeight > MaxNameHeight) throw Exception("Invalid Name Height");
        GridSize->SetFocus();
        read.GridSize = GridSize->GetValue();
        read.GridShow = GridShow->isChecked();
        read.GridSnap = GridSnap->isChecked();
        read.BGFile = BG->FileText();
        BGleft->SetFocus();
        read.BGArea.X1 = BGleft->GetValue();
        BGwidth->SetFocus();
        read.BGArea.X2 = read.BGArea.X1 + BGwidth->GetValue();
        if (!(read.BGArea.X2 > read.BGArea.X1)) throw Exception("Width must be greater than zero");
        BGbottom->SetFocus();
        read.BGArea.Y1 = BGbottom->GetValue();
        BGheight->SetFocus();
        read.BGArea.Y2 = read.BGArea.Y1 + BGheight->GetValue();
        if (!(read.BGArea.Y2 > read.BGArea.Y1)) throw Exception("Height must be greater than zero");
        read.BGole = BG->UseOLE->isChecked() && !read.BGFile.empty();
        read.BGShow = BGshow->isChecked();
        read.BGPrint = BGprint->isChecked();
        read.BGFrame = BGframe->isChecked();
      }))
    return;
  Result = read;
  accept();
}

// ---- Symbol size details ----

TSymbolSizeForm::TSymbolSizeForm(QWidget* parent, TProject* project) : TDialog1Form(parent, project) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Symbol Size"));
  btnCancel->hide();
  auto* layout = new QVBoxLayout(ClientArea);
  CurrentLabel = new QLabel(ClientArea);
  MaximumLabel = new QLabel(ClientArea);
  Explanation = new QLabel(
      QStringLiteral("The maximum allowed symbol size is limited by the closest nodes in the routing "
                     "diagram.  These closest nodes have been selected on the routing diagram and "
                     "listed below."),
      ClientArea);
  Explanation->setWordWrap(true);
  btnOne = new QRadioButton(QStringLiteral("Select ONE node in each pair"), ClientArea);
  btnBoth = new QRadioButton(QStringLiteral("Select BOTH nodes in each pair"), ClientArea);
  btnOne->setChecked(true);
  ScanRadius = new TInput6Frame(ClientArea, QStringLiteral("Scan Radius"), SymbolUnit);
  NodeList = new QListWidget(ClientArea);
  NodeList->setMinimumHeight(160);
  for (QWidget* widget : std::initializer_list<QWidget*>{CurrentLabel, MaximumLabel, Explanation, btnOne,
                                                          btnBoth, ScanRadius, NodeList})
    layout->addWidget(widget);
  connect(btnOne, &QRadioButton::clicked, this, &TSymbolSizeForm::Scan);
  connect(btnBoth, &QRadioButton::clicked, this, &TSymbolSizeForm::Scan);
  connect(ScanRadius->Field, &QLineEdit::textChanged, this, [this] {
    if (isVisible()) Scan();
  });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TSymbolSizeForm::FormShow() {
  TDialog1Form::FormShow();
  TProject& project = *MyProject;
  const TUnit& unit = *ScanRadius->GetUnit();
  const double suggested = project.SuggestedNodeDiam();
  CurrentLabel->setText(ModelTextToQt("Current Symbol Size: " + unit.FormatValue(project.NodeDiam, false)));
  MaximumLabel->setText(ModelTextToQt("Maximum Symbol Size: " + unit.FormatValue(suggested, false)));
  const double radius = PairFactor * suggested + unit.Resolution();
  ScanRadius->Increment = std::max(unit.Resolution(), radius / 10);
  ScanRadius->Field->blockSignals(true);
  ScanRadius->SetValue(radius);
  ScanRadius->Field->blockSignals(false);
  Scan();
}

void TSymbolSizeForm::Scan() {
  NodeList->clear();
  double radius = 0;
  try {
    radius = ScanRadius->GetValue();
  } catch (const std::exception&) {
    NodeList->addItem(QStringLiteral("Invalid radius!"));
    return;
  }
  NodeList->addItem(QStringLiteral("Working..."));
  const int pairs = MyProject->SelectCloseNodes(btnBoth->isChecked(), radius);
  NodeList->clear();
  if (pairs == 0) {
    NodeList->addItem(QStringLiteral("None found!"));
    return;
  }
  for (const TNode* node : MyProject->Nodes)
    if (node->Selected) NodeList->addItem(ModelTextToQt(node->Number));
  if (TMainForm* main = MainForm()) main->ZoomToSelection();
}

// ---- Applying ----

bool EditDiagramSettings(TProject& project) {
  TDiagSetForm form(QApplication::activeWindow(), &project);
  if (form.exec() != QDialog::Accepted) return false;
  const TDiagSettings& read = form.Result;
  TMainForm* main = MainForm();
  if (main) main->ActivateProject(&project);
  project.SetNodeDiam(read.NodeDiam);
  if (project.Display) project.Display->Scale = std::min(project.Display->Scale, 100 / read.NodeDiam);
  project.SetNameHeight(read.NameHeight);
  project.SetGridSize(read.GridSize);
  project.SetGridShow(read.GridShow);
  project.SetGridSnap(read.GridSnap);
  project.SetBGFile(read.BGFile);
  project.SetBGOle(read.BGole);
  project.SetBGArea(read.BGArea);
  project.SetBGShow(read.BGShow);
  project.SetBGPrint(read.BGPrint);
  project.SetBGFrame(read.BGFrame);
  if (main) main->panDiagramResize();
  return true;
}
