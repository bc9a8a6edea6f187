// The DXF model: files come back byte for byte, edits touch only what they change, numbers keep
// their precision, and files that are not ASCII DXF are refused with a clear message.
#include "exchange/DxfModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "RaisedText.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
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

// Section names are shared among records; one no release writes is a record's own, and stays
// right through copies of the record's section and after the record is gone.
TEST(DxfModel, ARecordKnowsItsSectionAlsoOneOfAnUnknownName) {
  const std::string bytes =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n0\nENDSEC\n"
      "0\nSECTION\n2\nOUR_OWN_SECTION_OF_A_LONG_NAME\n0\nNOTE\n1\nkept\n0\nENDSEC\n0\nEOF\n";
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "sections.dxf");
  EXPECT_EQ(drawing.Text(), bytes);
  const auto section = [&](const char* type) {
    return (*std::find_if(drawing.Records.begin(), drawing.Records.end(),
                          [&](const auto& record) { return record->Type() == type; }))->Section;
  };
  EXPECT_EQ(section("LINE").Name(), "ENTITIES");
  TDxfSection own = section("NOTE");
  EXPECT_EQ(own.Name(), "OUR_OWN_SECTION_OF_A_LONG_NAME");
  TDxfSection copied;
  copied = own;
  own = "HEADER";
  drawing = TDxfDrawing::Parse("0\nEOF\n", "other.dxf");
  EXPECT_EQ(copied.Name(), "OUR_OWN_SECTION_OF_A_LONG_NAME");
  EXPECT_EQ(own.Name(), "HEADER");
  EXPECT_TRUE(drawing.Records.front()->Section == "");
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
  EXPECT_EQ(reread.FindEntity(soil->Id())->Tag(DxfTagApplication, "soilgroup"), "A");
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
      {"a code before the first record", " 10\n0.0\n  0\nEOF\n",
       "Line 2: the file does not start with a group of code 0"},
      {"a code the eye cannot see", "  0\nSECTION\n\x7F 2\nHEADER\n",
       "Line 3: a group code was expected, not \"<7F> 2\""},
      {"a code out of every range", "  0\nSECTION\n99999\nHEADER\n",
       "Line 4: the group of code \"99999\" cannot be read: its code is out of range"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string message = RaisedMessage([&] { TDxfDrawing::Parse(c.Bytes, "site.dxf"); });
    EXPECT_NE(message.find("site.dxf"), std::string::npos) << message;
    EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
  }
}

const TDxfDrawing Empty = TDxfDrawing::Parse("  0\nEOF\n", "empty");

// A small drawing as simple writers write it: a line on SUBCATS, LF line ends.
const std::string PlainDrawing =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nSUBCATS\n 10\n0.0\n 20\n0.0\n 11\n100.0\n 21\n50.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::unique_ptr<TDxfRecord> LabelRecord() {
  return NewDxfRecord("ENTITIES", {{0, "TEXT"}, {8, "LABELS"}, {10, "5.0"}, {20, "5.0"},
                                   {1, "1S"}});
}

