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

  static TStringList Written(const TDevice& device) {
    TStringList lines;
    device.WriteToList(lines);
    return lines;
  }

  TProject Project;
  TPond* Pond = nullptr;
};
