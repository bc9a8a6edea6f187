// The flow-segment dialogs on segments read from a project file: OK without edits keeps every
// key, the calculated sheet-flow length, either-or fields, the checks of OK, the common P2 and
// the pipe's standard sizes.
#include "editors/TcEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include "editors/PipeShape.h"
#include "project/ProjectFile.h"
#include "project/Lookup.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input4.h"
#include "forms/Input6.h"
#include "ui/ModalDriver.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

class TcEditTest : public ShellTest {
protected:
  TcEditTest() {
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/SubcatEdit.pxp", false));
    mall = static_cast<TSubcat*>(project->FindNode("1S"));
  }

  // A detached copy of a new segment of the method, as the subcatchment editor hands one over.
  std::unique_ptr<TTc0> NewSegment(TTcMethod method) {
    return mall->NewTcSegment(static_cast<int>(method));
  }

  // Opens the segment's dialog, runs the action on it and answers whether it closed with OK.
  template <class TForm>
  bool Edit(TTc0& segment, std::function<void(TForm&)> action) {
    WhenModal<TForm>([action](TForm& form) { action(form); });
    return EditTcSegmentModal(segment);
  }

  static TStringList Keys(const TTc0& segment) {
    TStringList lines;
    segment.WriteToList(lines);
    return lines;
  }

  static void Type(TInput1Frame* field, const char* text) {
    field->Field->clear();
    QTest::keyClicks(field->Field, QString::fromLatin1(text));
  }

  TSubcat* mall = nullptr;
};

}  // namespace

// Every method, with values finer than its fields show: OK keeps all keys as they were.
TEST_F(TcEditTest, OkWithoutEditsKeepsEveryKey) {
  std::vector<std::unique_ptr<TTc0>> segments;
  for (int i = 1; i < mall->TcCount(); ++i) {  // the sheet segment recomputes its length: below
    segments.push_back(NewSegment(mall->GetTc(i).Method));
    segments.back()->Assign(mall->GetTc(i), false);
  }
  auto lag = NewSegment(TTcMethod::Lag);
  static_cast<TTcLag&>(*lag).Clength = 1234.56;
  static_cast<TTcLag&>(*lag).Cinterval = 2;
  lag->Length = 820.25;
  auto kerby = NewSegment(TTcMethod::Kerby);
  static_cast<TTcKerby&>(*kerby).Surface = "Pasture, average grass";
  static_cast<TTcKerby&>(*kerby).N = 0.4;
  kerby->Length = 300;
  kerby->Slope = 0.012345;
  auto kirpich = NewSegment(TTcMethod::Kirpich);
  static_cast<TTcKirpich&>(*kirpich).Surface = "Concrete channels";
  static_cast<TTcKirpich&>(*kirpich).k = 0.2;
  kirpich->Length = 500;
  kirpich->Slope = 0.004;
  auto channel = NewSegment(TTcMethod::Channel);
  static_cast<TTcChannel&>(*channel).Area = 27.123;
  static_cast<TTcChannel&>(*channel).Perim = 28.2;
  static_cast<TTcChannel&>(*channel).Mannings = {0.05, "Earth, weedy"};
  channel->Length = 7300;
  channel->Slope = 0.005;
  auto parab = NewSegment(TTcMethod::Parabol);
  static_cast<TTcParab&>(*parab).Width = 6.3333;
  static_cast<TTcParab&>(*parab).Depth = 1.25;
  static_cast<TTcParab&>(*parab).Mannings = {0.035, ""};
  parab->Length = 210;
  parab->Slope = 0.01;
  auto lake = NewSegment(TTcMethod::Lake);
  lake->Desc = "Pond crossing";
  lake->Length = 640;
  static_cast<TTcLake&>(*lake).Depth = 4.5;
  for (auto* segment : {&lag, &kerby, &kirpich, &channel, &parab, &lake}) segments.push_back(std::move(*segment));

  for (auto& segment : segments) {
    SCOPED_TRACE(TcMethodToStr(segment->Method));
    const TStringList before = Keys(*segment);
    EXPECT_TRUE(Edit<TTc0EditForm>(*segment, [](TTc0EditForm& form) { form.btnOK->click(); }));
    EXPECT_EQ(Keys(*segment), before);
  }
}

