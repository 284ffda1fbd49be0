// SoundScriptRunTest: a compiled script planted in guest memory (or read from a script stream
// through the real reader), instances made from it, and runs through the real instruction loop.
// The handler table holds the tests' numbering (sound_script_handler_table.h); a case may add
// handlers of its own at kTestHandlers with AddHandler. The script monitor is a recording one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/sound_alloc_fixture.h"
#include "game/sound_script_assembler.h"
#include "game/sound_script_handler_table.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/script/cursor/cursor_records.h"
#include "sound/script/runs/monitor_api.h"
#include "sound/script/runs/scratch_arena_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/compiled_script/sound_script_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/memory_stream_records.h"
#include "sound/streams/serial_config_records.h"

namespace tavo::test {

class SoundScriptRunTest : public SoundAllocTest {
 public:
  using ScriptCode = sound_script_test::ScriptCode;
  using ScriptImage = sound_script_test::ScriptImage;

  // The descriptor the instances get (a constant: the real one's allocations would count).
  static constexpr uint32_t kInstanceClassInfo = 0x82620000;
  // A context object: words 1 and 2 are the name scopes.
  static constexpr uint32_t kContext = 0x82620040;
  static constexpr uint32_t kFirstScope = 0x82620080;
  static constexpr uint32_t kSecondScope = 0x826200C0;
  // The recording monitor and its method table.
  static constexpr uint32_t kMonitor = 0x82620100;
  static constexpr uint32_t kMonitorTable = 0x82620120;
  // Argument blocks and message records for the cases.
  static constexpr uint32_t kBlocks = 0x82621000;
  // Stream bytes and the memory stream over them.
  static constexpr uint32_t kStreamObject = 0x82622000;
  // Code addresses of the doubles (a range the function table serves and no one registers).
  static constexpr uint32_t kDoubleCode = 0x82832400;
  static constexpr uint32_t kTestHandlers = kDoubleCode + 0x100;
  // Operation codes the cases' own handlers take (below the numbering's 0x100).
  static constexpr uint16_t kFirstCaseCode = 0x10;

  struct RunStart {
    uint32_t cursor;
    uint32_t tag;
    uint32_t host;
    uint32_t locals;
  };

 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    namespace fw = sound::framework;
    RegisterDouble(fw::kGetClassInfoWithMessages1004, []() { return kInstanceClassInfo; });
    // The counted allocator's locks are not blocks: nothing to give back.
    RegisterDouble(fw::kFreeSoundLock, [](uint32_t) {});
    PlantU32(sound::streams::kSerialConfigGuard.address(), sound::streams::kSerialConfigGuardBuilt);
    // The memory stream's tables (image data).
    namespace st = sound::streams;
    PlantU32(st::kSoundMemoryStreamTable, st::kSoundMemoryStreamWrite.kAddress);
    PlantU32(st::kSoundMemoryStreamTable + 4, st::kSoundMemoryStreamRead.kAddress);
    PlantU32(st::kSoundMemoryStreamOffsetTable, 0);
    PlantU32(st::kSoundMemoryStreamOffsetTable + 4, st::kSoundMemoryStreamBaseDistance);
    PlantU32(st::kSoundMemoryStreamBasePartTable, st::kSoundMemoryStreamDeleteThunk.kAddress);
    PlantU32(st::kSoundMemoryStreamBasePartTable + 4, st::kSoundMemoryStreamTellThunk.kAddress);
    PlantU32(st::kSoundMemoryStreamBasePartTable + 8, st::kSoundMemoryStreamSeekThunk.kAddress);
    FillTestHandlerTable();
    // The recording monitor: slot 0 delete, 1 run starting, 2 object registered, 4 text.
    PlantU32(kMonitor, kMonitorTable);
    for (uint32_t slot = 0; slot < 5; ++slot)
      PlantU32(kMonitorTable + 4 * slot, kDoubleCode + 4 * slot);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDoubleCode,
                                                 [](uint32_t m, uint32_t) { return m; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kDoubleCode + 4, [this](uint32_t, uint32_t cursor, uint32_t tag) {
          const sound::script::CursorPtr c(cursor);
          runs_.push_back({cursor, tag, c->host_object, c->locals_area});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kDoubleCode + 8, [this](uint32_t, uint32_t object) { registered_.push_back(object); });
    RegisterDouble<void(uint32_t)>(kDoubleCode + 12, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kDoubleCode + 16,
                                                       [](uint32_t, uint32_t, uint32_t) {});
    sound::script::ScriptMonitorHolderConstructWith(sound::script::GetScriptMonitorHolder(),
                                                    kMonitor);
    PlantU32(kContext + 4, kFirstScope);
    PlantU32(kContext + 8, kSecondScope);
    // The arena's buffer exists before any case counts blocks.
    sound::script::GetScratchArena();
    base_blocks_ = live_blocks_.load();
  }

  // A handler of the case's own at operation code kFirstCaseCode + n: it runs `body` with the
  // cursor, which must move the read position.
  uint16_t AddHandler(uint32_t n, std::function<void(sound::script::CursorPtr)> body) {
    const uint32_t address = kTestHandlers + 4 * n;
    RegisterDouble<void(sound::script::CursorPtr)>(address, std::move(body));
    const auto code = static_cast<uint16_t>(kFirstCaseCode + n);
    sound::script::SetScriptHandler(code, address);
    return code;
  }
  // A handler that steps over its instruction word and counts itself.
  uint16_t AddCountingHandler(uint32_t n, int& count) {
    return AddHandler(n, [&count](sound::script::CursorPtr cursor) {
      ++count;
      cursor->read_position = cursor->read_position + 4;
    });
  }

