// The DXF model: files come back byte for byte, edits touch only what they change, numbers keep
// their precision, and files that are not ASCII DXF are refused with a clear message.
#include "exchange/DxfModel.h"

#include <gtest/gtest.h>

#include "RaisedText.h"
#include "project/Futils.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(PLUVEXIS_FIXTURES) + "/drawing/" + name;
}

// The text with every occurrence of the record's groups taken out, for comparing the rest.
std::string Without(const std::string& text, const std::string& part) {
  const auto at = text.find(part);
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + part.size());
}

TEST(DxfModel, ReadingAndWritingGivesTheSameBytes) {
  for (const char* name : {"Watershed2000.dxf", "Watershed12.dxf", "StatePlane2000.dxf"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileToString(Fixture(name));
    const TDxfDrawing drawing = TDxfDrawing::Parse(bytes, name);
    EXPECT_EQ(drawing.Text(), bytes);
    // The same with another line end, blanks around values and text after the end.
    std::string lf;
    for (char c : bytes)
      if (c != '\r') lf += c;
    lf.insert(lf.find("AC10"), " ");
    lf += "\n\n";
    EXPECT_EQ(TDxfDrawing::Parse(lf, name).Text(), lf);
  }
}

TEST(DxfModel, AnEditChangesOnlyTheEditedGroups) {
  const std::string bytes = ReadFileToString(Fixture("Watershed2000.dxf"));
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "Watershed2000.dxf");
  ASSERT_TRUE(drawing.HasHandles());
  TDxfRecord* soil = drawing.EntitiesOn("SOILS").front();
  EXPECT_EQ(soil->Tags("OTHERAPP").size(), 1u);  // other programs' extended data are read
  soil->SetTag(DxfTagApplication, "SoilGroup", "A");
  drawing.RegisterApplication(DxfTagApplication);
  const std::string text = drawing.Text();
  // The other program's data stay, ours follow them; the application is registered.
  EXPECT_NE(text.find("OTHERAPP\r\n1000\r\nsurvey 2019\r\n1040\r\n1.5\r\n1001\r\nPLUVEXIS\r\n"
                      "1000\r\nSoilGroup=A\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("AcDbRegAppTableRecord\r\n  2\r\nPLUVEXIS\r\n"), std::string::npos);
  // Before the handle seed and after the edited record, every byte is the same.
  const TDxfDrawing reread = TDxfDrawing::Parse(text, "edited");
  EXPECT_EQ(reread.FindEntity(soil->Id)->Tag(DxfTagApplication, "soilgroup"), "A");
  EXPECT_EQ(reread.Text(), text);
  std::size_t differing = 0;
  for (std::size_t i = 0, j = 0; i < bytes.size() && j < text.size(); ++i, ++j)
    if (bytes[i] != text[j]) {
      differing = i;
      break;
    }
  EXPECT_GT(differing, bytes.find("$HANDSEED"));  // the first change is the seed
  EXPECT_EQ(text.substr(text.find("  0\r\nLWPOLYLINE\r\n  5\r\n104")),
            bytes.substr(bytes.find("  0\r\nLWPOLYLINE\r\n  5\r\n104")));
}

TEST(DxfModel, StatePlaneCoordinatesKeepTheirFullPrecision) {
  TDxfDrawing drawing = TDxfDrawing::Read(Fixture("StatePlane2000.dxf"));
  TDxfRecord* boundary = drawing.EntitiesOn("SUBCATS").front();
  EXPECT_EQ(boundary->GetDouble(10), 6000000.0);
  const double value = 6000123.456789012;
  boundary->SetDouble(10, value);
  EXPECT_EQ(TDxfDrawing::Parse(drawing.Text(), "x").EntitiesOn("SUBCATS").front()->GetDouble(10),
            value);
  double extents[4];
  ASSERT_TRUE(drawing.LayerExtents("COVER-GRASS", extents));
  EXPECT_EQ(extents[0], 6000000.0);
  EXPECT_EQ(extents[3], 2000100.0);
  // The mirrored pavement lies at world x 40 to 60.
  ASSERT_TRUE(drawing.LayerExtents("COVER-PAVEMENT", extents));
  EXPECT_EQ(extents[0], 6000040.0);
  EXPECT_EQ(extents[2], 6000060.0);
}

TEST(DxfModel, LayersAreAddedFromLayerZeroAndRemoved) {
  TDxfDrawing drawing = TDxfDrawing::Read(Fixture("Watershed2000.dxf"));
  TDxfRecord* layer = drawing.AddLayer("NEW-COVER", 4);
  EXPECT_EQ(layer->Get(2), "NEW-COVER");
  EXPECT_EQ(layer->Get(62), "4");
  EXPECT_EQ(layer->Get(6), "CONTINUOUS");
  EXPECT_FALSE(layer->Get(5).empty());
  EXPECT_NE(layer->Get(5), drawing.FindLayer("0")->Get(5));
  EXPECT_EQ(drawing.FindLayer("new-cover"), layer);
  drawing.DeleteLayer(layer);
  EXPECT_EQ(drawing.FindLayer("NEW-COVER"), nullptr);
  EXPECT_EQ(drawing.Text(), Without(drawing.Text(), "NEW-COVER"));
}

TEST(DxfModel, OtherFormatsAndBrokenFilesAreRefused) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Expected;
  };
  const TCase cases[] = {
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xyz",
       "A binary DXF file cannot be read. Please save the drawing as DXF"},
      {"DWG", std::string("AC1032\0\0\0", 9), "A DWG drawing cannot be read. Please save the drawing as DXF"},
      {"code not a number", "  0\nSECTION\nabc\nHEADER\n", "Line 3: a group code was expected"},
      {"odd line count", "  0\nSECTION\n  2\n", "Line 3: the file ends inside a group"},
      {"empty", "", "the file holds no drawing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string message = RaisedMessage([&] { TDxfDrawing::Parse(c.Bytes, "site.dxf"); });
    EXPECT_NE(message.find("site.dxf"), std::string::npos) << message;
    EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
  }
}

TEST(DxfModel, R12PolylinesAndDrawingsWithoutHandles) {
  TDxfDrawing drawing = TDxfDrawing::Read(Fixture("Watershed12.dxf"));
  EXPECT_TRUE(drawing.IsR12());
  const TDxfRecord* boundary = drawing.EntitiesOn("SUBCATS").front();
  EXPECT_EQ(drawing.Vertices(*boundary).size(), 4u);
  const std::size_t count = drawing.Records.size();
  drawing.DeleteEntity(boundary);
  EXPECT_EQ(drawing.Records.size(), count - 6);  // the polyline, its vertices and its end
  // Without handles, entities still have ids of their own, which are never written.
  std::string bytes = ReadFileToString(Fixture("Watershed12.dxf"));
  std::string stripped;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\n', bytes.find('\n', at) + 1) + 1;
    const std::string group = bytes.substr(at, end - at);
    if (group.rfind("  5\n", 0) != 0) stripped += group;
    at = end;
  }
  const TDxfDrawing plain = TDxfDrawing::Parse(stripped, "plain.dxf");
  EXPECT_FALSE(plain.HasHandles());
  EXPECT_EQ(plain.EntitiesOn("SUBCATS").front()->Id, "#1");
  EXPECT_EQ(plain.FindEntity("#1"), plain.EntitiesOn("SUBCATS").front());
  EXPECT_EQ(plain.Text(), stripped);
}

}  // namespace
