// The subtitle table and its helpers: time texts, language codes, the byte swaps, the subtitle
// file written by the export (golden little-endian bytes) and read back, the lookup's spans, and
// the loader on a file cut at every byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend_movie_subtitle_fixture.h"
#include "support/log_capture.h"

namespace tavo::frontend::movie::test {
namespace {

TEST_F(SubtitleTest, TimeTextsGiveMilliseconds) {
  struct Case {
    const char* text;
    uint32_t ms;
  };
  const Case cases[] = {
      {"1:30:250", 90250}, {"2", 120000},       {":::", 0},          {"", 0},
      {"1:2:3:4", 62003},  {"::0:02:500", 2500}, {"0 5 7", 5007},     {"x:3", 3000},
      {"-1:0:0", 0xFFFF15A0},  // (-60) * 1000 wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSubtitleTime(Str(c.text)), c.ms);
  }
  EXPECT_EQ(ParseSubtitleTime(0), 0u);
  // The text is cut in place at the separator after each field taken.
  const uint32_t text = Str("3:04:005");
  ParseSubtitleTime(text);
  EXPECT_EQ(ReadString(text), "3");
  EXPECT_EQ(ReadString(text + 2), "04");
  EXPECT_EQ(ReadString(text + 5), "005");
}

TEST_F(SubtitleTest, LanguageCodesGiveTracks) {
  const std::pair<int16_t, uint8_t> cases[] = {{0, 2}, {1, 1},  {2, 3},      {3, 4},     {4, 5},
                                               {5, 1}, {-1, 1}, {32767, 1}, {-32768, 1}, {7, 1}};
  for (const auto& [code, track] : cases)
    EXPECT_EQ(SubtitleTrackFromCode(code), track) << code;
}

TEST_F(SubtitleTest, TheSwapsReverseBytesInPlace) {
  const uint32_t at = Str("");
  PlantBytes(at, std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  SwapBytes32InPlace(at);
  EXPECT_EQ(ReadBytes(at, 6), (Bytes{0x44, 0x33, 0x22, 0x11, 0x55, 0x66}));
  SwapBytes32InPlace(at);
  EXPECT_EQ(ReadBytes(at, 6), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  SwapBytes16InPlace(at + 1);
  EXPECT_EQ(ReadBytes(at, 6), (Bytes{0x11, 0x33, 0x22, 0x44, 0x55, 0x66}));
}

TEST_F(SubtitleTest, AnEmptyTableExportsFourZeroBytesAndLoadsBackEmpty) {
  ExportSubtitleTable();
  EXPECT_EQ(ReadFile(), (Bytes{0, 0, 0, 0}));
  LoadSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 0u);
  EXPECT_EQ(Found(0, 0, 1), "");
}

TEST_F(SubtitleTest, RowsExportAsGoldenBytesAndComeBackAsSpans) {
  const uint32_t key = NameKey("intro");
  ASSERT_EQ(key, 22u);
  AddSubtitleRow(1, Fields("intro", "0:01:000", "0:02:000", "Hello"));
  AddSubtitleRow(0, Fields("INTRO", "0:03", "0:04:500", "Bonjour"));
  AddSubtitleRow(7, Fields("intro", "0:05", "0:06", ""));  // no line: nothing added
  AddSubtitleRow(7, Fields("outro", "1", "1:00:001", "Bye"));
  EXPECT_EQ(SubtitleTextCount(), 3u);
  // Rows do not reach the lookup before the file is loaded.
  EXPECT_EQ(Found(key, 1500, 1), "");
  ExportSubtitleTable();
  const Bytes golden = {
      3,    0,                                                   // 3 records
      1,    0,    0,    0,    22,   0, 0, 0, 0xE8, 0x03, 0, 0,  // track 1, key 22, 1000
      0xD0, 0x07, 0,    0,    0,    0, 0, 0,                     // 2000, text 0
      2,    0,    0,    0,    22,   0, 0, 0, 0xB8, 0x0B, 0, 0,  // track 2, key 22, 3000
      0x94, 0x11, 0,    0,    1,    0, 0, 0,                     // 4500, text 1
      1,    0,    0,    0,    static_cast<uint8_t>(NameKey("outro")), 0, 0, 0,
      0x60, 0xEA, 0,    0,                                       // 60000
      0x61, 0xEA, 0,    0,    2,    0, 0, 0,                     // 60001, text 2
      3,    0,                                                   // 3 texts
      5,    0,    'H',  'e',  'l',  'l', 'o',                    //
      7,    0,    'B',  'o',  'n',  'j', 'o', 'u', 'r',          //
      3,    0,    'B',  'y',  'e',
  };
  EXPECT_EQ(ReadFile(), golden);

  LoadSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 3u);
  EXPECT_EQ(Found(key, 1000, 1), "=Hello");
  EXPECT_EQ(Found(key, 2000, 1), "=Hello");
  EXPECT_EQ(Found(key, 3000, 2), "=Bonjour");
  EXPECT_EQ(Found(key, 3000, 1), "");
  EXPECT_EQ(Found(NameKey("outro"), 60001, 1), "=Bye");
  // The load emptied the record list and the text list: the export now holds the texts only.
  ExportSubtitleTable();
  const Bytes texts_only(golden.begin() + 2 + 3 * 20, golden.end());
  Bytes expected = {0, 0};
  expected.insert(expected.end(), texts_only.begin(), texts_only.end());
  EXPECT_EQ(ReadFile(), expected);
}

TEST_F(SubtitleTest, SpansHoldBothEndsAndTheFirstAddedWins) {
  Bytes file;
  Put16(file, 7);
  PutRecord(file, 1, 7, 1000, 2000, 0);
  PutRecord(file, 1, 7, 1500, 3000, 1);   // overlaps the first: the first is returned
  PutRecord(file, 1, 7, 5000, 4000, 1);   // start above end: never matches
  PutRecord(file, 1, 7, 6000, 7000, 2);   // text index past the texts: passed over
  PutRecord(file, 1, 7, 6500, 6600, 1);   // so this one is found
  PutRecord(file, 0, 9, 0, 0xFFFFFFFF, 0);  // track 0 and 6 are ignored
  PutRecord(file, 6, 9, 0, 0xFFFFFFFF, 0);
  Put16(file, 2);
  PutText(file, "first");
  PutText(file, "second");
  WriteFile(file);
  LoadSubtitleTable();
  struct Case {
    uint32_t key, time, track;
    const char* found;
  };
  const Case cases[] = {
      {7, 999, 1, ""},        {7, 1000, 1, "=first"}, {7, 2000, 1, "=first"},
      {7, 2001, 1, "=second"}, {7, 3000, 1, "=second"}, {7, 3001, 1, ""},
      {7, 4500, 1, ""},        {7, 6000, 1, ""},        {7, 6550, 1, "=second"},
      {7, 7001, 1, ""},        {7, 1500, 2, ""},        {8, 1500, 1, ""},
      {9, 10, 1, ""},          {9, 10, 0, ""},          {9, 10, 6, ""},
      {7, 1500, 0, ""},        {7, 1500, 6, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Found(c.key, c.time, c.track), c.found) << c.key << " " << c.time << " " << c.track;
}

// Each of the five language tracks (1 English, 2 French, 3 Spanish, 4 Italian, 5 German) keeps
// its own lines of a movie; a record of track 0, 6 or 255 is filed under none of them.
TEST_F(SubtitleTest, EachOfTheFiveTracksKeepsItsOwnLines) {
  const char* const lines[] = {"en", "fr", "es", "it", "de"};
  Bytes file;
  Put16(file, 8);
  for (uint8_t track = 1; track <= 5; ++track)
    PutRecord(file, track, 30, 100, 200, track - 1u);
  for (const uint8_t track : {0, 6, 255})
    PutRecord(file, track, 31, 0, 0xFFFFFFFF, 0);
  Put16(file, 5);
  for (const char* line : lines)
    PutText(file, line);
  WriteFile(file);
  LoadSubtitleTable();
  for (uint32_t track = 1; track <= 5; ++track) {
    SCOPED_TRACE(track);
    EXPECT_EQ(Found(30, 100, track), std::string("=") + lines[track - 1]);
    EXPECT_EQ(Found(30, 200, track), std::string("=") + lines[track - 1]);
    EXPECT_EQ(Found(31, 150, track), "");
  }
  for (const uint32_t track : {0u, 6u, 255u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(track);
    EXPECT_EQ(Found(30, 150, track), "");
    EXPECT_EQ(Found(31, 150, track), "");
  }
}

// A file that holds all it announces at the largest record count loads whole: the lookup walks
// every one of a key's 65535 spans and finds the last.
TEST_F(SubtitleTest, TheLargestRecordCountLoadsWhole) {
  Bytes file;
  Put16(file, 0xFFFF);
  for (uint32_t i = 0; i < 0xFFFF; ++i)
    PutRecord(file, 5, 49, 10 * i, 10 * i + 9, i == 0xFFFE ? 0 : 1);
  Put16(file, 1);
  PutText(file, "last");
  WriteFile(file);
  LoadSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 1u);
  EXPECT_EQ(Found(49, 10 * 0xFFFE, 5), "=last");
  EXPECT_EQ(Found(49, 10 * 0xFFFE + 9, 5), "=last");
  EXPECT_EQ(Found(49, 10 * 0xFFFE - 1, 5), "") << "the spans before name a text past the texts";
  EXPECT_EQ(Found(49, 10 * 0xFFFF, 5), "");
}

TEST_F(SubtitleTest, ASecondLoadAddsTheSpansAgainAfterTheEarlierOnes) {
  Bytes file;
  Put16(file, 1);
  PutRecord(file, 3, 4, 10, 20, 0);
  Put16(file, 1);
  PutText(file, "uno");
  WriteFile(file);
  LoadSubtitleTable();
  file[2 + 16] = 1;  // the same span, now naming text 1
  file.insert(file.end(), {3, 0, 'd', 'o', 's'});
  file[2 + 20] = 2;
  WriteFile(file);
  LoadSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 2u);
  EXPECT_EQ(Found(4, 15, 3), "=uno");  // the earlier span, text 0 of the new list
}

// Rows added after a load take the indexes after the loaded texts; the export writes them with
// every text, so that their indexes stay right.
TEST_F(SubtitleTest, RowsAfterALoadFollowTheLoadedTexts) {
  Bytes file;
  Put16(file, 0);
  Put16(file, 1);
  PutText(file, "loaded");
  WriteFile(file);
  LoadSubtitleTable();
  AddSubtitleRow(4, Fields("m", "0", "0:00:010", "added"));
  Bytes expected;
  Put16(expected, 1);
  PutRecord(expected, 5, NameKey("m"), 0, 10, 1);
  std::fill(expected.begin() + 3, expected.begin() + 6, 0);  // reserved bytes written as 0
  Put16(expected, 2);
  PutText(expected, "loaded");
  PutText(expected, "added");
  ExportSubtitleTable();
  EXPECT_EQ(ReadFile(), expected);
}

TEST_F(SubtitleTest, ARowWhoseTextBlockIsRefusedAddsNothing) {
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAllocAt, [](uint32_t, uint32_t) { return 0u; });
  AddSubtitleRow(1, Fields("a", "0", "1", "line"));
  EXPECT_EQ(SubtitleTextCount(), 0u);
  ExportSubtitleTable();
  EXPECT_EQ(ReadFile(), (Bytes{0, 0, 0, 0}));
}

// A path that does not fit its 260 bytes is not opened (never a cut path naming another file).
TEST_F(SubtitleTest, APathLongerThanItsBufferIsNotOpened) {
  Bytes file;
  Put16(file, 0);
  Put16(file, 1);
  PutText(file, "text");
  WriteFile(file);
  const std::string folder(241, 'p');  // "z:\" + 241 + "\" + "data\subtitles.dat": 263
  data_path_ = Str("z:\\" + folder + "\\");
  tavo::test::LogCapture log;
  LoadSubtitleTable();
  ExportSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 0u);
  EXPECT_TRUE(log.Contains("subtitle file: the path is longer than 259 bytes; not opened"));
  EXPECT_EQ(ReadFile(), file) << "the file below slot 0 is left as it was";
}

