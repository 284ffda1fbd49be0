// The localized texts a text built-in may write over. A text id's look-up reads the text's
// address from the game's text arrays at an index the script chooses, so the address it answers
// may be any word of guest memory: a text that lies in the console image, in the look-up's
// default text or in a record the game made (an object, a handle, a script text ...) is no text
// to write; a text elsewhere is written within its length and zero.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script/builtins/text/room.h"
#include "script_interpreter_fixture.h"

namespace {

using tavo::engine::objects::AddLiveRecord;
using tavo::engine::objects::LiveKind;
using tavo::script::builtins::LocalizedTextToWrite;
using tavo::script::builtins::TextToWrite;
using tavo::test::script::ScriptInterpreterTest;

constexpr uint32_t kRecords = 0x40001000;  // memory outside the image, committed by the test
constexpr uint32_t kRecordSize = 0x40;

class LocalizedTextRoomTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    Commit(kRecords - 0x1000, 0x2000);
  }
};

TEST_F(LocalizedTextRoomTest, ATextInARecordTheGameMadeIsNoTextToWrite) {
  const struct {
    const char* what;
    LiveKind kind;      // the record planted at kRecords
    uint32_t text;      // where the text "forged" starts
    bool writable;
  } cases[] = {
      {"a text past every record", LiveKind::kGameObject, kRecords + 0x100, true},
      {"a text at a game object's start", LiveKind::kGameObject, kRecords, false},
      {"a text inside a game object", LiveKind::kGameObject, kRecords + 8, false},
      {"a text inside an object's handle", LiveKind::kHandle, kRecords + 0x10, false},
      {"a text inside a variable block", LiveKind::kVariableBlock, kRecords + 4, false},
      {"a text inside variable storage", LiveKind::kStorageBlock, kRecords + 0x20, false},
      {"a text inside a script text", LiveKind::kText, kRecords + 1, false},
      {"a text whose zero lies in a list", LiveKind::kList, kRecords - 3, false},
      {"a text just before a record", LiveKind::kList, kRecords - 7, true},
  };
  for (const auto& c : cases) {
    tavo::engine::objects::ClearLiveRecords();
    AddLiveRecord(c.kind, kRecords, kRecordSize);
    PlantString(c.text, "forged");
    const TextToWrite text = LocalizedTextToWrite(c.text);
    if (c.writable) {
      EXPECT_EQ(text.address, c.text) << c.what;
      EXPECT_EQ(text.length, 6u) << c.what;
      EXPECT_EQ(text.room, 7u) << c.what;
    } else {
      EXPECT_EQ(text.address, 0u) << c.what;
      EXPECT_EQ(text.room, 0u) << c.what;
    }
  }
}

}  // namespace
