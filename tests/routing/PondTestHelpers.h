// A project of test sources and ponds for the pond tests: the linear reservoir (10,000 sq ft of
// custom storage from 100 to 120 ft, a rating of 0 to 200 cfs over 20 ft, so K = 1,000 s), and
// the message of the last failed calculation.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "project/ProjectFile.h"
#include "project/TestNodes.h"
#include "routing/Chambers.h"
#include "routing/DevSpecial.h"
#include "routing/Pond.h"

class PondProjectTest : public NodeProjectTest {
protected:
  PondProjectTest() {
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";  // the shipped units files
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 1500;  // six ordinates every 300 s
    Project.TimeInc = 300;
  }

  TPond* NewPond(const std::string& number) { return Add<TPond>(number); }

  static TChamberCustom& AddCustomStorage(TPond& pond, const TDynamicRealArray& elevations,
                                          const TDynamicRealArray& areas) {
    auto& storage = static_cast<TChamberCustom&>(
        pond.AppendStorage(static_cast<int>(TChamberType::Custom)));
    storage.SetStages(TStageType::Area, TPondShape::Prismatic, elevations, {}, {}, areas, {}, {},
                      false);
    pond.Changed(false, true, true);
    return storage;
  }

  static TDevSpecial& AddRating(TPond& pond, double invert, const TDynamicRealArray& heads,
                                const TDynamicRealArray& flows, int32_t routing = 1) {
    auto& device =
        static_cast<TDevSpecial&>(pond.AppendDevice(static_cast<int>(TDeviceType::Special)));
    device.SetInvert(invert);
    device.SetStages(heads, flows);
    device.Routing = routing;
    pond.Changed(false, true, true);
    return device;
  }

  static void MakeLinearReservoir(TPond& pond) {
    AddCustomStorage(pond, {100, 120}, {10000, 10000});
    AddRating(pond, 100, {0, 20}, {0, 200});
  }

  // A source of the given series feeding a linear reservoir "1P".
  TPond* LinearReservoirFedBy(const std::vector<double>& inflow) {
    TSourceNode* source = Source("1S");
    source->Values = inflow;
    TPond* pond = NewPond("1P");
    MakeLinearReservoir(*pond);
    Chain({source, pond});
    return pond;
  }

  // The text of the last error shown, or "(no error)".
  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  bool HasMessage(const TNode& node, const std::string& text) const {
    for (int i = 0; i < node.MessageCount(); ++i)
      if (node.GetMessage(i) == text) return true;
    return false;
  }
};

// Projects opened from fixture files as a user has them: saving writes a fixed source line, and
// an opened project is named as its file with no folder, so it saves back to the file's bytes.
class PondFileTest : public PondProjectTest {
protected:
  PondFileTest() : SavedSource(ProjectSourceText()) { SetProjectSourceText("Pluvexis test"); }
  ~PondFileTest() override { SetProjectSourceText(SavedSource); }

  static void Open(TProject& project, const std::string& fileName, const std::string& name) {
    LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections);
    project.Name = name;
    project.Path = "";
  }

private:
  std::string SavedSource;
};