TEST_F(SubtitleTest, AMissingFileLoadsNothing) {
  AddSubtitleRow(1, Fields("a", "0", "1", "kept?"));
  LoadSubtitleTable();
  EXPECT_EQ(SubtitleTextCount(), 0u);
  ExportSubtitleTable();  // both lists were emptied
  EXPECT_EQ(ReadFile(), (Bytes{0, 0, 0, 0}));
}

// Cut after n bytes, the loader keeps the records and texts that were read whole and nothing of
// the one it was reading.
TEST_F(SubtitleTest, AFileCutAtEveryByteKeepsWhatWasReadWhole) {
  Bytes file;
  Put16(file, 3);
  PutRecord(file, 1, 5, 0, 99, 0);
  PutRecord(file, 1, 6, 100, 199, 1);
  PutRecord(file, 1, 7, 200, 299, 0);
  Put16(file, 2);
  PutText(file, "alpha");
  PutText(file, "be");
  const size_t texts_at = 2 + 3 * 20 + 2;
  const size_t text_ends[] = {texts_at + 7, texts_at + 11};
  for (size_t n = 0; n <= file.size(); ++n) {
    SCOPED_TRACE(n);
    ForgetSubtitleTable();
    WriteFile(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)));
    LoadSubtitleTable();
    const size_t records = n < 2 ? 0 : std::min<size_t>(3, (n - 2) / 20);
    const size_t texts = (n >= text_ends[0]) + (n >= text_ends[1]);
    ASSERT_EQ(SubtitleTextCount(), texts);
    for (uint32_t r = 0; r < 3; ++r) {
      const uint32_t text = FindSubtitleText(5 + r, 100 * r + 50, 1);
      const bool expected = r < records && (r == 1 ? texts == 2 : texts >= 1);
      ASSERT_EQ(text != 0, expected) << "record " << r;
    }
    if (texts >= 1) { EXPECT_EQ(Found(5, 0, 1), "=alpha"); }
    if (texts == 2) { EXPECT_EQ(Found(6, 100, 1), "=be"); }
  }
}

TEST_F(SubtitleTest, ALineTooLongForTheFileIsNotAdded) {
  AddSubtitleRow(1, Fields("a", "0", "1", std::string(65536, 'x')));
  EXPECT_EQ(SubtitleTextCount(), 0u);
  AddSubtitleRow(1, Fields("a", "0", "1", std::string(65535, 'x')));
  EXPECT_EQ(SubtitleTextCount(), 1u);
  ExportSubtitleTable();
  const Bytes file = ReadFile();
  ASSERT_EQ(file.size(), 2u + 20 + 2 + 2 + 65535);
  EXPECT_EQ(file[24], 0xFF);
  EXPECT_EQ(file[25], 0xFF);
}

}  // namespace
}  // namespace tavo::frontend::movie::test
