// A project holding one pond for outlet-device tests, with helpers that read a device from key
// lines and write it back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "project/Project.h"
#include "routing/Devices.h"
#include "routing/Pond.h"

class PondDeviceTest : public ::testing::Test {
protected:
  PondDeviceTest() {
    Pond = new TPond(&Project);
    Pond->AfterCreate();
    Pond->SetNumber("1P");
    Project.Nodes.Add(Pond);  // the project owns and frees it
  }

  std::unique_ptr<TDevice> NewDevice(TDeviceType type) {
    return MakeDevice(Pond, static_cast<int>(type));
  }

  // A device of the type that has read the lines (which it consumes).
  std::unique_ptr<TDevice> ReadDevice(TDeviceType type, TStringList& lines) {
    std::unique_ptr<TDevice> device = NewDevice(type);
    device->ReadFromList(lines);
    return device;
  }

  // A device of a class of its own, owned by the test and belonging to the pond.
  template <class TClass>
  std::unique_ptr<TClass> New() {
    return std::make_unique<TClass>(Pond);
  }

  // One evaluation; without a tailwater the outflow has none.
  static TDeviceFlowData Flow(TDevice& device, double headwater, double tailwater = NoElevation,
                              double step = 0, uint8_t mode = fmNormal) {
    TDeviceFlowData result;
    device.ComputeFlow(mode, result, headwater, tailwater, step);
    return result;
  }

  static TStringList Written(const TDevice& device) {
    TStringList lines;
    device.WriteToList(lines);
    return lines;
  }

  // Copying with notification: the copy writes what the source writes, a copy that changed
  // something signals the pond, and an equal copy signals nothing.
  void ExpectAssignSignalsOnlyChanges(const TDevice& source, TDevice& target) {
    Pond->Modified = false;
    target.Assign(source, true);
    EXPECT_TRUE(Pond->Modified);
    EXPECT_EQ(Written(target), Written(source));
    Pond->Modified = false;
    target.Assign(source, true);
    EXPECT_FALSE(Pond->Modified) << "an equal copy signals nothing";
  }

  TProject Project;
  TPond* Pond = nullptr;
};
