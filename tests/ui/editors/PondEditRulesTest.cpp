// The pond editor's table rules on elements of a real pond: embedding choices and their
// exfiltration flags, routing choices that never close a loop, group letters, rows that move,
// and the storage checks of Apply.
#include "editors/PondEditRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "RaisedText.h"
#include "project/Project.h"
#include "routing/Pond.h"

namespace {

class PondEditRulesTest : public testing::Test {
public:
  PondEditRulesTest() {
    pond = new TPond(&project);
    pond->AfterCreate();
    project.Nodes.Add(pond);  // the project owns it
  }

  TChamberPrism& Prism(double invert, double height, bool impervious = false) {
    auto element = std::make_unique<TChamberPrism>(pond);
    element->SetInvert(invert);
    element->Height = height;
    element->BotWidth = element->BotLength = 10;
    element->Impervious = impervious;
    return Keep(std::move(element));
  }

  // A custom stage element whose middle layer holds only the given voids.
  TChamberCustom& Custom(double invert, double voids) {
    auto element = std::make_unique<TChamberCustom>(pond);
    element->SetStages(TStageType::Area, TPondShape::Prismatic, {invert, invert + 1, invert + 2},
                       {1, voids, 1}, {}, {100, 100, 100}, {}, {}, false);
    return Keep(std::move(element));
  }

  TDevice& Device(int32_t routing, TDeviceType type = TDeviceType::Special,
                  TStringList keys = {}) {
    std::unique_ptr<TDevice> device = MakeDevice(pond, static_cast<int>(type));
    if (!keys.empty()) device->ReadFromList(keys);
    device->Routing = routing;
    devices.push_back(std::move(device));
    return *devices.back();
  }

  template <class T>
  T& Keep(std::unique_ptr<T> element) {
    T& kept = *element;
    chambers.push_back(std::move(element));
    return kept;
  }

