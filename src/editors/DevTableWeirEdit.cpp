// The broad-crested, custom and asymmetrical weir dialogs.
#include "editors/DevTableWeirEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "editors/ChamberPrefabSelect.h"
#include "editors/FieldValues.h"
#include "editors/SketchBox.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "reports/Dutils.h"
#include "routing/ChamberPrefab.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

TStringList ReadDataFile(const char* name) { return ReadTextLines(Settings().DataFolder + name); }

// The value of the invert field; none while it is blank or does not read.
std::optional<double> InvertValue(TInput1Frame* invert) {
  if (invert->GetText().empty()) return std::nullopt;
  try {
    return invert->GetValue();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Asks, when an invert is set, whether the table really holds values measured from it (word:
// "HEAD" or "HEIGHT"); true to close the dialog.
bool ConfirmValuesAboveInvert(const char* word, int suppressBit, int helpContext) {
  return ShowMessageDlg(std::string("When you specify an Invert Elevation, make sure the\rtable contains ") + word +
                            " values, measured from the invert!\r\rIf you want to enter Elevation values in the "
                            "table,\rset the Invert Elevation to zero.",
                        mtWarning, mbOK | mbCancel, {}, mrOk, suppressBit, helpContext) == mrOk;
}

}  // namespace

void FollowInvert(TInput1Frame* invert, TInput3Frame* table, int column, const std::string& heightSetting) {
  const std::optional<double> value = InvertValue(invert);
  if (!value) return;
  const std::string wanted = *value != 0 ? heightSetting : std::string("Elev Elev");
  if (table->GetColumnTitle(column) == FirstWord(wanted)) return;
  table->SetColumnUnit(column, wanted, true);
}

// ---- Broad-crested rectangular weir ----

TDevBCRWeditForm::TDevBCRWeditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  ReadBreadthTable(ReadDataFile(BreadthTableFile), *project, Breadths);
  ReadProfileTable(ReadDataFile(ProfileTableFile), *project, Profiles);
  Invert->setToolTip(QStringLiteral("Crest elevation"));
  Length1 = AddSpin("Crest &Length:", "CrestLen", "Crest length perpendicular to flow");
  Breadth = AddSpin("Crest &Breadth:", "CrestLen", "Crest breadth (thickness) along the direction of flow");
  Profile = new TInput2Frame(ClientArea, QStringLiteral("Crest Profile ID#"));
  Profile->setToolTip(QStringLiteral("Click Help for details"));
  Profile->Sorted = false;
  FieldsLayout->addWidget(Profile);
  SideZ = AddSpin("Side-Z", "SideZ", "Left Z-value (0=vertical)");
  CTable = MakeDevTable(ClientArea, {"Line", "Head ElevPlus", "C WeirCoef"}, 15);
  FieldsLayout->addWidget(CTable);
  OnTextChange(Breadth, [this] {
    if (!FFilling) BreadthFieldChange();
  });
  connect(Profile->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ProfileFieldChange(); }); });
}

TDevBCRWeir& TDevBCRWeditForm::Device() const { return static_cast<TDevBCRWeir&>(*MyDevice); }

void TDevBCRWeditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevBCRWeir& weir = Device();
  Length1->SetValue(weir.Length);
  SideZ->SetValueOrBlank(weir.SideZ);
  Breadth->SetValueOrBlank(weir.Breadth > 0 ? weir.Breadth : 0);
  Profile->Field->clear();
  Profile->Field->addItem(QString());
  for (const std::string& id : Profiles.Profiles) Profile->Field->addItem(ModelTextToQt(id));
  // A profile the file no longer lists stays as stored, so confirming keeps it.
  if (!weir.Profile.empty() && Profile->Field->findText(ModelTextToQt(weir.Profile)) < 0)
    Profile->Field->addItem(ModelTextToQt(weir.Profile));
  Profile->Field->setCurrentIndex(std::max(Profile->Field->findText(ModelTextToQt(weir.Profile)), 0));
  TDynamicRealArray heads, coefs;
  for (int row = 0; row < weir.StageCount(); ++row) {
    heads.push_back(weir.GetStage(row).Head);
    coefs.push_back(weir.GetStage(row).Coef);
  }
  ShowRows(CTable, heads, coefs);
  FHadRows = weir.StageCount() > 0;
}

