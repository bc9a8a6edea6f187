// What the tests of sites imported from their drawings share: a new project with the program's own
// data folder and shipped ground-cover table, set up as the watershed setup sets it, the covers
// of the shipped table a site is drawn with and their layers, and the import as Import Now runs it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImportTestSupport.h"
#include "SitePlan.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "platform/Exception.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "runoff/Subcat.h"

namespace SiteImports {

// The covers the user ticks in the watershed setup, as the shipped table describes them, with
// their TR-55 curve numbers (Table 2-2a and 2-2c, 2nd ed. 1986) for soil groups B and C.
struct TCover {
  const char* Code;
  const char* Description;
  double B, C;
};
inline const TCover Lawn{"3", "Open space (lawns, parks, golf courses, cemeteries), Good (grass cover > 75%)", 61, 74};
inline const TCover Paved{"4", "Impervious (paved parking lots, roofs, driveways)", 98, 98};
inline const TCover Street{"5", "Streets and roads, Paved; curbs and storm sewers", 98, 98};
inline const TCover Woods{"65", "Woods, Good", 55, 70};

// The layers the shipped table names, with no layer set ("x-" reads "-").
inline const char* const SubcatLayer = "-Subcats";
inline const char* const NumberLayer = "-SubcatNumbers";
inline const char* const SoilLayer = "-SoilGroups";
inline const char* const LetterLayer = "-SoilGroupLetters";
inline const char* const LawnLayer = "-OpenSpace";
inline const char* const PavedLayer = "-Impervious";
inline const char* const StreetLayer = "-Streets";
inline const char* const WoodsLayer = "-Woods";


using TCoverAreas = std::map<std::pair<const TCover*, char>, double>;

// Records the import's steps and what it logs, as the status window shows them.
class TSiteStatus : public TDrawingImportStatus {
public:
  explicit TSiteStatus(std::vector<std::string>& log) : Log_(log) {}
  bool Step(const std::string& message) override {
    Log_.push_back(message);
    return false;
  }
  void Log(const std::string& message) override { Log_.push_back(message); }

private:
  std::vector<std::string>& Log_;
};


class TSiteImportTest : public ImportTest {
protected:
  TSiteImportTest() : Window(Messages) {
    ResetCadBridge();
    SetDrawingLinkPause([](int) {});
  }
  ~TSiteImportTest() override {
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
  }

  // A new project beside the drawing, set up as the watershed setup sets it: the drawing as its
  // area source, nodes placed at their labels, the drawing closed and saved after the import,
  // and the covers of the site ticked. Its ground-cover table and role layers are the shipped
  // ones.
  TProject& NewProject(const std::string& drawing) {
    Write("Site.dxf", drawing);
    auto project = std::make_unique<TProject>();
    EXPECT_TRUE(project->OpenProject(Folder.Path + "Site.pxp", true)) << Shown();
    project->ImportAreas = "Site.dxf";
    project->ImportItems.set(imArea).set(imPosition).set(imPosLabel).set(imCloseFile).set(imSaveChanges);
    project->GroundCoverKeys = std::string(Lawn.Code) + "," + Paved.Code + "," + Street.Code + "," + Woods.Code + ",";
    Projects.push_back(std::move(project));
    return *Projects.back();
  }

  // The import as Import Now runs it, quiet: the lines its status window shows. A failure is
  // raised, or, with failure given, kept there.
  std::vector<std::string> Import(TProject& project, std::string* failure = nullptr) {
    std::vector<std::string> log;
    try {
      ImportWatershed(project, true, [&] { return std::make_unique<TSiteStatus>(log); });
    } catch (const Exception& error) {
      if (failure == nullptr) throw;
      *failure = error.Message;
    }
    return log;
  }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  // The project's sub-areas summed by cover and soil, for each subcatchment.
  static std::map<std::string, TCoverAreas> ImportedAreas(const TProject& project) {
    std::map<std::string, TCoverAreas> imported;
    for (const TNode* node : project.Nodes) {
      const auto* subcat = dynamic_cast<const TSubcat*>(node);
      if (subcat == nullptr) continue;
      for (int i = 0; i < subcat->SubAreaCount(); ++i) {
        const TSubArea& piece = subcat->GetSubArea(i);
        const TCover* cover = nullptr;
        for (const TCover* known : {&Lawn, &Paved, &Street, &Woods})
          if (piece.Desc.rfind(std::string(known->Description) + ", HSG ", 0) == 0) cover = known;
        EXPECT_NE(cover, nullptr) << piece.Desc;
        if (cover == nullptr) continue;
        const char soil = piece.Desc.back();
        imported[subcat->Number][{cover, soil}] += piece.Area;
        // Each piece's curve number is TR-55's for its cover and soil.
        EXPECT_EQ(piece.CN, soil == 'B' ? cover->B : cover->C) << piece.Desc;
      }
    }
    return imported;
  }

  TRecordingMesgWindow Messages;
  TMesgWindowScope Window;
  std::vector<std::unique_ptr<TProject>> Projects;
};

}  // namespace SiteImports
