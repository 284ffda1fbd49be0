// Fixture of the analysis tests: section types whose handlers record every
// event they are told (the event, its text and its arguments) into one trace,
// and answer with a verdict a test picks. A text handler reads the converted
// arguments; a binary handler reads its section's or entry's block from the
// stream (the word and arguments the tests' binary writer puts there).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "script/parser/files/opening.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/recovery/interface_entries.h"
#include "script/parser/sections/entry_table.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/stream/script_stream.h"
#include "script_parser_fixture.h"
#include "script_parser_invariants.h"

namespace tavo::script::parser::test {

// Events as a handler is told them (the values of the walk's events).
inline constexpr uint32_t kBegins = 1, kEntry = 2, kNestedOpens = 3, kNestedEnded = 4, kEnds = 5,
                          kAlready = 6;

struct Event {
  std::string type;  // the handler's tag
  uint32_t event;
  std::string text;
  std::vector<std::string> args;
  friend bool operator==(const Event&, const Event&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Event& e) {
    out << "{" << e.type << " " << e.event << " \"" << e.text << "\" [";
    for (const std::string& a : e.args)
      out << "\"" << a << "\" ";
    return out << "]}";
  }
};

class AnalysisTest : public ParserTest {
 protected:
  using Handler = uint32_t(uint32_t stream, uint32_t text, uint32_t arguments, uint32_t event);
  static constexpr uint32_t kMaxArguments = 19;

  void TearDown() override {
    ResetParser();
    ParserTest::TearDown();
  }

  // Registers a recording handler for a type name under a mode. blocks: the
  // handler reads the block of its section's header and of each entry (binary
  // named sections).
  void AddType(const std::string& name, uint8_t mode, const std::string& tag, bool blocks = false) {
    const uint32_t address = kTestFunctionBase + 0x10 * handler_count_++;
    RegisterDouble<Handler>(address, [this, tag, blocks](uint32_t stream, uint32_t text,
                                                         uint32_t arguments, uint32_t event) {
      return OnEvent(tag, blocks, stream, text, arguments, event);
    });
    RegisterSectionType(Str(name), address, mode);
  }

  uint32_t Analyse(const std::string& reference, uint16_t flags = 0) {
    return AnalyseScriptFile(Str(reference), flags);
  }

  std::vector<std::string> Problems() {
    invariants::Checker checker({[this](uint32_t a) { return ReadU32(a); }});
    return checker.Check();
  }

  // Address of a script file's record, 0 when the parser has none.
  uint32_t FileRecord(const std::string& name) {
    return FindLoadedScriptFileByName(Str(name)).address();
  }
  // The file's low-level handle (ScriptFile +2053: the stream, whose first word
  // is the BufferedFile; its first word the handle).
  int32_t FileHandle(uint32_t file) { return static_cast<int32_t>(ReadU32(ReadU32(file + 2053))); }

  std::vector<Event> trace_;
  // Answers each event (the verdict); 0 when not set.
  std::function<uint32_t(const Event&)> verdict_;

 private:
  uint32_t OnEvent(const std::string& tag, bool blocks, uint32_t stream, uint32_t text,
                   uint32_t arguments, uint32_t event) {
    Event e{tag, event, ReadString(text, 256), {}};
    if (event == kNestedOpens || event == kNestedEnded) {
      for (uint32_t i = 0; i < 3; ++i)
        e.args.push_back(ReadString(ReadU32(arguments + 4 * i), 256));
    } else if (blocks && (event == kBegins || event == kEntry)) {
      ReadBlock(vdk::GuestPtr<ScriptStream>(stream), e);
    } else if (event != kAlready) {
      for (uint32_t i = 0; i < kMaxArguments; ++i) {
        const uint32_t word = ReadU32(arguments + 4 * i);
        if (word == 0) break;
        e.args.push_back(ReadString(word, 256));
      }
    }
    trace_.push_back(e);
    return verdict_ ? verdict_(e) : 0;
  }

  // A block of the tests' binary writer: an entry's word, then a count byte and
  // the arguments.
  void ReadBlock(vdk::GuestPtr<ScriptStream> stream, Event& e) {
    if (scratch_ == 0) scratch_ = Scratch(256);
    BeginStreamBlock(stream);
    if (e.event == kEntry) {
      ReadStreamStringInto(stream, scratch_, 256);
      e.text = ReadString(scratch_, 256);
    }
    const uint32_t count = ReadStreamUInt8(stream);
    for (uint32_t i = 0; i < count; ++i) {
      ReadStreamStringInto(stream, scratch_, 256);
      e.args.push_back(ReadString(scratch_, 256));
    }
    ReadCloseCount(stream);
  }

  uint32_t handler_count_ = 0;
  uint32_t scratch_ = 0;
};

}  // namespace tavo::script::parser::test
