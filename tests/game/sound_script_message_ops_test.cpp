// Message and string instructions: messages to a recording sound object (the record a script
// sends, its argument area), heap string objects freed from places, and texts built into string
// destinations.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/sound_script_argument_fixture.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/instructions/message_ops_api.h"

namespace {

namespace fw = tavo::sound::framework;
namespace script = tavo::sound::script;
using sound_script_test::kArgDataConst;
using sound_script_test::kArgDataVar;
using sound_script_test::kArgInt;
using sound_script_test::kArgString;
using sound_script_test::ScriptCode;

// The run's host object and another sound object; their message slot (slot 1) records what
// it receives.
constexpr uint32_t kHost = sound_script_test::ScriptArgumentTest::kArea + 0x6000;
constexpr uint32_t kReceiver = kHost + 0x40;
constexpr uint32_t kReceiverTable = kHost + 0x80;
constexpr uint32_t kMessageSlot = 0x82100200;
// The data-area cell holding the handle operand.
constexpr uint32_t kHandleCell = 12;

struct Received {
  uint32_t object;
  uint32_t message;
  uint32_t block;
  // The record's fields at the time of the call, for messages 1001 and 1007.
  std::string name;
  uint32_t argument_area;
  uint8_t flag;
};

class SoundScriptMessageOpsTest : public sound_script_test::ScriptArgumentTest {
 protected:
  void SetUp() override {
    ScriptArgumentTest::SetUp();
    cursor()->host_object = kHost;
    for (const uint32_t object : {kReceiver, kHost})
      PlantU32(object, kReceiverTable);
    PlantU32(kReceiverTable + 4, kMessageSlot);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kMessageSlot, [this](uint32_t object, uint32_t message, uint32_t block) {
          Received r{object, message, block, {}, 0, 0};
          if (message == 1001 || message == 1007) {
            r.name = ReadString(ReadU32(block), 64);
            r.argument_area = ReadU32(block + 4);
            r.flag = ReadU8(block + 8);
          }
          received_.push_back(r);
        });
  }
  void Run(uint32_t handler) { vdk::guest::Call<script::ScriptHandler>(handler, cursor()); }

  // SendMessageTo with the handle in the data area and the bare name offset after it.
  void PlantSend(uint32_t handle, uint32_t name_offset) {
    PlantU32(kData + kHandleCell, handle);
    ScriptCode code;
    code.Op(0x42).Arg(kArgDataConst, kHandleCell).Word(name_offset);
    Load(code);
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // A string object a script made (its word at a data-area offset) holding the text.
  uint32_t MakeStringIn(uint32_t data_offset, const std::string& text) {
    const uint32_t object = fw::kSoundAlloc(4);
    PlantString(kScratch, text);
    fw::kSoundStringFromCString(fw::SoundStringPtr(object), kScratch);
    PlantU32(kData + data_offset, object);
    script::AddScriptStringObject(object);
    return object;
  }
  std::string TextIn(uint32_t data_offset) {
    return Text(fw::SoundStringPtr(ReadU32(kData + data_offset)));
  }
  void ReleaseString(uint32_t object) {
    tavo::sound::script::RemoveScriptStringObject(object);
    fw::kSoundStringRelease(fw::SoundStringPtr(object));
    fw::kSoundFree(object);
  }

  std::vector<Received> received_;
};

TEST_F(SoundScriptMessageOpsTest, NamedMessagesGoAs1001ToTheHostAnd1007ToOthers) {
  PoolText(0, "on_hit");
  for (const uint32_t handle : {kHost, kReceiver}) {
    SCOPED_TRACE(handle);
    received_.clear();
    cursor()->argument_base = 8;
    PlantSend(handle, 0);
    Run(script::kScriptOpSendMessageTo.kAddress);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].object, handle);
    EXPECT_EQ(received_[0].message, handle == kHost ? 1001u : 1007u);
    EXPECT_EQ(received_[0].name, "on_hit");
    EXPECT_EQ(received_[0].argument_area, kStack + 8);
    EXPECT_EQ(received_[0].flag, 0);
    EXPECT_EQ(Position(), 4u + 8 + 4);
  }
}