void TDevBCRWeditForm::NoticeUpdate(const char* text, int helpContext) {
  if (!FHadRows || FNoticed) return;
  FNoticed = true;
  ShowMessageDlg(text, mtInformation, mbOK, {}, mrOk, 35, helpContext);
}

void TDevBCRWeditForm::FillTable(const TCoefRows& rows) {
  if (rows.Heads.empty()) return;
  if (DischMult->GetText() == "1.81") DischMult->SetValue(1);
  CTable->GoHome();
  ShowRows(CTable, rows.Heads, rows.Coefs);
}

void TDevBCRWeditForm::BreadthFieldChange() {
  NoticeUpdate("Weir coefficients will be updated as you change the breadth.", 8525);
  Profile->Field->setCurrentIndex(0);
  try {
    const double breadth = Breadth->GetValue();
    const TUnit* unit = CTable->GetColumnUnit(2);
    FillTable(CoefficientsForBreadth(Breadths, breadth, [unit](double x) { return unit->FormatValue(x, false); }));
  } catch (const std::exception&) {
    // A breadth being typed fills nothing yet.
  }
}

void TDevBCRWeditForm::ProfileFieldChange() {
  NoticeUpdate("Weir coefficients will be updated as you change the profile.", 8527);
  FFilling = true;
  Breadth->SetText({});
  FFilling = false;
  const int profile = Profile->Field->currentIndex() - 1;
  FillTable(CoefficientsForProfile(Profiles, profile));
}

void TDevBCRWeditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevBCRWeir& weir = Device();
  weir.Length = KeptValue(*Length1, weir.Length);
  weir.SideZ = KeptValueOrZero(*SideZ, weir.SideZ);
  weir.Breadth = Breadth->GetText().empty() ? 0 : KeptValue(*Breadth, weir.Breadth);
  weir.Profile = QtTextToModel(Profile->Field->currentText());
  TDynamicRealArray heads, coefs;
  ReadRows(CTable, true, heads, coefs);
  if (heads.empty()) RaiseCellError("Missing coefficient data", CTable, 0, 2);
  for (std::size_t row = 1; row < heads.size(); ++row)
    if (!(heads[row] > heads[row - 1]))
      RaiseCellError("Head must increase in line " + IntToStr(static_cast<int>(row) + 1), CTable,
                     static_cast<int>(row), 1);
  weir.SetStages(heads, coefs);
}

// ---- Custom weir/orifice ----

TDevWeirEditForm::TDevWeirEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Crest elevation, or use zero to enter elevations in table"));
  Coef = AddInput("Weir &Coefficient:", "WeirCoef", "V-notch weir coefficient");
  auto* row = new QHBoxLayout;
  DTable = MakeDevTable(ClientArea, {"Line", "Head Head", "Width BotWidth"}, 21);
  MenuAddChamber = DTable->PopupMenu->addAction(QStringLiteral("&Add Chamber..."));
  auto* side = new QVBoxLayout;
  pbSketch = new TSketchBox(ClientArea, 160, 160);
  btnUpdateSketch = new QPushButton(QStringLiteral("&Update Drawing"), ClientArea);
  cbAutoUpdate = new QCheckBox(QStringLiteral("&Auto Update"), ClientArea);
  cbAutoUpdate->setChecked(true);
  side->addWidget(pbSketch);
  side->addWidget(btnUpdateSketch);
  side->addWidget(cbAutoUpdate);
  side->addStretch();
  row->addWidget(DTable);
  row->addLayout(side);
  FieldsLayout->addLayout(row);

  pbSketch->OnPaint = [this](QPainter& painter) {
    if (Outline.isEmpty()) return;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::cyan);
    painter.drawPolygon(Outline);
  };
  // With Auto Update ticked the sketch follows every row as it is typed, silently.
  const auto follow = [this] {
    if (cbAutoUpdate->isChecked()) DrawSketch(false);
  };
  OnTextChange(Invert, [this, follow] {
    FollowInvert(Invert, DTable, 1, "Head Head");
    follow();
  });
  DTable->OnChange = follow;
  connect(MenuAddChamber, &QAction::triggered, this, [this] { RunHandler([this] { MenuAddChamberClick(); }); });
  connect(DTable->MenuLoadFromFile, &QAction::triggered, this, [this, follow] {
    RenumberRows(DTable);
    follow();
  });
  ConnectSketchButtons(this, btnUpdateSketch, cbAutoUpdate, [this](bool showErrors) { DrawSketch(showErrors); });
}

