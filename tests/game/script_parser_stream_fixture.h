// Fixture of the stream, chunked text, file opening, reference path and binary form tests: script
// files planted on the game drive and opened through the parser, the stream's fields read at
// their documented offsets (literals), and operations run inside a recovery context.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "script/parser/files/opening.h"
#include "script/parser/files/script_files.h"
#include "script/parser/parser_api.h"
#include "script/parser/stream/script_stream.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {

// ScriptFile.
inline constexpr uint32_t kFileReadBuffer = 5;
inline constexpr uint32_t kFileStreamOffset = 2053;
inline constexpr uint32_t kFileHighWaterPositionOffset = 3229;
inline constexpr uint32_t kFileFlagsOffset = 3237;
inline constexpr uint32_t kFileIntSettingsOffset = 3239;
inline constexpr uint32_t kFileFloatSettingsOffset = 3255;
inline constexpr uint32_t kFileResumePosition = 3287;
// ScriptStream.
inline constexpr uint32_t kStreamFileOffset = 0;
inline constexpr uint32_t kStreamNameOffset = 4;
inline constexpr uint32_t kStreamFoundPath = 264;
inline constexpr uint32_t kStreamHeadOffset = 524;
inline constexpr uint32_t kStreamTailOffset = 528;
inline constexpr uint32_t kStreamCursorChunkOffset = 532;
inline constexpr uint32_t kStreamCursorOffsetOffset = 536;
inline constexpr uint32_t kStreamBinary = 540;
inline constexpr uint32_t kStreamDictionary = 544;
inline constexpr uint32_t kStreamConsumed = 548;
inline constexpr uint32_t kStreamBlockSize = 552;
inline constexpr uint32_t kStreamPendingCloses = 556;
// BufferedFile.
inline constexpr uint32_t kBufferedHandle = 0;
inline constexpr uint32_t kBufferedBuffer = 4;
inline constexpr uint32_t kBufferedCur = 8;
inline constexpr uint32_t kBufferedAvail = 12;
// TextChunk: next, prev, data, used.
inline constexpr uint32_t kChunkNext = 0;
inline constexpr uint32_t kChunkPrev = 4;
inline constexpr uint32_t kChunkDataOffset = 8;
inline constexpr uint32_t kChunkUsed = 12;
// ParseLevel.
inline constexpr uint32_t kLevelArgumentsOffset = 539;
inline constexpr uint32_t kLevelBytePositionOffset = 1476;
inline constexpr uint32_t kLevelFileOffset = 1484;
inline constexpr uint32_t kLevelIntSettingsOffset = 1536;
inline constexpr uint32_t kLevelFloatSettingsOffset = 1552;
// The stream group's globals.
inline constexpr uint32_t kWholeFileRequestedAddress = 0x82CBC000;
// The first six bytes of a binary script file.
inline constexpr std::string_view kSignature = "TVSCRB";

// Codes of the refusals these tests meet.
inline constexpr uint32_t kCodeCannotOpen = 13;
inline constexpr uint32_t kCodeBlockDirectiveRepeated = 28;
inline constexpr uint32_t kCodeReferenceTooLong = 45;
inline constexpr uint32_t kCodeBadSettingIndex = 46;
inline constexpr uint32_t kCodeBadBinaryLength = 49;
inline constexpr uint32_t kCodeBadDictionaryIndex = 50;
inline constexpr uint32_t kCodeBadPackedRun = 51;
inline constexpr uint32_t kCodePathTooLong = 55;

class StreamTest : public ParserTest {
 protected:
  void TearDown() override {
    Guarded([] { CloseAllScriptFiles(); });
    ParserTest::TearDown();
  }

  // Runs body inside a public operation's recovery context; false when an error unwound it.
  template <typename Body>
  bool Guarded(Body&& body) {
    return RunRecoverable(false, [&] {
      body();
      return true;
    });
  }

  // Bytes given as numbers (0 to 255) and texts.
  static std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
      out.push_back(static_cast<char>(v));
    return out;
  }
  // A binary script file: the signature, a dictionary of no strings, then the body.
  static std::string Binary(std::string_view body) {
    return std::string(kSignature) + Bytes({0, 0}) + std::string(body);
  }

  // Plants content as game:\<name> and opens it through the parser; the ScriptFile's address.
  uint32_t OpenFile(std::string_view name, std::string_view content) {
    PlantFile(name, content);
    uint32_t file = 0;
    EXPECT_TRUE(Guarded([&] { file = OpenScriptFile(Str(GamePath(name))).address(); }))
        << (errors_.empty() ? RaisedError{} : errors_.back());
    return file;
  }
  static uint32_t StreamOf(uint32_t file) { return file + kFileStreamOffset; }
  static vdk::GuestPtr<ScriptStream> StreamPtr(uint32_t file) {
    return vdk::GuestPtr<ScriptStream>(StreamOf(file));
  }
  uint32_t Buffered(uint32_t file) const { return ReadU32(StreamOf(file) + kStreamFileOffset); }
  int32_t Avail(uint32_t file) const {
    return static_cast<int32_t>(ReadU32(Buffered(file) + kBufferedAvail));
  }
  int32_t Handle(uint32_t file) const {
    return static_cast<int32_t>(ReadU32(Buffered(file) + kBufferedHandle));
  }
  uint32_t Consumed(uint32_t file) const { return ReadU32(StreamOf(file) + kStreamConsumed); }
  std::string FoundPath(uint32_t file) const {
    return ReadString(StreamOf(file) + kStreamFoundPath, 260);
  }
  // Every character ReadScriptChar gives until the end (at most limit of them), then the end.
  std::vector<int32_t> ReadChars(uint32_t file, size_t limit = 64) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < limit; ++i) {
      const int32_t c = ReadScriptChar(StreamPtr(file));
      out.push_back(c);
      if (c == -1) break;
    }
    return out;
  }
  std::vector<uint32_t> CodesSeen() const { return RaisedCodes(); }
};

}  // namespace tavo::script::parser::test