TEST(DxfModel, EveryWritersFlavourIsReadAndWrittenBackAsItStood) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string LineEnd;  // of the records added
  };
  const TCase cases[] = {
      {"leading comment block", "999\ndxflib 3.26.4.0\n999\nwritten by a viewer\n" + PlainDrawing, "\n"},
      {"comment in a section's head",
       Replaced(PlainDrawing, "SECTION\n  2\nENTITIES", "SECTION\n999\nmodel space\n  2\nENTITIES"), "\n"},
      {"comment inside an entity", Replaced(PlainDrawing, "0.0\n 20\n", "0.0\n999\nstart\n 20\n"), "\n"},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF" + Replaced(PlainDrawing, "\n", "\r\n"), "\r\n"},
      {"CR alone", Replaced(PlainDrawing, "\n", "\r"), "\r"},
      {"CR CR LF", Replaced(PlainDrawing, "\n", "\r\r\n"), "\r\r\n"},
      {"codes with a plus sign", Replaced(Replaced(PlainDrawing, " 11\n", "+11\n"), " 21\n", "+21\n"), "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDxfDrawing drawing = TDxfDrawing::Parse(c.Bytes, "site.dxf");
    EXPECT_EQ(drawing.Text(), c.Bytes);
    ASSERT_EQ(drawing.EntitiesOn("SUBCATS").size(), 1u);
    EXPECT_EQ(drawing.EntitiesOn("SUBCATS").front()->GetDouble(11), 100.0);
    EXPECT_EQ(drawing.EntitiesOn("SUBCATS").front()->GetDouble(21), 50.0);
    EXPECT_TRUE(drawing.IsR12());
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(LabelRecord());
    drawing.AppendEntity(std::move(records));
    const std::string text = drawing.Text();
    const std::string& eol = c.LineEnd;
    EXPECT_NE(text.find("  0" + eol + "TEXT" + eol + "  8" + eol + "LABELS" + eol), std::string::npos);
    EXPECT_EQ(TDxfDrawing::Parse(text, "again").EntitiesOn("LABELS").size(), 1u);
  }
}

