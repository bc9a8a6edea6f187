// A drawing imported from the running main window (Project > Import Watershed) into a new project
// with the shipped data folder, as a user sees it: the status window names what the import kept,
// made and deleted, its completion message counts them with the log that names each, and an import
// that imported nothing fails saying so. Each window is grabbed for a person to look at.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <string>

#include "../ModalDriver.h"
#include "../shell/MainTestSupport.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingLink.h"
#include "exchange/SitePlan.h"
#include "exchange/forms/ImportStatus.h"
#include "platform/qt/QtMessageDialog.h"
#include "ui/TestPictures.h"

namespace {

using SitePlans::ThreeLots;

class DrawingImportScreenTest : public MainFormTest {
protected:
  DrawingImportScreenTest() {
    ResetCadBridge();
    SetDrawingLinkPause([](int) {});
  }
  ~DrawingImportScreenTest() override {
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
  }

  // A new project importing Site.dxf, the lawn and roofs ticked, the drawing closed and saved after.
  TProject& NewSite(const std::string& drawing) {
    WriteTestFile(Folder + "Site.dxf", drawing);
    WriteTestFile(Folder + "Site.pxp", "[Pluvexis]\r\nFileUnits=English\r\nRunoffMethod=SCS TR-20\r\nGroundCovers=3,4,\r\n"
                                       "ImportItems=Position PosLabel Area CloseFile SaveChanges Feet\r\n"
                                       "ImportAreas=Site.dxf\r\n");
    TProject* site = Form().OpenProject(Folder + "Site.pxp", true);
    EXPECT_NE(site, nullptr);
    return *site;
  }

  // Import Watershed from the menu, answered OK; the status window, which waits for Close once
  // the import is done, read and grabbed then, and closed.
  std::string ImportFromTheMenu(const QString& picture) {
    Settings().AutoClose = false;
    TWhenDone done(picture);
    qApp->installEventFilter(&done);
    form->RefreshUI();
    form->ActionImportWatershed->trigger();
    qApp->removeEventFilter(&done);
    EXPECT_TRUE(done.Closed) << "the status window did not wait for Close";
    return done.Shown;
  }

  // Watches for the status window shown again with Close enabled, as it waits when the import is
  // done; then reads it, grabs it and closes it.
  class TWhenDone : public QObject {
  public:
    explicit TWhenDone(QString picture) : Picture(std::move(picture)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* status = qobject_cast<TImportStatusForm*>(watched);
      if (event->type() != QEvent::Show || status == nullptr || !status->btnClose->isEnabled() || Closed) return false;
      Closed = true;
      QTimer::singleShot(0, status, [this, status] {
        Shown = status->Memo->toPlainText().toStdString();
        status->resize(640, 360);
        KeepPicture(*status, Picture);
        status->btnClose->click();
      });
      return false;
    }
    QString Picture;
    std::string Shown;
    bool Closed = false;
  };

  // The last message shown that holds the text, as the program's message dialog draws it.
  std::string ShownMessage(const std::string& start, const QString& picture) {
    for (auto request = Messages.Requests.rbegin(); request != Messages.Requests.rend(); ++request) {
      if (request->Text.find(start) == std::string::npos) continue;
      TMessageDialogForm dialog(*request, form.get());
      dialog.show();
      QApplication::processEvents();
      KeepPicture(dialog, picture);
      return request->Text;
    }
    ADD_FAILURE() << "no message " << start << "\n" << Messages.Texts();
    return {};
  }
};

// A revised drawing whose strip 3S has its number 10 ft east of it: the strip is kept as it was,
// said in the status window and counted in the completion message.
TEST_F(DrawingImportScreenTest, ASubcatchmentKeptAsItWasIsShownAndCounted) {
  NewSite(ThreeLots());
  const std::string first = ImportFromTheMenu("FirstImport.png");
  EXPECT_NE(first.find("3 subcatchments made: 1S, 2S, 3S"), std::string::npos) << first;
  EXPECT_EQ(ShownMessage("Watershed import complete!", "FirstComplete.png")
                .rfind("Watershed import complete!\r\r3 subcatchments made; each is named in Site~Import.log.", 0),
            0u);
  WriteTestFile(Folder + "Site.dxf", ThreeLots({"3S", 310, true, "B", false}));
  std::filesystem::remove(Folder + "Site.dxf.bak");
  Messages.Requests.clear();
  const std::string shown = ImportFromTheMenu("StripKept.png");
  EXPECT_NE(shown.find("Subcat 3S kept as it was: its number 3S on layer -SubcatNumbers labels no area of layer "
                       "-Subcats the import could read"),
            std::string::npos)
      << shown;
  EXPECT_EQ(ShownMessage("Watershed import complete!", "StripKeptComplete.png")
                .rfind("Watershed import complete!\r\r1 subcatchment kept as it was; each is named in Site~Import.log.", 0),
            0u);
}

// Soil areas labelled "HSG B": every piece is skipped, and the import says it failed, with the
// first piece's reason and where each is named, never that it is complete.
TEST_F(DrawingImportScreenTest, AnImportThatImportsNothingSaysItFailed) {
  NewSite(ThreeLots({"3S", 285, true, "HSG B", false}));
  Settings().AutoClose = true;  // a failed import's status window closes with it
  form->RefreshUI();
  form->ActionImportWatershed->trigger();
  const std::string said = ShownMessage("Watershed import failed:", "NothingImported.png");
  EXPECT_NE(said.find("Watershed import failed:\r\rNothing was imported from Site.dxf, and every subcatchment is as it "
                      "was: each of its 3 pieces was skipped."),
            std::string::npos);
  EXPECT_NE(said.find("Each is named, with why, in " + Folder + "Site~Import.log."), std::string::npos) << said;
  EXPECT_FALSE(Shown("Watershed import complete!"));
}

}  // namespace
