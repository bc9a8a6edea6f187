// The storage wizards' reports for the pond report window: each wizard built on its group but
// never shown, computed from what the group holds.
#include <memory>

#include "editors/ChamberWiz.h"
#include "editors/PondWiz.h"
#include "reports/WizardReports.h"
#include "routing/ChamberPrefab.h"
#include "routing/Chambers.h"
#include "routing/Pond.h"

namespace {

class TWizardFormReport : public TWizardReport {
public:
  explicit TWizardFormReport(std::unique_ptr<TPondWizForm> form) : FForm(std::move(form)) {}

  std::string Title() override {
    std::string title;
    FForm->GetTitle(title);
    return title;
  }
  void ReportLines(TStringList& lines) override { FForm->GetReportLines(lines, true); }
  void DrawSketch(TCanvas& canvas, const TRect& rect) override { FForm->DrawSketch(canvas, rect); }
  void Print(bool standalone) override { TPondWizForm::PrintReport(*FForm, standalone); }
  void Copy() override { TPondWizForm::CopyReport(*FForm); }
  void Export() override { TPondWizForm::ExportReport(*FForm); }

private:
  std::unique_ptr<TPondWizForm> FForm;
};

}  // namespace

void InstallWizardReports() {
  SetWizardReportFactory([](TPond& pond, TWizardType type, const std::string& group) -> std::unique_ptr<TWizardReport> {
    if (type != TWizardType::Prefab1) return nullptr;
    auto* chambers = static_cast<TChamberPrefab*>(pond.FindStorage(TChamberType::Prefab, type, group));
    auto* field = static_cast<TChamberPrism*>(pond.FindStorage(TChamberType::Prism, type, group));
    auto form = std::make_unique<TChamberPrefabWiz1Form>(chambers, false, field);
    form->PrepareReport();
    return std::make_unique<TWizardFormReport>(std::move(form));
  });
}