// A drawing read from a file keeps its records there until they are read; every edit and every
// write gives what the same drawing held in memory gives, in each form a writer writes.
TEST(DxfModel, RecordsReadFromAFileGiveWhatTheDrawingInMemoryGives) {
  const std::string tables = Replaced(PlainDrawing, "ENDSEC\n  0\nSECTION\n  2\nENTITIES",
                                      "ENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
                                      "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n"
                                      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES");
  const std::string twoLines = Replaced(tables, "  0\nENDSEC\n  0\nEOF",
                                        "  0\nLINE\n  8\nLOT-TEXT\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n"
                                        "  0\nENDSEC\n  0\nEOF");
  const std::pair<const char*, std::string> forms[] = {
      {"LF", twoLines},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF" + Replaced(twoLines, "\n", "\r\n")},
      {"CR alone", Replaced(twoLines, "\n", "\r")},
      {"CR CR LF", Replaced(twoLines, "\n", "\r\r\n")},
      {"leading comments, a comment inside", "999\nwritten by a viewer\n" +
                                                 Replaced(twoLines, "0.0\n 20\n", "0.0\n999\nstart\n 20\n")},
      {"codes with a plus sign", Replaced(twoLines, " 11\n", "+11\n")},
      {"no last line end", twoLines.substr(0, twoLines.size() - 1)},
      {"no EOF, no last line end", twoLines.substr(0, twoLines.find("\n  0\nEOF"))},
      {"a record over 64 KiB", Replaced(twoLines, " 21\n50.0\n", " 21\n50.0\n1001\nOTHERAPP\n" + [] {
                                          std::string strings;
                                          for (int i = 0; i < 8000; ++i) strings += "1000\nvalue " + std::to_string(i) + "\n";
                                          return strings;
                                        }())},
  };
  using TEdit = std::function<void(TDxfDrawing&)>;
  const auto line = [](TDxfDrawing& d) { return d.EntitiesOn("SUBCATS").front(); };
  const std::pair<const char*, TEdit> edits[] = {
      {"none", [](TDxfDrawing&) {}},
      {"a group set", [&](TDxfDrawing& d) { line(d)->SetDouble(11, 75); }},
      {"tagged", [&](TDxfDrawing& d) { line(d)->SetTag(DxfTagApplication, "NodeNumber", "1S"); }},
      {"a record added before it",
       [&](TDxfDrawing& d) {
         d.Records.insert(d.Records.begin() + d.IndexOf(line(d)), LabelRecord());
       }},
      {"deleted", [&](TDxfDrawing& d) { d.DeleteEntity(line(d)); }},
      {"an entity and a layer added",
       [](TDxfDrawing& d) {
         std::vector<std::unique_ptr<TDxfRecord>> records;
         records.push_back(LabelRecord());
         d.AppendEntity(std::move(records));
         d.AddLayer("LABELS", 3);
       }},
  };
  TempStoreFolder folder;
  for (const auto& [form, bytes] : forms) {
    const std::string file = folder.Path + "site.dxf";
    WriteTestFile(file, bytes);
    for (const auto& [name, edit] : edits) {
      SCOPED_TRACE(std::string(form) + ", " + name);
      TDxfDrawing inMemory = TDxfDrawing::Parse(bytes, file);
      std::string seen;
      TDxfDrawing read = TDxfDrawing::Read(file, [&](std::string_view piece) { seen += piece; });
      EXPECT_EQ(seen, bytes);
      // Found by type and layer without being read again.
      ASSERT_EQ(read.EntitiesOn("SUBCATS").size(), 1u);
      EXPECT_TRUE(line(read)->Pairs.Cold());
      EXPECT_EQ(read.EntitiesOn("LOT-TEXT").size(), 1u);
      EXPECT_EQ(read.Text(), bytes);
      EXPECT_TRUE(line(read)->Pairs.Cold());
      edit(inMemory);
      edit(read);
      EXPECT_EQ(read.Text(), inMemory.Text());
      if (!read.EntitiesOn("SUBCATS").empty()) {
        EXPECT_EQ(line(read)->GetDouble(21), 50.0);
        EXPECT_FALSE(line(read)->Pairs.Cold());
      }
      EXPECT_EQ(read.Text(), inMemory.Text());
      EXPECT_EQ(read.EntitiesOn("LOT-TEXT").front()->GetDouble(21), 4.0);
    }
  }
}

// A name that is not a regular file is refused, naming it, and a pipe no one writes to does not
// keep the reading waiting.
TEST(DxfModel, ANameThatIsNotARegularFileIsRefused) {
  TempStoreFolder folder;
  for (const TUnwritableName& name : MakeUnwritableNames(folder.Path)) {
    if (std::string(name.Kind) == "Foreign") continue;  // a link to a regular file of ours
    SCOPED_TRACE(name.Kind);
    const std::string file = folder.Path + name.Kind + ".pxp";
    EXPECT_NE(RaisedMessage([&] { TDxfDrawing::Read(file); }).find(file), std::string::npos);
  }
}

// The file changed under records not yet read: the record is refused naming the file, never read
// as the new bytes; a file replaced by another keeps giving the records as they were read.
TEST(DxfModel, ARecordWhoseFileChangedOnDiskIsRefused) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "site.dxf";
  for (const std::string& changed : {Replaced(PlainDrawing, "100.0", "900.0"),
                                     PlainDrawing.substr(0, PlainDrawing.find(" 11\n")), std::string()}) {
    SCOPED_TRACE(changed.size());
    WriteTestFile(file, PlainDrawing);
    TDxfDrawing drawing = TDxfDrawing::Read(file);
    const TDxfRecord* line = drawing.EntitiesOn("SUBCATS").front();
    WriteTestFile(file, changed);  // in place, as an editor saving over the file does
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { line->GetDouble(11); }, [&] { drawing.Text(); }}) {
      const std::string message = RaisedMessage(read);
      EXPECT_NE(message.find("The drawing " + file + " was changed on disk after Pluvexis read it"),
                std::string::npos)
          << message;
    }
    EXPECT_TRUE(line->Pairs.Cold());
  }
  WriteTestFile(file, PlainDrawing);
  TDxfDrawing drawing = TDxfDrawing::Read(file);
  WriteTestFile(folder.Path + "other.dxf", Replaced(PlainDrawing, "100.0", "900.0"));
  std::filesystem::rename(folder.Path + "other.dxf", file);
  EXPECT_EQ(drawing.EntitiesOn("SUBCATS").front()->GetDouble(11), 100.0);
  EXPECT_EQ(drawing.Text(), PlainDrawing);
}