TEST_F(SoundScriptMessageOpsTest, AnArgumentBaseAtOrPastTheStackSizeSendsNoArgumentArea) {
  PoolText(0, "go");
  for (const uint32_t base : {kStackSize, kStackSize + 4, 0xFFFFFFFCu}) {
    SCOPED_TRACE(base);
    received_.clear();
    cursor()->argument_base = base;
    PlantSend(kReceiver, 0);
    Run(script::kScriptOpSendMessageTo.kAddress);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].argument_area, 0u);
  }
}

// No receiver, or a name that is no text of the string pool (past its end, or running to the
// end without a terminator): nothing is sent; the operands have been consumed.
TEST_F(SoundScriptMessageOpsTest, NoMessageWithoutAReceiverOrWithANameOutsideThePool) {
  PoolText(0, "go");
  const struct {
    const char* what;
    uint32_t handle;
    uint32_t name_offset;
  } cases[] = {
      {"null handle", 0, 0},
      {"name past the pool", kReceiver, kPoolSize},
      {"name offset wrapping", kReceiver, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantSend(c.handle, c.name_offset);
    Run(script::kScriptOpSendMessageTo.kAddress);
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(Position(), 4u + 8 + 4);
  }
  // The pool's last text has no terminator inside the pool.
  PoolText(kPoolSize - 2, "go");
  PlantSend(kReceiver, kPoolSize - 2);
  Run(script::kScriptOpSendMessageTo.kAddress);
  EXPECT_TRUE(received_.empty());
}

TEST_F(SoundScriptMessageOpsTest, NumberedMessagesCarryTheArgumentArea) {
  const struct {
    uint32_t handle;
    uint32_t argument_base;
    uint32_t area;
  } cases[] = {
      {kReceiver, 12, kStack + 12},
      {kHost, 0, kStack},
      {kReceiver, kStackSize, 0},
  };
  ScriptCode code;
  code.Op(0x42).Arg(kArgDataConst, kHandleCell).Int(42);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument_base);
    received_.clear();
    PlantU32(kData + kHandleCell, c.handle);
    Load(code);
    cursor()->argument_base = c.argument_base;
    Run(script::kScriptOpSendNumberedMessageTo.kAddress);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].object, c.handle);
    EXPECT_EQ(received_[0].message, 42u);
    EXPECT_EQ(received_[0].block, c.area);
    EXPECT_EQ(Position(), 4u + 8 + 8);
  }
  received_.clear();
  PlantU32(kData + kHandleCell, 0);
  Load(code);
  Run(script::kScriptOpSendNumberedMessageTo.kAddress);
  EXPECT_TRUE(received_.empty());
  EXPECT_EQ(Position(), 4u + 8 + 8);
}

TEST_F(SoundScriptMessageOpsTest, AppendAddsTheOperandToTheDestinationsText) {
  const struct {
    const char* start;
    const char* added;
    const char* result;
  } cases[] = {{"ab", "cd", "abcd"}, {"ab", "", "ab"}, {"", "xyz", "xyz"}, {"", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.added);
    const uint32_t blocks = LiveBlocks();
    const uint32_t object = MakeStringIn(0, c.start);
    PoolText(0, c.added);
    ScriptCode code;
    code.Op(0x42).Arg(kArgDataVar, 0).Arg(kArgString, 0);
    Load(code);
    Run(script::kScriptOpAppendString.kAddress);
    EXPECT_EQ(TextIn(0), c.result);
    EXPECT_EQ(Position(), 4u + 8 + 8);
    ReleaseString(object);
    EXPECT_EQ(LiveBlocks(), blocks) << "the local copy is released";
  }
}