// A description picked from a list stores the list's own value, not its rounding to the field's
// decimals (Kv 16.1345 shows as 16.13), so a surface gives one factor however it was entered.
TEST_F(TcEditTest, APickedDescriptionStoresTheListsValue) {
  struct Case {
    TTcMethod method;
    std::function<double(const TTc0&)> coefficient;
  };
  const Case cases[] = {
      {TTcMethod::Sheet, [](const TTc0& s) { return static_cast<const TTcSheet&>(s).n; }},
      {TTcMethod::Shallow, [](const TTc0& s) { return static_cast<const TTcShallow&>(s).Kv; }},
      {TTcMethod::Kerby, [](const TTc0& s) { return static_cast<const TTcKerby&>(s).N; }},
      {TTcMethod::Kirpich, [](const TTc0& s) { return static_cast<const TTcKirpich&>(s).k; }},
  };
  int finer = 0;  // list values the fields round
  for (const Case& c : cases) {
    SCOPED_TRACE(TcMethodToStr(c.method));
    auto segment = NewSegment(c.method);
    segment->Length = 300;
    segment->Slope = 0.01;
    std::size_t count = 1;
    for (std::size_t item = 0; item < count; ++item) {
      SCOPED_TRACE(item);
      TLookupRecord picked;
      std::string shown;
      EXPECT_TRUE(Edit<TTc0EditForm>(*segment, [&](TTc0EditForm& form) {
        auto* surface = form.findChild<TInput4Frame*>();
        ASSERT_NE(surface, nullptr);
        surface->LoadLookup();
        count = surface->Records.size();
        picked = surface->Records[item];
        surface->List->Field->setCurrentIndex(static_cast<int>(item));
        emit surface->List->Field->activated(static_cast<int>(item));
        shown = surface->Edit->GetText();
        form.btnOK->click();
      }));
      EXPECT_EQ(c.coefficient(*segment), picked.Value) << picked.Name << " shown as " << shown;
      finer += std::stod(shown) != picked.Value;  // English units: shown as stored
      // Opened again and confirmed without edits, it keeps the list's value.
      EXPECT_TRUE(Edit<TTc0EditForm>(*segment, [](TTc0EditForm& form) { form.btnOK->click(); }));
      EXPECT_EQ(c.coefficient(*segment), picked.Value) << picked.Name;
    }
  }
  EXPECT_GT(finer, 0) << "no list value is finer than its field: the cases show nothing";
}

// Enter in a field closes the entry as OK does, with what was typed.
TEST_F(TcEditTest, EnterInAFieldPressesOk) {
  auto lake = NewSegment(TTcMethod::Lake);
  lake->Length = 640;
  static_cast<TTcLake&>(*lake).Depth = 4.5;
  EXPECT_TRUE(Edit<TTc0EditForm>(*lake, [](TTc0EditForm& form) {
    form.Desc->Field->setText("Across the pond");
    QTest::keyClick(form.Desc->Field, Qt::Key_Return);
  }));
  EXPECT_EQ(lake->Desc, "Across the pond");
}

// The length of sheet flow follows 100 sqrt(S) / n feet while "Calculate Length" is checked:
// 41.67 ft for S 0.01 and n 0.24 (12.70 m in a metric project), 66.67 ft for the stored n 0.15.
TEST_F(TcEditTest, SheetFlowCalculatesItsLength) {
  auto sheet = NewSegment(TTcMethod::Sheet);
  sheet->Assign(mall->GetTc(0), false);
  EXPECT_TRUE(Edit<TTcSheetEditForm>(*sheet, [&](TTcSheetEditForm& form) {
    EXPECT_EQ(form.Length->GetText(), "66.67");
    EXPECT_FALSE(form.Length->Field->isEnabled());
    Type(form.Surface->Edit, "0.24");
    EXPECT_EQ(form.Surface->Edit->GetText(), "0.24");
    EXPECT_EQ(form.Slope->GetText(), "0.0100");
    EXPECT_EQ(form.Length->GetText(), "41.67");
    // A roughness of 0 or a negative slope has no length: the field keeps its text.
    Type(form.Surface->Edit, "0");
    EXPECT_EQ(form.Length->GetText(), "41.67");
    Type(form.Surface->Edit, "0.24");
    form.Slope->SetText("-0.01");
    EXPECT_EQ(form.Length->GetText(), "41.67");
    form.Slope->SetText("0.01");
    form.chkAutoLength->click();
    EXPECT_TRUE(form.Length->Field->isEnabled());
    form.btnOK->click();
  }));
  const auto& stored = static_cast<const TTcSheet&>(*sheet);
  EXPECT_NEAR(stored.Length, 41.67, 0.005);
  EXPECT_DOUBLE_EQ(stored.n, 0.24);
  EXPECT_FALSE(stored.AutoLength);

  QTemporaryDir folder;
  const std::string metricFile = folder.filePath("Metric.pxp").toStdString();
  {
    std::ofstream out(metricFile, std::ios::binary);
    out << "[Pluvexis]\r\nFileUnits=Metric\r\nCalcUnits=Metric\r\nInputUnits=Metric\r\n"
           "ReportUnits=Metric\r\nName=Metric\r\n";
  }
  TProject metric;
  ASSERT_TRUE(metric.OpenProject(metricFile, false));
  ASSERT_EQ(metric.CalcSystem, TUnitsSystem::Metric);
  TTcSheet metricSheet(&metric, nullptr);
  metricSheet.Slope = 0.01;
  metricSheet.n = 0.24;
  metricSheet.AutoLength = true;
  std::string shown;
  WhenModal<TTcSheetEditForm>([&](TTcSheetEditForm& form) { shown = form.Length->GetText(); });
  EditTcSegmentModal(metricSheet);
  EXPECT_EQ(shown, "12.70");
}