// Written to a new file and moved there, the records not yet read stand in the new file: the old
// one may go, and a second write and move still give them.
TEST(DxfModel, RecordsStandInTheFileLastWritten) {
  TempStoreFolder folder;
  const std::string first = folder.Path + "first.dxf";
  WriteTestFile(first, PlainDrawing);
  TDxfDrawing drawing = TDxfDrawing::Read(first);
  std::string expected = PlainDrawing, previous = first;
  for (const char* name : {"second.dxf", "third.dxf"}) {
    SCOPED_TRACE(name);
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(LabelRecord());
    drawing.AppendEntity(std::move(records));
    TDxfDrawing inMemory = TDxfDrawing::Parse(expected, "expected");
    records.clear();
    records.push_back(LabelRecord());
    inMemory.AppendEntity(std::move(records));
    expected = inMemory.Text();
    std::string text;
    std::vector<std::uint64_t> offsets;
    drawing.Write([&](std::string_view piece) { text += piece; }, &offsets);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(offsets.empty());
    const std::string next = folder.Path + name;
    WriteTestFile(next, text);
    drawing.Relocate(next, offsets);
    // The file the records stood in is emptied in place: they are read from the new one.
    WriteTestFile(previous, "");
    previous = next;
    EXPECT_TRUE(drawing.EntitiesOn("SUBCATS").front()->Pairs.Cold());
    EXPECT_EQ(drawing.Text(), expected);
  }
  EXPECT_EQ(drawing.EntitiesOn("SUBCATS").front()->GetDouble(11), 100.0);
  EXPECT_EQ(drawing.EntitiesOn("LABELS").size(), 2u);
}

// A number read short or as 0 would move a corner without a word (a coordinate "200,5" read as
// 200, "abc" as 0): every number of an entity that is none is refused, naming the line and the
// entity.
TEST(DxfModel, ANumberThatIsNoneIsRefusedNamingItsEntity) {
  const std::string withHandle = Replaced(PlainDrawing, "LINE\n  8\nSUBCATS\n", "LINE\n  5\n2F\n  8\nSUBCATS\n 70\n0\n");
  struct TCase {
    const char* Value;
    int Code;  // 11 (a coordinate) or 70 (a flag)
    const char* Fault;
  };
  const TCase cases[] = {
      {"nan", 11, "is not a finite number"},      {"inf", 11, "is not a finite number"},
      {"-Infinity", 11, "is not a finite number"}, {"1e999", 11, "is not a finite number"},
      {"+1E400", 11, "is not a finite number"},   {"abc", 11, "is not a number"},
      {"", 11, "is not a number"},                {"0x1p7", 11, "is not a number"},
      {"200,5", 11, "is not a number"},           {"200.0.5", 11, "is not a number"},
      {"nan", 70, "is not a finite number"},      {"1.5", 70, "is not a whole number"},
      {"one", 70, "is not a whole number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Code) + " " + c.Value);
    const std::string group = c.Code == 11 ? " 11\n100.0\n" : " 70\n0\n";
    const std::string bytes =
        Replaced(withHandle, group, std::string(c.Code == 11 ? " 11\n" : " 70\n") + c.Value + "\n");
    const auto at = bytes.find(c.Code == 11 ? " 11\n" : " 70\n");
    const auto valueLine = std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 2;
    const std::string message = RaisedMessage([&] { TDxfDrawing::Parse(bytes, "site.dxf"); });
    EXPECT_NE(message.find("site.dxf"), std::string::npos) << message;
    EXPECT_NE(message.find("Line " + std::to_string(valueLine) + ": the number \"" + c.Value + "\" of group " +
                           std::to_string(c.Code) + " of LINE 2F on layer SUBCATS " + c.Fault),
              std::string::npos)
        << message;
  }
  // A number too small for a double is a zero; blanks about a number and a flag written as a
  // real number without a fraction are read.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"100.0", "1e-999"}, {" 20\n0.0", " 20\n 0.0 "},
                                 {"SUBCATS\n 10", "SUBCATS\n 70\n1.0\n 10"}}) {
    SCOPED_TRACE(to);
    const TDxfDrawing read = TDxfDrawing::Parse(Replaced(PlainDrawing, from, to), "site.dxf");
    EXPECT_EQ(read.EntitiesOn("SUBCATS").front()->GetDouble(11), from == "100.0" ? 0.0 : 100.0);
  }
}