TDevCustWeir& TDevWeirEditForm::Device() const { return static_cast<TDevCustWeir&>(*MyDevice); }

void TDevWeirEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevCustWeir& weir = Device();
  Coef->SetValue(weir.C);
  TDynamicRealArray values, widths;
  for (int row = 0; row < weir.StageCount(); ++row) {
    values.push_back(weir.GetStage(row).Elev);
    widths.push_back(weir.GetStage(row).Width);
  }
  FollowInvert(Invert, DTable, 1, "Head Head");
  ShowRows(DTable, values, widths);
  if (weir.StageCount() > 0) DrawSketch(false);
}

void TDevWeirEditForm::ReadTable(bool deleteEmpty, TDynamicRealArray& values, TDynamicRealArray& widths) {
  ReadRows(DTable, deleteEmpty, values, widths);
  const int count = static_cast<int>(values.size());
  const std::string title = DTable->GetColumnTitle(1);
  if (count < 2) RaiseCellError("At least 2 width values required", DTable, count, 2);
  for (int row = 1; row < count; ++row)
    if (values[row] < values[row - 1])
      RaiseCellError(title + " cannot decrease in line " + IntToStr(row + 1), DTable, row, 1);
  if (values.front() == values.back()) RaiseCellError(title + " must increase", DTable, count, 1);
}

void TDevWeirEditForm::DrawSketch(bool showErrors) {
  // Built apart and taken at the end: reading the table may change it, which draws it anew.
  QPolygon outline;
  TDynamicRealArray values, widths;
  const auto read = [&] { ReadTable(showErrors, values, widths); };
  const bool good = showErrors ? TryInput(read) : [&] {
    try {
      read();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }();
  if (good) {
    const double top = values.back() - values.front();
    const double widest = *std::max_element(widths.begin(), widths.end());
    if (top > 0 && widest > 0) {
      const double scale = std::min((pbSketch->width() - 1) / widest, (pbSketch->height() - 1) / top);
      // The middle of the box's pixels, so that both sides of the widest row stay inside it.
      const double centre = (pbSketch->width() - 1) / 2.0;
      const int bottom = pbSketch->height() - 1;
      const auto point = [&](double side, std::size_t row) {
        return QPoint(static_cast<int>(std::lround(centre + side * widths[row] / 2 * scale)),
                      bottom - static_cast<int>(std::lround((values[row] - values.front()) * scale)));
      };
      outline << QPoint(static_cast<int>(std::lround(centre)), bottom);
      for (std::size_t row = 0; row < values.size(); ++row) outline << point(-1, row);
      for (std::size_t row = values.size(); row-- > 0;) outline << point(1, row);
      outline << QPoint(static_cast<int>(std::lround(centre)), bottom);
    }
  }
  Outline = outline;
  pbSketch->update();
}

void ChamberProfileRows(const std::vector<std::pair<double, double>>& depthWidths, double base,
                        double lastValue, TDynamicRealArray& values, TDynamicRealArray& widths) {
  values.clear();
  widths.clear();
  const std::size_t count = depthWidths.size();
  if (count == 0) return;
  // Leading rows of no width are skipped, but never beyond the last row.
  std::size_t first = 0;
  while (first + 1 < count && depthWidths[first + 1].second == 0) ++first;
  const double baseDepth = depthWidths[first].first;
  const double start = lastValue - base;
  for (std::size_t row = first; row < count; ++row) {
    const double height = depthWidths[row].first - baseDepth;
    const double width = depthWidths[row].second;
    if (height >= start) {
      values.push_back(base + height);
      widths.push_back(width);
    }
    if (width == 0 && height > 0) break;
  }
}

void TDevWeirEditForm::MenuAddChamberClick() {
  DTable->CommitEdit();
  const int used = DTable->UsedRowCount();
  double last = 0;
  if (used > 0) {
    try {
      last = DTable->GetCellValue(1, used - 1);
    } catch (const std::exception&) {
      last = 0;
    }
  }
  // A table of elevations is offset by its first row, so the chamber stands on the bottom.
  double base = 0;
  if (DTable->GetColumnTitle(1) == "Elev" && used > 0) {
    try {
      base = DTable->GetCellValue(1, 0);
    } catch (const std::exception&) {
      base = 0;
    }
  }
  TDevPrefabSelectForm chooser(MyProject, MyPond, HelpContext);
  if (chooser.exec() != QDialog::Accepted) return;
  TChamberPrefab* chamber = chooser.SelectFrame->Definition();
  if (chamber == nullptr) return;
  std::vector<std::pair<double, double>> stages;
  for (int row = 0; row < chamber->StageCount(); ++row)
    stages.emplace_back(chamber->GetStage(row).Depth, chamber->GetStage(row).Width.Inside);
  TDynamicRealArray values, widths;
  ChamberProfileRows(stages, base, last, values, widths);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int row = used + static_cast<int>(i);
    DTable->SetCellValue(1, row, values[i]);
    DTable->SetCellValue(2, row, widths[i]);
  }
  RenumberRows(DTable);
  DrawSketch(true);
}

