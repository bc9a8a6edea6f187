// The settings store under damaged files: the text form reads whatever it is given, the keys it
// keeps write back and read again unchanged, and a store opened on such a file raises nothing.
#include <gtest/gtest.h>

#include "TextMutator.h"
#include "platform/Registry.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

constexpr int Cases = 400;

// A store as the program leaves it: nested keys, empty and escaped values, many names.
std::string SampleStoreText() {
  TRegistryKeyMap keys;
  const std::vector<TRegistryChange> changes = {
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Settings", "DataFolder", "/opt/data/"},
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Settings", "Empty", ""},
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Settings", "Odd=Name", "a=b [c]\r\n%"},
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Forms\\Main", "Left", "120"},
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Forms\\Main", "Width", "-1e308"},
      {TRegistryChange::CreateKey, "Software\\Pluvexis\\Recent", "", ""},
      {TRegistryChange::WriteValue, "Software\\Pluvexis\\Recent", "File1", "\xE9t\xE9.pxp"}};
  for (const TRegistryChange& change : changes) ApplyRegistryChange(keys, change);
  return FormatRegistryText(keys);
}

TEST(RegistryReaderRobustness, DamagedStoreTextReadsAndRoundTrips) {
  const std::string sample = SampleStoreText();
  for (int caseNumber = 0; caseNumber < Cases; ++caseNumber) {
    const uint32_t seed = CaseSeed(501, caseNumber);
    SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
    const std::string text = TTextMutator(seed).Mutate(sample);
    TRegistryKeyMap keys;
    ExpectReturnsOrRaisesException([&] { keys = ParseRegistryText(text); });
    // What was kept writes back to a text that reads as the same keys and values.
    const std::string written = FormatRegistryText(keys);
    EXPECT_EQ(FormatRegistryText(ParseRegistryText(written)), written);
  }
}

TEST(RegistryReaderRobustness, StoreOpensOnADamagedFile) {
  TempStoreFolder folder;
  const std::string fileName = folder.Path + "damaged.ini";
  const std::string sample = SampleStoreText();
  for (int caseNumber = 0; caseNumber < Cases / 4; ++caseNumber) {
    const uint32_t seed = CaseSeed(502, caseNumber);
    SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
    WriteTestFile(fileName, TTextMutator(seed).Mutate(sample));
    ExpectReturnsOrRaisesException([&] {
      TRegistry store(fileName, true);
      for (const char* key : {"\\Software\\Pluvexis\\Settings", "\\Software\\Pluvexis"}) {
        if (!store.OpenKey(key, false)) continue;
        for (const std::string& name : store.GetValueNames()) store.ReadString(name);
        store.GetKeyNames();
      }
    });
  }
}

}  // namespace