// Every section ended, the file lacks only its EOF and its last line end: the entities section
// added after it starts on a line of its own.
TEST(DxfModel, AFileWithoutItsEofGetsItsLastLineEndedBeforeRecordsAreAdded) {
  const std::string cut = PlainDrawing.substr(0, PlainDrawing.find("\n  0\nSECTION\n  2\nENTITIES"));
  TDxfDrawing drawing = TDxfDrawing::Parse(cut, "cut.dxf");
  EXPECT_EQ(drawing.Text(), cut);
  std::vector<std::unique_ptr<TDxfRecord>> records;
  records.push_back(LabelRecord());
  drawing.AppendEntity(std::move(records));
  const std::string text = drawing.Text();
  EXPECT_EQ(text.substr(0, cut.size() + 1), cut + "\n");
  const TDxfDrawing reread = TDxfDrawing::Parse(text, "again");
  EXPECT_EQ(reread.HeaderValue("$ACADVER", 1), "AC1009");
  EXPECT_EQ(reread.EntitiesOn("LABELS").size(), 1u);
}

// Groups changed or added among groups as read: every group after them still reads right, and the
// file comes back with the edited groups written anew in its own line ends, the rest as they stood.
TEST(DxfModel, EditsAmongGroupsAsReadAreWrittenInTheFilesLineEnds) {
  const std::string tagged = Replaced(PlainDrawing, " 21\n50.0\n", " 21\n50.0\n1001\nOTHERAPP\n1000\nkept\n");
  struct TCase {
    const char* Name;
    std::string LineEnd;
    bool NoEof;  // the file ends at the end of its entities, without its EOF and its last line end
  };
  const TCase cases[] = {{"LF", "\n", false},     {"CR LF", "\r\n", false}, {"CR", "\r", false},
                         {"CR CR LF", "\r\r\n", false}, {"LF, no EOF", "\n", true}, {"CR, no EOF", "\r", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes = Replaced(tagged, "\n", c.LineEnd);
    if (c.NoEof) bytes = bytes.substr(0, bytes.find(c.LineEnd + "  0" + c.LineEnd + "EOF"));
    TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "site.dxf");
    TDxfRecord* line = drawing.EntitiesOn("SUBCATS").front();
    line->Set(11, "123.5");
    line->Set(62, "3");
    line->SetTag(DxfTagApplication, "Area", "1");
    line->SetTag(DxfTagApplication, "Area", "a much longer value than the first");
    line->SetTag(DxfTagApplication, "Area", "2");
    EXPECT_EQ(line->GetDouble(10), 0.0);
    EXPECT_EQ(line->GetDouble(11), 123.5);
    EXPECT_EQ(line->GetDouble(21), 50.0);
    EXPECT_EQ(line->Get(62), "3");
    EXPECT_EQ(line->Tags("OTHERAPP"), std::vector<std::string>{"kept"});
    EXPECT_EQ(line->Tag(DxfTagApplication, "area"), "2");
    // A copy is a record of its own.
    TDxfRecord copy = *line;
    copy.Set(21, "7.0");
    copy.SetTag(DxfTagApplication, "Area", "copied");
    EXPECT_EQ(line->GetDouble(21), 50.0);
    EXPECT_EQ(line->Tag(DxfTagApplication, "Area"), "2");
    EXPECT_EQ(copy.GetDouble(11), 123.5);

    const std::string& eol = c.LineEnd;
    std::string expected = Replaced(bytes, " 11" + eol + "100.0" + eol, " 11" + eol + "123.5" + eol);
    expected = Replaced(expected, " 21" + eol + "50.0" + eol, " 21" + eol + "50.0" + eol + " 62" + eol + "3" + eol);
    const std::string tag = "1001" + eol + "PLUVEXIS" + eol + "1000" + eol + "Area=2" + eol;
    const std::string tail = "  0" + eol + "ENDSEC" + (c.NoEof ? "" : eol + "  0" + eol + "EOF" + eol);
    expected = Replaced(expected + tag, "kept" + eol + tail + tag, "kept" + eol + tag + tail);
    EXPECT_EQ(drawing.Text(), expected);
    // A record read, moved out of its place and back, takes its groups along.
    TDxfRecord moved = std::move(*line);
    EXPECT_EQ(moved.GetDouble(21), 50.0);
    EXPECT_EQ(moved.Tag(DxfTagApplication, "Area"), "2");
    *line = std::move(moved);
    EXPECT_EQ(drawing.Text(), expected);
  }
}