// "Use Common P2" sets the project's P2 at OK (even if the subcatchment editor is then
// cancelled) and leaves the segment on the common value.
TEST_F(TcEditTest, CommonP2ChangesTheProjectAtOk) {
  auto sheet = NewSegment(TTcMethod::Sheet);
  sheet->Assign(mall->GetTc(0), false);
  project->ClearModified();
  EXPECT_FALSE(Edit<TTcSheetEditForm>(*sheet, [&](TTcSheetEditForm& form) {
    form.chkCommonP2->click();
    Type(form.P2, "3.1");
    form.btnCancel->click();
  }));
  EXPECT_DOUBLE_EQ(project->P2, 0.25);
  EXPECT_TRUE(Edit<TTcSheetEditForm>(*sheet, [&](TTcSheetEditForm& form) {
    EXPECT_FALSE(form.chkCommonP2->isChecked()) << "the segment has a P2 of its own";
    form.chkCommonP2->click();
    Type(form.P2, "3.1");
    form.btnOK->click();
  }));
  EXPECT_DOUBLE_EQ(project->P2, 3.1 / 12);
  EXPECT_TRUE(project->Modified);
  EXPECT_EQ(static_cast<TTcSheet&>(*sheet).P2, 0);
}

// Direct entry holds either a time or a velocity; the lag method a slope or contours.
TEST_F(TcEditTest, EitherOrFields) {
  auto direct = NewSegment(TTcMethod::Direct);
  static_cast<TTcDirect&>(*direct).Tc = 600;
  EXPECT_TRUE(Edit<TTcDirectEditForm>(*direct, [&](TTcDirectEditForm& form) {
    Type(form.DirectV, "2");
    EXPECT_EQ(form.DirectTc->GetText(), "");
    Type(form.Length, "600");
    form.btnOK->click();
  }));
  EXPECT_EQ(static_cast<TTcDirect&>(*direct).Tc, 0);
  EXPECT_EQ(static_cast<TTcDirect&>(*direct).V, 2);
  EXPECT_EQ(direct->Length, 600);

  auto lag = NewSegment(TTcMethod::Lag);
  lag->Slope = 0.05;
  EXPECT_FALSE(Edit<TTcLagEditForm>(*lag, [&](TTcLagEditForm& form) {
    Type(form.Length, "800");
    Type(form.Clength, "1000");
    EXPECT_EQ(form.Slope->GetText(), "");
    form.Clength->SetText({});
    form.btnOK->click();  // neither slope nor contours
    EXPECT_TRUE(form.isVisible());
    Type(form.Clength, "1000");
    Type(form.Cinterval, "2");
    form.btnCancel->click();
  }));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Contour Length can't be blank"});
}

// A trapezoid needs a bottom width or a side slope; a vee (width 0, one side slope) is fine.
TEST_F(TcEditTest, TrapezoidNeedsAWidthOrASideSlope) {
  auto trap = NewSegment(TTcMethod::Trap);
  trap->Assign(mall->GetTc(3), false);
  EXPECT_TRUE(Edit<TTcTrapEditForm>(*trap, [&](TTcTrapEditForm& form) {
    EXPECT_EQ(form.Width->GetUnit()->Name(), "BotWidth");
    Type(form.Width, "0");
    Type(form.ZLeft, "0");
    Type(form.ZRight, "0");
    form.btnOK->click();
    EXPECT_TRUE(form.isVisible());
    Type(form.ZLeft, "2");
    form.btnOK->click();
  }));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Width or side slope required"});
  const auto& stored = static_cast<const TTcTrap&>(*trap);
  EXPECT_EQ(stored.Width, 0);
  EXPECT_EQ(stored.SideZ1, 2);
  EXPECT_EQ(stored.SideZ2, 0);
}

// Picking a standard pipe size names the segment after it; OK then stores no description.
TEST_F(TcEditTest, PipeSizeNamesTheSegmentUntilOk) {
  auto pipe = NewSegment(TTcMethod::Pipe);
  pipe->Assign(mall->GetTc(2), false);
  std::string named;
  EXPECT_TRUE(Edit<TTcPipeEditForm>(*pipe, [&](TTcPipeEditForm& form) {
    QComboBox* sizes = form.Pipe->SizeSelect->Field;
    ASSERT_GT(sizes->count(), 2);
    sizes->setCurrentIndex(2);
    emit sizes->activated(2);
    named = form.Desc->GetText();
    form.btnOK->click();
  }));
  EXPECT_FALSE(named.empty());
  EXPECT_EQ(pipe->Desc, "");
}