  // A timer listener object at `listener` with its method table at `table`: slot 0 (the timer
  // ended) runs on_end, slot 2 (it fired: the record and its user word) runs on_fired, through
  // doubles at `code` and `code` + 4.
  void PlantTimerListener(uint32_t listener, uint32_t table, uint32_t code,
                          std::function<void()> on_end,
                          std::function<void(uint32_t record, uint32_t user)> on_fired) {
    PlantU32(listener, table);
    PlantU32(table, code);
    PlantU32(table + 8, code + 4);
    RegisterDouble<void(uint32_t)>(code, [on_end = std::move(on_end)](uint32_t) { on_end(); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        code + 4, [on_fired = std::move(on_fired)](uint32_t, uint32_t record, uint32_t user) {
          on_fired(record, user);
        });
  }

  // A script object holding the image's data block, loaded as the reader leaves it.
  uint32_t PlantScript(ScriptImage& image, uint32_t flags = 0,
                       const std::vector<uint16_t>& child_offsets = {}) {
    namespace sc = sound::script;
    namespace fw = sound::framework;
    const std::vector<uint8_t> data = image.Build();
    const uint32_t script = fw::kSoundAlloc(sizeof(sc::SoundScript));
    sc::SoundScriptConstruct(sc::SoundScriptPtr(script), 0);
    const sc::SoundScriptPtr s(script);
    for (uint32_t w = 0; w < 25; ++w)
      PlantU32(script + 20 + 4 * w, image.Header()[w]);
    PlantU32(script + 20 + 96, static_cast<uint32_t>(child_offsets.size()));
    s->version = 9;
    s->flags = flags;
    if (!data.empty()) {
      const uint32_t block = fw::kSoundAlloc(static_cast<uint32_t>(data.size()));
      PlantBytes(block, data);
      s->data = block;
      s->data_size = static_cast<uint32_t>(data.size());
      s->loaded = 1;
    }
    if (!child_offsets.empty()) {
      const uint32_t offsets = fw::kSoundAlloc(2 * static_cast<uint32_t>(child_offsets.size()));
      for (size_t k = 0; k < child_offsets.size(); ++k)
        PlantU16(offsets + 2 * k, child_offsets[k]);
      s->child_offsets = offsets;
    }
    sc::BuildScriptEventTable(s.Field(&sc::SoundScript::header), s->data, s->data_size);
    return script;
  }

  // The bytes of a script stream: version, name, the header words the version carries, the
  // data block, the child offsets and the sound ids, words big-endian (swap flag off).
  static std::vector<uint8_t> ScriptStream(ScriptImage& image, uint32_t version,
                                           const std::string& name, uint32_t flags,
                                           const std::vector<uint16_t>& child_offsets = {},
                                           const std::vector<uint64_t>& ids = {}) {
    const std::vector<uint8_t> data = image.Build();
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t w) {
      for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(w >> shift));
    };
    word(version);
    word(static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if (version >= 6) {
      word(0x5EED);
      for (uint32_t w = 0; w < 24; ++w)
        word(image.Header()[w]);
    }
    if (version >= 8) word(flags);
    if (version >= 9) word(static_cast<uint32_t>(child_offsets.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (version >= 9) {
      for (uint16_t offset : child_offsets) {
        out.push_back(static_cast<uint8_t>(offset >> 8));
        out.push_back(static_cast<uint8_t>(offset));
      }
    }
    word(static_cast<uint32_t>(ids.size()));
    for (uint64_t id : ids) {
      word(static_cast<uint32_t>(id >> 32));
      word(static_cast<uint32_t>(id));
    }
    return out;
  }

  // A new script read from the bytes through a memory stream; `loaded` gets the reader's result.
  uint32_t ReadScript(const std::vector<uint8_t>& bytes, bool& loaded) {
    namespace sc = sound::script;
    namespace fw = sound::framework;
    const uint32_t buffer = fw::kSoundAlloc(static_cast<uint32_t>(bytes.size()) + 1);
    PlantBytes(buffer, bytes);
    sound::streams::kSoundMemoryStreamConstruct(kStreamObject, buffer,
                                                static_cast<uint32_t>(bytes.size()), 1);
    const uint32_t script = fw::kSoundAlloc(sizeof(sc::SoundScript));
    sc::SoundScriptConstruct(sc::SoundScriptPtr(script), 0);
    loaded = sc::ReadSoundScript(sc::SoundScriptPtr(script), kStreamObject);
    sound::streams::kSoundMemoryStreamDestruct(kStreamObject);
    fw::kSoundFree(buffer);
    return script;
  }

  uint32_t NewInstance(uint32_t script) {
    return sound::script::SoundScriptCreateInstance(sound::script::SoundScriptPtr(script));
  }
  void DeleteInstance(uint32_t instance) { sound::script::kSoundScriptInstanceDelete(instance, 1); }
  void DeleteScript(uint32_t script) { sound::script::kSoundScriptDelete(script, 1); }

  void Send(uint32_t instance, uint32_t message, uint32_t data) {
    sound::script::HandleScriptInstanceMessage(instance, message, data);
  }
  uint32_t DataArea(uint32_t instance) {
    return sound::script::InstancePtr(instance)->record.data_area;
  }

  // Blocks from the sound allocator still live beyond those the set-up left (the arena's).
  int LeakedBlocks() const { return live_blocks_.load() - base_blocks_; }
  uint32_t ArenaLiveCount() { return sound::script::GetScratchArena()->live_count; }

  std::vector<RunStart> runs_;
  std::vector<uint32_t> registered_;
  int base_blocks_ = 0;
};

}  // namespace tavo::test