// A handle is the entity's id as the drawing writes it, leading zeros and small letters kept, and
// found again without regard to case.
TEST(DxfModel, AHandleIsKeptAsWritten) {
  const std::string bytes = Replaced(Replaced(PlainDrawing, "AC1009", "AC1015\n  9\n$HANDSEED\n  5\n0B01"),
                                     "LINE\n  8\n", "LINE\n  5\n  0a2F\n  8\n");
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "site.dxf");
  TDxfRecord* line = drawing.EntitiesOn("SUBCATS").front();
  EXPECT_EQ(line->Id(), "0a2F");
  EXPECT_EQ(drawing.FindEntity("0A2f"), line);
  line->Set(8, "OTHER");
  EXPECT_EQ(drawing.FindEntity("0a2F"), line);
  std::vector<std::unique_ptr<TDxfRecord>> records;
  records.push_back(LabelRecord());
  const TDxfRecord* label = drawing.AppendEntity(std::move(records));
  EXPECT_EQ(label->Id().substr(0, 2), "B0");
  EXPECT_EQ(drawing.FindEntity(label->Id()), label);
  const std::string text = drawing.Text();
  EXPECT_NE(text.find("LINE\n  5\n  0a2F\n  8\nOTHER\n"), std::string::npos);
  EXPECT_NE(text.find("TEXT\n  5\n" + label->Id() + "\n  8\nLABELS\n"), std::string::npos);
}

// Values set again and again, longer and shorter, and groups added from the record's own values,
// in a record made here and in one read: every value stays its own.
TEST(DxfModel, ValuesSetAgainAndAgainStayRight) {
  TDxfDrawing drawing = TDxfDrawing::Parse(PlainDrawing, "site.dxf");
  TDxfRecord* records[] = {LabelRecord().release(), drawing.EntitiesOn("SUBCATS").front()};
  std::unique_ptr<TDxfRecord> made(records[0]);
  for (TDxfRecord* record : records) {
    std::vector<std::string> values(40);
    for (int round = 0; round < 3; ++round)
      for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = std::string((i * 7 + static_cast<std::size_t>(round) * 13) % 50, static_cast<char>('a' + i % 26));
        record->SetTag(DxfTagApplication, "k" + std::to_string(i), values[i]);
      }
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(record->Tag(DxfTagApplication, "k" + std::to_string(i)), values[i]) << i;
    // A group made from a value of the record's own store, which the addition may move.
    TDxfGroups& groups = record->Pairs;
    for (int i = 0; i < 20; ++i) groups.push_back(groups[groups.size() - 1]);
    groups.SetValue(0, groups.Value(groups.size() - 1));
    EXPECT_EQ(groups.Value(0), "k39=" + values[39]);
    EXPECT_EQ(groups.Value(groups.size() - 20), "k39=" + values[39]);
  }
}

