// The unit-hydrograph chooser.
#include "editors/UHPick.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "reports/UHReport.h"
#include "runoff/UH.h"
#include "forms/AppException.h"
#include "forms/FrameProject.h"
#include "forms/Input2.h"


namespace {

// "<prefix> K= 0.7500,  <prefix> Peak Factor= 484.0"
std::string PeakFactorLine(const char* prefix, double k, double peakFactor) {
  char text[160];
  // Output is bounded by the buffer: a line over 159 characters would be cut, not overrun it. The
  // prefix is printed twice.
  std::snprintf(text, sizeof text, "%s K= %.4f,  %s Peak Factor= %.1f", prefix, k, prefix, peakFactor);
  return text;
}

}  // namespace

TUHPickFrame::TUHPickFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  UHframe = new TInput2Frame(this, QStringLiteral("&Unit Hydrograph:"));
  ViewUH = new QPushButton(QStringLiteral("&View UH"), this);
  // In a dialog Qt makes push buttons auto-default; turning that off keeps Enter in the list from
  // opening the viewer.
  ViewUH->setAutoDefault(false);
  UHComment = new QLabel(QStringLiteral("UH Comment"), this);
  PFComment1 = new QLabel(QStringLiteral("PF Comment 1"), this);
  PFcomment2 = new QLabel(QStringLiteral("PF Comment 2"), this);
  UHComment->setWordWrap(true);
  layout->addWidget(UHframe, 0, 0);
  layout->addWidget(ViewUH, 0, 1);
  layout->addWidget(UHComment, 1, 0, 1, 2);
  layout->addWidget(PFComment1, 2, 0, 1, 2);
  layout->addWidget(PFcomment2, 3, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  connect(UHframe->Field, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { UHFieldChange(); }); });
  connect(ViewUH, &QPushButton::clicked, this, [this] { RunHandler([this] { ViewUHClick(); }); });
}

TUHPickFrame::~TUHPickFrame() = default;

// The project is looked up on first need and then kept, so later calls cost only the null tests.
void TUHPickFrame::EnsureProject() {
  if (FProject == nullptr) FProject = GetFrameProject(this);
  if (FProject == nullptr) throw InternalError("MyProject not defined");
}

void TUHPickFrame::Fill(const std::string& name) {
  EnsureProject();
  {
    // Filling the list and setting its text can change the current index, and each change would
    // run Load. Signals stay blocked to the end of this block, and the single Load after it reads
    // the final choice.
    const QSignalBlocker quiet(UHframe->Field);
    UHframe->AddDataFiles(GetUnitHydrographFolder() + "*.puh", 0);
    // An empty path would leave the bare pattern "*.puh", which names no project folder.
    if (!FProject->Path.empty()) UHframe->AddDataFiles(FProject->Path + "*.puh", 0);
    if (!name.empty()) UHframe->AddItem(name);
    UHframe->SetText(name);
  }
  Load();
}

std::string TUHPickFrame::GetUHName() const { return UHframe->GetText(); }

// Pointers handed out earlier by UnitHydro() are invalid after this, and so after every Load.
void TUHPickFrame::FreeUH() { FUH.reset(); }

void TUHPickFrame::UHFieldChange() { Load(); }

// The old unit hydrograph goes first, so a failed load cannot leave the previous one looking like
// the current choice. Errors end up in the comment label and are not passed to the caller;
// UnitHydro() returning null is the sign of failure.
void TUHPickFrame::Load() {
  FreeUH();
  try {
    EnsureProject();
    FUH = std::make_unique<TUnitHydro>(GetUHName(), *FProject);
    UHComment->setText(ModelTextToQt(FUH->Comment));
    // Clears the red left by an earlier failed load.
    UHComment->setStyleSheet({});
    double k = 0, peakFactor = 0;
    FUH->PeakFactor(false, k, peakFactor);
    PFComment1->setText(QString::fromStdString(PeakFactorLine("SCS", k, peakFactor)));
    // The second call reuses k and peakFactor, so the first line must be built before it.
    FUH->PeakFactor(true, k, peakFactor);
    PFcomment2->setText(QString::fromStdString(PeakFactorLine("True", k, peakFactor)));
  } catch (const std::exception& error) {
    // The owner sees that nothing loaded; the reason shows here.
    FUH.reset();
    // A carriage return in the message becomes a line feed, which the label shows as a line break.
    UHComment->setText(ModelTextToQt(error.what()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    UHComment->setStyleSheet(QStringLiteral("color: red"));
    PFComment1->clear();
    PFcomment2->clear();
  }
}

void TUHPickFrame::ViewUHClick() {
  const std::string name = GetUHName();
  // The viewer may add, edit or delete unit hydrographs: the list is read again afterwards.
  ShowUHViewer(FProject, {}, name, window());
  // The name was copied before the viewer opened, so the same choice is selected again. If its
  // file was deleted meanwhile, Fill still lists the name and Load tries it afresh.
  Fill(name);
}