void TDevWeirEditForm::WriteFields() {
  cbAutoUpdate->setChecked(false);
  TDevEditForm::WriteFields();
  TDevCustWeir& weir = Device();
  weir.C = KeptValue(*Coef, weir.C);
  TDynamicRealArray values, widths;
  ReadTable(true, values, widths);
  weir.SetStages(values, widths);
}

void TDevWeirEditForm::btnOKClick() {
  if (!TryInput([this] { WriteFields(); })) return;
  const TDevCustWeir& weir = Device();
  if (weir.Invert() != 0 && weir.StageCount() > 0 && weir.GetStage(0).Elev != 0 &&
      !ConfirmValuesAboveInvert("HEAD", 30, HelpContext))
    return;
  accept();
}

TDevPrefabSelectForm::TDevPrefabSelectForm(TProject* project, TPond* pond, int helpContext)
    : TDialog1Form(nullptr, project) {
  setWindowTitle(QStringLiteral("Select Chamber"));
  HelpContext = helpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  SelectFrame = new TChamberPrefabSelectFrame(ClientArea);
  layout->addWidget(SelectFrame);
  SelectFrame->Init(pond, {}, 0, {});
  MakePicker();
}

void TDevPrefabSelectForm::btnOKClick() { accept(); }

// ---- Asymmetrical weir ----

TDevAsymEditForm::TDevAsymEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Click help for details"));
  Coef = AddInput("Weir &Coefficient:", "WeirCoef", "Click Help for details");
  auto* row = new QHBoxLayout;
  StationTable = MakeDevTable(ClientArea, {"#", "Offset Elev", "Elev Elev"}, 21);
  PanSketch = new QWidget(ClientArea);
  auto* side = new QVBoxLayout(PanSketch);
  pbSketch = new TSketchBox(PanSketch, 200, 120);
  SketchNote = NewStretchNote(PanSketch);
  btnSketchUpdate = new QPushButton(QStringLiteral("&Update Sketch"), PanSketch);
  cbAutoUpdate = new QCheckBox(QStringLiteral("&Automatic Update"), PanSketch);
  cbAutoUpdate->setChecked(true);
  side->addWidget(pbSketch);
  side->addWidget(SketchNote);
  side->addWidget(btnSketchUpdate);
  side->addWidget(cbAutoUpdate);
  side->addStretch();
  row->addWidget(StationTable);
  row->addWidget(PanSketch);
  FieldsLayout->addLayout(row);

  pbSketch->OnPaint = [this](QPainter& painter) {
    bool stretched = false;
    if (SketchDrawn) {
      TQtCanvas canvas(painter);
      canvas.Brush.Color = clAqua;
      TRect rect{0, 0, pbSketch->width(), pbSketch->height()};
      try {
        stretched = DrawCustomSectionArrays(canvas, rect, FOffsets, FElevations, -1);
      } catch (const std::exception&) {
        // A profile that cannot be drawn leaves the box empty.
      }
    }
    ShowStretchNote(*SketchNote, stretched);
  };
  // With Automatic Update ticked the sketch follows every row as it is typed, silently.
  const auto follow = [this] {
    if (cbAutoUpdate->isChecked()) DrawSketch(false);
  };
  OnTextChange(Invert, [this] { FollowInvert(Invert, StationTable, 2, "Height Head"); });
  StationTable->OnChange = follow;
  connect(StationTable->MenuLoadFromFile, &QAction::triggered, this, [this, follow] {
    RenumberRows(StationTable);
    follow();
  });
  ConnectSketchButtons(this, btnSketchUpdate, cbAutoUpdate, [this](bool showErrors) { DrawSketch(showErrors); });
}