// A record past 64 KiB (a long outline), codes of no release, and values that move a small record's
// own store past 64 KiB: its groups are kept in the larger form and read and written right.
TEST(DxfModel, LargeRecordsAndUnusualCodesKeepTheirGroups) {
  std::string vertices;
  for (int i = 0; i < 5000; ++i) vertices += " 10\n" + std::to_string(i) + ".25\n 20\n" + std::to_string(-i) + ".5\n";
  const std::string bytes = Replaced(PlainDrawing, "  0\nENDSEC\n  0\nEOF",
                                     "  0\nLWPOLYLINE\n  8\nLONG\n 90\n5000\n" + vertices +
                                         "1001\nOTHERAPP\n1000\nlast\n  0\nPOINT\n  8\nODD\n20000\nfar code\n -5\nnegative\n"
                                         "  0\nENDSEC\n  0\nEOF");
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "site.dxf");
  EXPECT_TRUE(drawing.Text() == bytes);  // (not shown: 100 kB)
  TDxfRecord* outline = drawing.EntitiesOn("LONG").front();
  ASSERT_EQ(outline->Pairs.size(), 3u + 10000 + 2);
  EXPECT_EQ(outline->Pairs.Value(10001), "4999.25");
  EXPECT_EQ(outline->Pairs.Value(10002), "-4999.5");
  EXPECT_EQ(outline->Tags("OTHERAPP"), std::vector<std::string>{"last"});
  TDxfRecord* point = drawing.EntitiesOn("ODD").front();
  EXPECT_EQ(point->Get(20000), "far code");
  EXPECT_EQ(point->Get(-5), "negative");
  // A small record whose own values pass 64 KiB, and one given a code of no release.
  TDxfRecord* line = drawing.EntitiesOn("SUBCATS").front();
  const std::string longValue(70000, 'x');
  line->SetTag(DxfTagApplication, "Long", longValue);
  line->Set(11, "99.0");
  TDxfRecord* label = drawing.AppendEntity([] {
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(LabelRecord());
    return records;
  }());
  label->Set(30000, "odd");
  outline->Set(62, "1");
  const TDxfDrawing reread = TDxfDrawing::Parse(drawing.Text(), "again");
  const TDxfRecord* lineAgain = reread.EntitiesOn("SUBCATS").front();
  EXPECT_EQ(lineAgain->Tag(DxfTagApplication, "Long"), longValue);
  EXPECT_EQ(lineAgain->GetDouble(11), 99.0);
  EXPECT_EQ(lineAgain->GetDouble(21), 50.0);
  EXPECT_EQ(reread.EntitiesOn("LABELS").front()->Get(30000), "odd");
  EXPECT_EQ(reread.EntitiesOn("LABELS").front()->Get(1), "1S");
  EXPECT_EQ(reread.EntitiesOn("LONG").front()->Get(62), "1");
  EXPECT_EQ(reread.EntitiesOn("LONG").front()->Pairs.Value(10002), "-4999.5");
}

TEST(DxfModel, ADrawingOfEntitiesAloneGetsTheTablesItsNewLayersNeed) {
  const std::string bytes = ReadFileToString(Fixture("Entities12.dxf"));
  TDxfDrawing drawing = TDxfDrawing::Parse(bytes, "Entities12.dxf");
  EXPECT_TRUE(drawing.Layers().empty());
  EXPECT_EQ(drawing.Text(), bytes);
  EXPECT_EQ(drawing.AddLayer("SUBAREAS", 5)->Get(62), "5");
  drawing.RegisterApplication(DxfTagApplication);
  const std::string text = drawing.Text();
  // The comment first, the tables before the entities, which stand as they were.
  const std::string entities = bytes.substr(bytes.find("  0\nSECTION\n  2\nENTITIES"));
  EXPECT_EQ(text.substr(0, bytes.find("  0\n")), bytes.substr(0, bytes.find("  0\n")));
  EXPECT_EQ(text.substr(text.size() - entities.size()), entities);
  const TDxfDrawing reread = TDxfDrawing::Parse(text, "again");
  ASSERT_NE(reread.FindLayer("SUBAREAS"), nullptr);
  EXPECT_EQ(reread.FindLayer("SUBAREAS")->Get(6), "CONTINUOUS");
  EXPECT_NE(reread.FindLayer("0"), nullptr);
  EXPECT_NE(text.find("  0\nAPPID\n  2\nPLUVEXIS\n"), std::string::npos);
  EXPECT_NE(text.find("  0\nLTYPE\n  2\nCONTINUOUS\n"), std::string::npos);
  EXPECT_EQ(reread.Entities().size(), drawing.Entities().size());
}