TEST_F(SoundScriptMessageOpsTest, ConcatStoresBothTextsInTheDestination) {
  const struct {
    const char* a;
    const char* b;
    const char* result;
  } cases[] = {{"ab", "cd", "abcd"}, {"", "", ""}, {"x", "", "x"}, {"", "y", "y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " . " << c.b);
    const uint32_t blocks = LiveBlocks();
    const uint32_t object = MakeStringIn(0, "old");
    PoolText(0, c.a);
    PoolText(0x20, c.b);
    ScriptCode code;
    code.Op(0x42).Arg(kArgDataVar, 0).Arg(kArgString, 0).Arg(kArgString, 0x20);
    Load(code);
    Run(script::kScriptOpConcatStrings.kAddress);
    EXPECT_EQ(TextIn(0), c.result);
    EXPECT_EQ(Position(), 4u + 8 + 8 + 8);
    ReleaseString(object);
    EXPECT_EQ(LiveBlocks(), blocks);
  }
}

// A destination that holds no string object takes nothing; the operands are still read (the
// string binders pass a refused argument).
TEST_F(SoundScriptMessageOpsTest, StringDestinationsThatTakeNothingStoreNothing) {
  PoolText(0, "a");
  const uint32_t blocks = LiveBlocks();
  ScriptCode read_only;
  read_only.Op(0x42).Arg(kArgDataConst, 0).Arg(kArgString, 0).Arg(kArgString, 0);
  Load(read_only);
  Run(script::kScriptOpConcatStrings.kAddress);
  EXPECT_EQ(Position(), 4u + 8 + 8 + 8);
  cursor()->read_position = 0;
  Run(script::kScriptOpAppendString.kAddress);
  EXPECT_EQ(Position(), 4u + 8 + 8);
  PlantU32(kData, 0);
  ScriptCode empty_place;
  empty_place.Op(0x42).Arg(kArgDataVar, 0).Arg(kArgString, 0);
  Load(empty_place);
  Run(script::kScriptOpAppendString.kAddress);
  EXPECT_EQ(ReadU32(kData), 0u) << "no string object is made";
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(SoundScriptMessageOpsTest, FreeingAStringObjectTwiceFreesItOnce) {
  ScriptCode code;
  code.Op(0x42).Arg(kArgDataVar, 8);
  for (const char* text : {"abc", ""}) {
    SCOPED_TRACE(text);
    const uint32_t blocks = LiveBlocks();
    const uint32_t object = MakeStringIn(8, text);
    Load(code);
    Run(script::kScriptOpFreeString.kAddress);
    EXPECT_EQ(ReadU32(kData + 8), 0u);
    EXPECT_FALSE(IsLive(object));
    EXPECT_EQ(LiveBlocks(), blocks) << "the text buffer and the object; never the shared buffer";
    EXPECT_EQ(ReadU8(kEmptyBuffer), 0);
    EXPECT_EQ(Position(), 4u + 8);
    cursor()->read_position = 0;
    Run(script::kScriptOpFreeString.kAddress);
    EXPECT_EQ(LiveBlocks(), blocks);
  }
}

// A word a script wrote into a variable (here the address of a live block that is no string
// object of the scripts) is left alone: freeing it would free another owner's memory.
TEST_F(SoundScriptMessageOpsTest, AForgedStringObjectIsNotFreed) {
  const uint32_t block = fw::kSoundAlloc(16);
  PlantU32(block, 0);
  PlantU32(kData + 8, block);
  ScriptCode code;
  code.Op(0x42).Arg(kArgDataVar, 8);
  Load(code);
  Run(script::kScriptOpFreeString.kAddress);
  EXPECT_TRUE(IsLive(block));
  EXPECT_EQ(ReadU32(kData + 8), block);
  fw::kSoundFree(block);
}

TEST_F(SoundScriptMessageOpsTest, FreeingFromAPlaceThatIsNotWritableDoesNothing) {
  const uint32_t object = MakeStringIn(8, "abc");
  for (const uint32_t argument_code : {uint32_t{kArgDataConst}, uint32_t{kArgInt}}) {
    ScriptCode code;
    code.Op(0x42).Arg(argument_code, 8);
    Load(code);
    Run(script::kScriptOpFreeString.kAddress);
    EXPECT_EQ(ReadU32(kData + 8), object);
    EXPECT_EQ(Position(), 4u + 8);
  }
  ScriptCode outside;
  outside.Op(0x42).Arg(kArgDataVar, kDataSize);
  Load(outside);
  Run(script::kScriptOpFreeString.kAddress);
  EXPECT_TRUE(IsLive(object));
  ReleaseString(object);
}

}  // namespace