TDevAsymWeir& TDevAsymEditForm::Device() const { return static_cast<TDevAsymWeir&>(*MyDevice); }

void TDevAsymEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevAsymWeir& weir = Device();
  Coef->SetValue(weir.C);
  TDynamicRealArray offsets, elevations;
  for (int row = 0; row < weir.StationCount(); ++row) {
    offsets.push_back(weir.GetStation(row).Station);
    elevations.push_back(weir.GetStation(row).Elev);
  }
  FollowInvert(Invert, StationTable, 2, "Height Head");
  ShowRows(StationTable, offsets, elevations);
  if (weir.StationCount() > 0) DrawSketch(false);
}

void TDevAsymEditForm::ReadStations(bool deleteEmpty, TDynamicRealArray& offsets, TDynamicRealArray& elevations) {
  ReadRows(StationTable, deleteEmpty, offsets, elevations);
  const int count = static_cast<int>(offsets.size());
  const std::string first = StationTable->GetColumnTitle(1);
  const std::string second = StationTable->GetColumnTitle(2);
  if (count < 3) RaiseCellError("At least 3 stations required", StationTable, count, 1);
  for (int row = 1; row < count; ++row)
    if (offsets[row] < offsets[row - 1])
      RaiseCellError(first + " cannot decrease in line " + IntToStr(row + 1), StationTable, row, 1);
  if (elevations.front() != elevations.back())
    RaiseCellError("First and last " + second + " must match", StationTable, count - 1, 2);
  bool varies = false;
  for (int row = 1; row + 1 < count; ++row) {
    if (elevations[row] > elevations.front())
      RaiseCellError("Middle " + second + " cannot exceed ends", StationTable, row, 2);
    if (elevations[row] < elevations.front()) varies = true;
  }
  if (!varies) RaiseCellError(second + " values must vary", StationTable, count - 1, 2);
}

void TDevAsymEditForm::DrawSketch(bool showErrors) {
  SketchDrawn = false;
  const auto read = [this] { ReadStations(false, FOffsets, FElevations); };
  if (showErrors) {
    SketchDrawn = TryInput(read);
  } else {
    try {
      read();
      SketchDrawn = true;
    } catch (const std::exception&) {
      SketchDrawn = false;
    }
  }
  pbSketch->update();
}

void TDevAsymEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevAsymWeir& weir = Device();
  weir.C = KeptValue(*Coef, weir.C);
  TDynamicRealArray offsets, elevations;
  ReadStations(true, offsets, elevations);
  weir.SetStations(offsets, elevations);
}

void TDevAsymEditForm::btnOKClick() {
  if (!TryInput([this] { WriteFields(); })) return;
  const TDevAsymWeir& weir = Device();
  if (weir.Invert() != 0) {
    double lowest = 0;
    for (int row = 0; row < weir.StationCount(); ++row)
      lowest = row == 0 ? weir.GetStation(row).Elev : std::min(lowest, weir.GetStation(row).Elev);
    if (lowest > 0 && !ConfirmValuesAboveInvert("HEIGHT", 48, HelpContext)) return;
  }
  accept();
}