// A drawing whose tables hold no application table gets one, with the program's application in
// it, before the program's extended data name it: readers that hold to the table refuse the file
// otherwise.
TEST(DxfModel, ExtendedDataOfADrawingWithoutAnApplicationTableAreRegistered) {
  TDxfDrawing drawing = TDxfDrawing::Parse(
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n100\nAcDbSymbolTable\n 70\n1\n"
      "  0\nLAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n 62\n7\n"
      "  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n20\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
      "  0\nENDSEC\n  0\nEOF\n",
      "tables.dxf");
  drawing.Entities().front()->SetTag(DxfTagApplication, "GroundCover", "Roof");
  drawing.RegisterApplication(DxfTagApplication);
  drawing.RegisterApplication(DxfTagApplication);
  const TDxfDrawing reread = TDxfDrawing::Parse(drawing.Text(), "again");
  std::vector<std::string> applications;
  for (const auto& record : reread.Records)
    if (record->Section == "TABLES" && record->Type() == "APPID") applications.push_back(record->Get(2));
  EXPECT_EQ(applications, (std::vector<std::string>{"ACAD", DxfTagApplication}));
  EXPECT_EQ(reread.Entities().front()->Tag(DxfTagApplication, "GroundCover"), "Roof");
  EXPECT_NE(reread.FindLayer("0"), nullptr);
}

TEST(DxfModel, TextsAreReadWithoutTheirFormatting) {
  struct TCase {
    const char* Type;
    const char* Value;
    const char* Expected;
  };
  const TCase cases[] = {
      {"MTEXT", "\\A1;4S", "4S"},
      {"MTEXT", "{\\fArial|b0|i0|c0|p34;4S}", "4S"},
      {"MTEXT", "\\pxqc;{\\H2.5x;\\C1;5S}", "5S"},
      {"MTEXT", "\\LLot\\l\\P12", "Lot 12"},
      {"MTEXT", "\\S1^2; acre", "1/2 acre"},
      {"MTEXT", "C:\\\\temp \\{x\\}", "C:\\temp {x}"},
      {"MTEXT", "10 m\\U+00B2", "10 m\xC2\xB2"},
      {"MTEXT", "\\Q15;\\W0.8;\\T1.1;\\O7S\\o", "7S"},
      {"TEXT", "%%u4S%%U", "4S"},
      {"TEXT", "45%%d, 100%%%", "45\xC2\xB0, 100%"},
      {"TEXT", "\\A1;kept", "\\A1;kept"},
  };
  const TDxfDrawing drawing = TDxfDrawing::Parse(
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1027\n  0\nENDSEC\n  0\nEOF\n", "utf8.dxf");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(drawing.PlainText(*NewDxfRecord("ENTITIES", {{0, c.Type}, {1, c.Value}})), c.Expected);
  }
  // Before R2007 a drawing's texts are in Windows-1252.
  EXPECT_EQ(Empty.PlainText(*NewDxfRecord("ENTITIES", {{0, "MTEXT"}, {1, "10 m\\U+00B2 %%d"}})),
            "10 m\xB2 \xB0");
  // A long MTEXT comes in chunks before its last part.
  EXPECT_EQ(drawing.PlainText(*NewDxfRecord("ENTITIES", {{0, "MTEXT"}, {3, "{\\fArial;Su"},
                                                    {3, "bcat "}, {1, "4S}"}})),
            "Subcat 4S");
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
  EXPECT_EQ(plain.EntitiesOn("SUBCATS").front()->Id(), "#1");
  EXPECT_EQ(plain.FindEntity("#1"), plain.EntitiesOn("SUBCATS").front());
  EXPECT_EQ(plain.Text(), stripped);
}

}  // namespace
