// What the subcatchment-table and automatic-export tests share: the fixture project copied into a
// temporary folder and opened as a user opens it, and the message window recorded.
#pragma once

#include <filesystem>
#include <string>

#include "ImportTestSupport.h"
#include "project/Mesg.h"
#include "project/Project.h"

class SubcatCsvTest : public ImportTest {
protected:
  SubcatCsvTest() : Window(Messages) {}

  // The fixture copied under the name and opened.
  void Open(TProject& project, const std::string& name = "Site") {
    const std::string file = Folder.Path + name + ".pxp";
    if (!std::filesystem::exists(file))
      std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp", file);
    ASSERT_TRUE(project.OpenProject(file, false)) << Shown();
  }

  std::string Posted() const {
    std::string text;
    for (const std::string& line : Messages.Texts()) text += line + "\n";
    return text;
  }

  TRecordingMesgWindow Messages;
  TMesgWindowScope Window;
};
