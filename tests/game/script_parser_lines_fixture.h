// Fixture of the line reader, tokenizer, section record and argument tests: a script file record
// whose stream reads a planted text from in-memory chunks, read by a pushed parse level. Offsets
// are the records' documented layouts, written here as literals.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "script/parser/parser_api.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {

// ScriptFile.
inline constexpr uint32_t kFileSize = 3291;
inline constexpr uint32_t kFileBlock = 4;
inline constexpr uint32_t kFileStream = 2053;
inline constexpr uint32_t kFileSectionBuckets = 2613;
inline constexpr uint32_t kFileSections = 3213;  // slots +0, count +4, capacity +8
inline constexpr uint32_t kFileHighWaterLine = 3225;
inline constexpr uint32_t kFileHighWaterPosition = 3229;
inline constexpr uint32_t kFileHighWaterDepth = 3233;
inline constexpr uint32_t kFileFlags = 3237;
inline constexpr uint32_t kFileIntSettings = 3239;
inline constexpr uint32_t kFileFloatSettings = 3255;
// ScriptStream (inside the file record).
inline constexpr uint32_t kStreamName = 4;
inline constexpr uint32_t kStreamHead = 524;
inline constexpr uint32_t kStreamTail = 528;
inline constexpr uint32_t kStreamCursorChunk = 532;
inline constexpr uint32_t kStreamCursorOffset = 536;
// TextChunk: next +0, prev +4, data +8, used +12; data blocks of 1024 bytes.
inline constexpr uint32_t kChunkData = 1024;
// ParseLevel.
inline constexpr uint32_t kLevelMode = 5;
inline constexpr uint32_t kLevelSectionName = 6;
inline constexpr uint32_t kLevelWord = 207;
inline constexpr uint32_t kLevelQualifier = 357;
inline constexpr uint32_t kLevelHeader = 507;
inline constexpr uint32_t kLevelArguments = 539;
inline constexpr uint32_t kLevelSavedSectionName = 739;
inline constexpr uint32_t kLevelLineNumber = 1472;
inline constexpr uint32_t kLevelBytePosition = 1476;
inline constexpr uint32_t kLevelSectionDepth = 1480;
inline constexpr uint32_t kLevelFile = 1484;
inline constexpr uint32_t kLevelSection = 1488;
inline constexpr uint32_t kLevelIntSettings = 1536;
inline constexpr uint32_t kLevelFloatSettings = 1552;
inline constexpr uint32_t kLevelLineKind = 1620;
// The line globals: the argument pool (16000 bytes, then its fill position) and the byte count.
inline constexpr uint32_t kPoolArea = 0x82CBE000;
inline constexpr uint32_t kPoolFill = 0x82CC1E80;
inline constexpr uint32_t kLineByteCountAddress = 0x82CC1E84;

class LineReaderTest : public ParserTest {
 protected:
  // A script file record named name whose stream reads text, and a pushed level reading it.
  void UseScript(std::string_view name, std::string_view text) {
    file_ = PlantScriptFile(name, text);
    level_ = PushParseLevel().address();
    PlantU32(level_ + kLevelFile, file_);
  }

  // A zero-filled script file record (lists empty, flags 0, block 0) reading text from chunks.
  uint32_t PlantScriptFile(std::string_view name, std::string_view text) {
    const uint32_t file = Scratch(kFileSize);
    PlantString(file + kFileStream + kStreamName, name);
    // The loaded text ends with its terminator, which the stream reads as the end of input.
    std::string loaded(text);
    loaded.push_back('\0');
    uint32_t previous = 0;
    for (size_t at = 0; at < loaded.size(); at += kChunkData) {
      const std::string_view part =
          std::string_view(loaded).substr(at, std::min<size_t>(kChunkData, loaded.size() - at));
      const uint32_t chunk = Scratch(16);
      const uint32_t data = Scratch(kChunkData);
      PlantBytes(data, {reinterpret_cast<const uint8_t*>(part.data()), part.size()});
      PlantU32(chunk + 4, previous);
      PlantU32(chunk + 8, data);
      PlantU32(chunk + 12, static_cast<uint32_t>(part.size()));
      if (previous == 0) {
        PlantU32(file + kFileStream + kStreamHead, chunk);
        PlantU32(file + kFileStream + kStreamCursorChunk, chunk);
      } else {
        PlantU32(previous, chunk);
      }
      PlantU32(file + kFileStream + kStreamTail, chunk);
      previous = chunk;
    }
    return file;
  }

  // The line parts of the level, as stored.
  std::string Word() const { return ReadString(level_ + kLevelWord, 150); }
  std::string Qualifier() const { return ReadString(level_ + kLevelQualifier, 150); }
  std::string SectionName() const { return ReadString(level_ + kLevelSectionName, 201); }
  // The stored bytes of a list field up to and including its two closing zeros.
  std::string StoredList(uint32_t address, uint32_t size) const {
    const std::vector<uint8_t> bytes = ReadBytes(address, size);
    std::string out;
    for (uint32_t i = 0; i < size; ++i) {
      out.push_back(static_cast<char>(bytes[i]));
      if (bytes[i] == 0 && (i == 0 || bytes[i - 1] == 0)) break;
    }
    return out;
  }
  std::string Header() const { return StoredList(level_ + kLevelHeader, 32); }
  std::string Arguments() const { return StoredList(level_ + kLevelArguments, 200); }
  uint32_t Kind() const { return ReadU32(level_ + kLevelLineKind); }

  // Runs body inside a public operation's recovery context; false when an error unwound it.
  template <typename Body>
  bool Guarded(Body&& body) {
    return RunRecoverable(false, [&] {
      body();
      return true;
    });
  }

  uint32_t file_ = 0;
  uint32_t level_ = 0;
};

}  // namespace tavo::script::parser::test
