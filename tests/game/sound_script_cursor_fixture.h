// A run cursor planted by hand (off the guest heap) for calling one instruction handler: a code
// buffer holding the instruction, a data area, a stack block and a string pool, each with its size,
// and the counted sound allocation. Handlers are called through their entries, as the executor
// does.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/sound_alloc_fixture.h"
#include "game/sound_script_assembler.h"
#include "sound/script/cursor_api.h"
#include "sound/script/message_ops_api.h"

class ScriptCursorTest : public tavo::test::SoundAllocTest {
 public:
  static constexpr uint32_t kCursor = 0x82700000;
  static constexpr uint32_t kCode = 0x82701000;
  static constexpr uint32_t kData = 0x82702000;
  static constexpr uint32_t kDataSize = 0x100;
  static constexpr uint32_t kStack = 0x82703000;
  static constexpr uint32_t kStackSize = 0x40;
  static constexpr uint32_t kPool = 0x82704000;
  static constexpr uint32_t kHost = 0x82705000;

 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    tavo::sound::script::ClearScriptStringObjects();
    PlantBytes(kCursor, std::vector<uint8_t>(sizeof(tavo::sound::script::SoundScriptCursor), 0));
    PlantBytes(kData, std::vector<uint8_t>(kDataSize, 0));
    auto c = cursor();
    c->data_area = kData;
    c->data_area_size = kDataSize;
    c->stack_base = kStack;
    c->stack_block = kStack;
    c->stack_size = kStackSize;
    c->string_pool = kPool;
    c->host_object = kHost;
  }
  void TearDown() override {
    tavo::sound::script::ClearScriptStringObjects();
    SoundAllocTest::TearDown();
  }

  tavo::sound::script::CursorPtr cursor() const { return tavo::sound::script::CursorPtr(kCursor); }

  // Plants the pool's texts (and the pool size), then the code with read position 0.
  void Plant(sound_script_test::ScriptImage& image, const sound_script_test::ScriptCode& code) {
    const std::vector<uint8_t> data = image.Build();
    const auto& words = image.Header();
    const uint32_t pool_offset = words[8];
    const uint32_t pool_size = words[9];
    if (pool_offset != sound_script_test::ScriptImage::kAbsent) {
      PlantBytes(kPool, std::vector<uint8_t>(data.begin() + pool_offset,
                                             data.begin() + pool_offset + pool_size));
    }
    cursor()->string_pool_size =
        pool_offset != sound_script_test::ScriptImage::kAbsent ? pool_size : 0;
    const std::vector<uint8_t> bytes = code.Bytes();
    PlantBytes(kCode, bytes);
    cursor()->code_buffer = kCode;
    cursor()->end_position = static_cast<uint32_t>(bytes.size());
    cursor()->read_position = 0;
  }
  uint32_t ReadPosition() const { return cursor()->read_position; }
};
