// The program's own texts (every string literal of its sources) hold none of the slips users met
// in them: each slip found is a row of the table, so that it never comes back anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const struct {
  const char* slip;
  const char* meant;
} Slips[] = {
    {"may effect", "may affect"},
    {"Mannings's", "Manning's"},
    {"Deffective", "Defective"},
};

TEST(ProgramTexts, NoTextHoldsASlipMetBefore) {
  const fs::path sources = fs::path(PLUVEXIS_DATA).parent_path() / "src";
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    for (auto match = std::sregex_iterator(code.begin(), code.end(), literal); match != std::sregex_iterator(); ++match)
      for (const auto& [slip, meant] : Slips)
        EXPECT_EQ((*match)[1].str().find(slip), std::string::npos)
            << fs::relative(entry.path(), sources).string() << ": \"" << (*match)[1].str() << "\" (" << meant << ")";
  }
  EXPECT_GT(files, 100);
}

}  // namespace