  TProject project;
  TPond* pond = nullptr;
  std::vector<std::unique_ptr<TChamber>> chambers;
  std::vector<std::unique_ptr<TDevice>> devices;
};

std::vector<std::string> Texts(const TEmbedChoices& choices) {
  std::vector<std::string> texts;
  for (const TEmbedChoice& choice : choices) texts.push_back(choice.Text);
  return texts;
}

std::vector<bool> Flags(const TEmbedChoices& choices) {
  std::vector<bool> flags;
  for (const TEmbedChoice& choice : choices) flags.push_back(choice.AllowsExfiltration);
  return flags;
}

TEST_F(PondEditRulesTest, ExfiltrationModesFromTheDevices) {
  const std::vector<const TDevice*> rows{
      &Device(0, TDeviceType::Exfilt, {"Flow=0.2"}), nullptr,
      &Device(0, TDeviceType::Exfilt, {"Ksat=1.5"}), &Device(1)};
  EXPECT_EQ(ExfiltrationModes(rows), 0b101u) << "constant flow and conductivity";
  EXPECT_TRUE(HasAreaExfiltration(0b101u));
  EXPECT_TRUE(HasAreaExfiltration(0b010u));
  EXPECT_FALSE(HasAreaExfiltration(0b001u)) << "a constant rate needs no area";
  EXPECT_EQ(ExfiltrationModes({&Device(1)}), 0u);
}

// Rows: 1 pervious prism, 2 impervious prism, 3 a prism embedded in 1, 4 empty. The flags
// tell the element's dialog whether it may exfiltrate when it takes that choice.
TEST_F(PondEditRulesTest, EmbeddingChoicesAndTheirExfiltrationFlags) {
  const std::vector<const TChamber*> rows{&Prism(100, 5), &Prism(100, 5, true), &Prism(101, 1),
                                          nullptr};
  const_cast<TChamber*>(rows[2])->Imbed = 0;
  const TChamber& pervious = Prism(100, 1);
  const TChamber& impervious = Prism(100, 1, true);
  const struct {
    const char* name;
    unsigned modes;
    const TChamber* edited;
    std::vector<bool> flags;  // Nothing, Volume 1, Volume 2
  } cases[] = {
      {"no exfiltration", 0, &pervious, {false, false, false}},
      {"constant flow only", 0b001, &impervious, {true, true, true}},
      {"velocity, pervious element", 0b010, &pervious, {true, true, false}},
      {"velocity, impervious element", 0b010, &impervious, {false, true, false}},
      {"conductivity with constant flow", 0b101, &pervious, {true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TEmbedChoices choices = EmbedChoices(rows, 3, *c.edited, c.modes);
    EXPECT_EQ(Texts(choices), (std::vector<std::string>{"Nothing", "Volume 1", "Volume 2"}))
        << "the embedded volume is never offered";
    EXPECT_EQ(Flags(choices), c.flags);
  }
  EXPECT_EQ(Texts(EmbedChoices(rows, 0, *rows[0], 0)), std::vector<std::string>{"Nothing"})
      << "a volume holding another cannot be embedded";
  EXPECT_EQ(Texts(EmbedChoices(rows, 2, *rows[2], 0)),
            (std::vector<std::string>{"Nothing", "Volume 1", "Volume 2"}))
      << "never itself";
}

// Rows: 1 Primary, 2 into 1, 3 and 4 into each other, 5 empty, 6 into the empty row 5.
TEST_F(PondEditRulesTest, RoutingChoicesNeverCloseALoop) {
  const std::vector<const TDevice*> rows{&Device(1),  &Device(-1), &Device(-4),
                                         &Device(-3), nullptr,     &Device(-5)};
  const TStringList outflows{"Discarded", "Primary", "Secondary", "Tertiary"};
  const auto with = [&](TStringList devices) {
    TStringList all = outflows;
    all.insert(all.end(), devices.begin(), devices.end());
    return all;
  };
  const struct {
    const char* name;
    int row;
    TStringList choices;
  } cases[] = {
      {"device 1: device 2 already drains through it", 0, outflows},
      {"device 2 may feed device 1", 1, with({"Device 1"})},
      {"device 3, in a loop", 2, with({"Device 1", "Device 2"})},
      {"a new device in the empty row", 4, with({"Device 1", "Device 2"})},
      {"a new device below the last", 6, with({"Device 1", "Device 2"})},
  };
  for (const auto& c : cases) EXPECT_EQ(RoutingChoices(rows, c.row), c.choices) << c.name;
}

TEST_F(PondEditRulesTest, GroupLetters) {
  TChamber& a = Prism(100, 1);
  TChamber& c = Prism(100, 1);
  EXPECT_EQ(NextWizardGroup({&a, nullptr, &c}), "A") << "no group yet";
  a.WizGroup = "A";
  c.WizGroup = "C";
  EXPECT_EQ(NextWizardGroup({&c, nullptr, &a}), "D");
  EXPECT_EQ(NextWizardGroup({}), "A");
}

TEST_F(PondEditRulesTest, EmbeddingsFollowTheirOuterVolume) {
  TChamber& outer = Prism(100, 5);
  TChamber& inner = Prism(100, 1);
  TChamber& other = Prism(100, 1);
  const struct {
    const char* name;
    int32_t before;
    std::vector<TChamber*> rows;
    std::vector<int> shown;  // "#" cells after the change: numbers from before it
    int32_t after;
  } cases[] = {
      {"outer row moved below row 3", 0, {&inner, &other, &outer}, {2, 3, 1}, 2},
      {"a row inserted above", 0, {nullptr, &outer, &inner, &other}, {0, 1, 2, 3}, 1},
      {"a row above deleted", 1, {&outer, &inner}, {2, 3}, 0},
      {"the outer row deleted", 0, {&inner, &other}, {2, 3}, -1},
  };
  for (const auto& c : cases) {
    inner.Imbed = c.before;
    FollowEmbeddings(c.rows, c.shown);
    EXPECT_EQ(inner.Imbed, c.after) << c.name;
  }
}

TEST_F(PondEditRulesTest, RoutingsFollowTheirDevice) {
  TDevice& target = Device(1);
  TDevice& feeder = Device(-1);
  TDevice& free = Device(2);
  const struct {
    const char* name;
    std::vector<TDevice*> rows;
    std::vector<int> shown;
    int32_t routing;
  } cases[] = {
      {"target moved to the end", {&feeder, &free, &target}, {2, 3, 1}, -3},
      {"a device duplicated above", {nullptr, &target, &feeder, &free}, {0, 1, 2, 3}, -2},
      {"the target deleted: Primary", {&feeder, &free}, {2, 3}, 1},
  };
  for (const auto& c : cases) {
    feeder.Routing = -1;
    FollowDeviceRoutings(c.rows, c.shown);
    EXPECT_EQ(feeder.Routing, c.routing) << c.name;
    EXPECT_EQ(free.Routing, 2) << "routings to outflows stay";
  }
}

// Row 1 is an outer prism from 100 to 105; row 2 the element checked against it.
TEST_F(PondEditRulesTest, StorageChecksOnTheirRow) {
  const struct {
    const char* name;
    std::function<TChamber&(PondEditRulesTest&)> second;
    int32_t imbed;
    std::string message;  // empty: accepted
    int row;
  } cases[] = {
      {"equal bottoms and tops", [](auto& t) -> TChamber& { return t.Prism(100, 5); }, 0, "", -1},
      {"1e-7 above the top", [](auto& t) -> TChamber& { return t.Prism(100, 5 + 1e-7); }, 0, "",
       -1},
      {"1e-5 above the top", [](auto& t) -> TChamber& { return t.Prism(100, 5 + 1e-5); }, 0,
       "Embedded volume #2 cannot extend above outer volume.\r\r"
       "You may need to increase the height of the outer volume.",
       1},
      {"below the outer bottom", [](auto& t) -> TChamber& { return t.Prism(99.99, 1); }, 0,
       "Embedded volume #2 cannot extend below outer volume.\r\r"
       "You may need to lower the invert of the outer volume.",
       1},
      {"stage voids of its own", [](auto& t) -> TChamber& { return t.Custom(100, 0.5); }, 0,
       "Cannot embed storage #2\rRemove stage voids", 1},
      {"embedded in itself", [](auto& t) -> TChamber& { return t.Prism(100, 1); }, 1,
       "Storage volume #2 (Prismatoid) is embedded in itself", 1},
      {"in a row that does not exist", [](auto& t) -> TChamber& { return t.Prism(100, 1); }, 5,
       "Storage volume #2 (Prismatoid) is embedded in volume #6, which does not exist", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChamber& outer = Prism(100, 5);
    TChamber& second = c.second(*this);
    second.Imbed = c.imbed;
    const std::optional<EInputError> error =
        RaisedException<EInputError>([&] { CheckStorageRows({&outer, &second}, nullptr); });
    EXPECT_EQ(error ? error->Message : "", c.message);
    if (error) {
      EXPECT_EQ(error->Row, c.row);
      EXPECT_EQ(error->Col, -1) << "the column stays";
    }
  }
}

TEST_F(PondEditRulesTest, OuterVolumesAreCheckedToo) {
  TChamber& voided = Custom(100, 0.5);
  TChamber& inner = Prism(100.5, 1);
  inner.Imbed = 0;
  const std::optional<EInputError> error =
      RaisedException<EInputError>([&] { CheckStorageRows({&voided, &inner}, nullptr); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Cannot embed inside storage #1\rRemove stage voids");
  EXPECT_EQ(error->Row, 0) << "on the outer row";

  TChamber& outer = Prism(100, 5);
  TChamber& middle = Prism(100, 2);
  TChamber& third = Prism(100, 1);
  middle.Imbed = 0;
  third.Imbed = 1;
  EXPECT_EQ(RaisedMessage<EInputError>([&] { CheckStorageRows({&outer, &middle, &third}, nullptr); }),
            "Storage volume #3 (Prismatoid) is embedded in volume #2, which is itself embedded");

  TChamberPrism& flat = Prism(100, 0);
  try {
    CheckStorageRows({&flat}, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const EInputError& error) {
    ADD_FAILURE() << "an element's own fault is a plain error, not tied to a row: " << error.Message;
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Height must be >0");
  }
}

}  // namespace
