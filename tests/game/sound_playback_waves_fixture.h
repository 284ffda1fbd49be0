// WaveDataTest: the window streams' guest memory (checking heaps, the stream tables, a game data
// root with one data file, a sound allocator that tracks every live block) with what the wave
// objects need around them: the shared empty string, the tree's nil node, the tree lock, the id
// registry as doubles, the serial configuration built in place, the loaded-wave tables planted
// and slot-bound, and a recording back end at the buffer back end's entries. Bank records are
// written with BankBytes and read through a memory stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_streams_window_fixture.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/playback/playback_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/serial_config_api.h"

namespace tavo::sound::playback::test {

// Big-endian bank bytes, written in the order a record stores them.
struct BankBytes {
  std::vector<uint8_t> bytes;
  BankBytes& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  BankBytes& U16(uint16_t value) { return U8(static_cast<uint8_t>(value >> 8)).U8(value & 0xFF); }
  BankBytes& U32(uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
  BankBytes& U64(uint64_t value) { return U32(value >> 32).U32(value & 0xFFFFFFFFu); }
  BankBytes& Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  BankBytes& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// The fields of a wave's stored record before its labels.
struct StoredWave {
  uint64_t id = 0x1111222233334444;
  uint32_t data_offset = 0;
  uint32_t data_size = 0;
  uint32_t sample_word = 0x5A5A0001;
  uint32_t level_bits = 0x3F000000;  // 0.5
  uint8_t data_flags = 0;
  std::vector<uint8_t> format = std::vector<uint8_t>(52, 0);
  uint32_t has_labels = 0;
};

inline BankBytes WaveRecord(const StoredWave& w) {
  BankBytes b;
  b.U64(w.id).U32(w.data_offset).U32(w.data_size).U32(w.sample_word).U32(w.level_bits);
  b.U8(w.data_flags).Raw(w.format).U32(w.has_labels);
  return b;
}

class WaveDataTest : public WindowStreamsTest {
 protected:
  static constexpr uint32_t kEmptyWord = 0x82837578;
  static constexpr uint32_t kNil = 0x8283757C;
  static constexpr uint32_t kConfig = 0x82887E8C;
  static constexpr uint32_t kConfigGuard = 0x82887EAC;
  static constexpr uint32_t kConfigTable = 0x8200C618;
  static constexpr uint32_t kLoadedWaveTable = 0x8200A444;
  static constexpr uint32_t kLoadedWaveAltTable = 0x8200A4A8;
  static constexpr uint32_t kBackEndTable = 0x8200C3B0;
  // Code addresses of the slot-bound deleting destructor and of the recording back end's slots.
  static constexpr uint32_t kLoadedWaveDeleteSlot = 0x82170100;
  static constexpr uint32_t kLoadedWaveAltDeleteSlot = 0x82170110;
  static constexpr uint32_t kBackEndDeleteSlot = 0x82170120;
  static constexpr uint32_t kBackEndFillSlot = 0x82170130;
  // The codec words and the duration factor of the image.
  static constexpr uint32_t kPcmWord = 0x00000001;
  static constexpr uint32_t kOtherTagWord = 0x00000002;
  static constexpr uint32_t kXma2Word = 0x00000166;

  // What the recording back end saw.
  struct BackEnd {
    uint32_t address = 0;
    uint32_t size = 0;
    std::vector<uint8_t> description;  // the 56 bytes given at construction
    uint8_t loop = 0xFF;
    std::vector<uint8_t> data;  // what the fill slot was given
    int fills = 0;
    int deletes = 0;
  };

  void SetUp() override {
    WindowStreamsTest::SetUp();
    empty_ = Scratch(16);
    PlantU8(empty_, 0);
    PlantU32(kEmptyWord, empty_);
    PlantU32(kNil + 12, 1);  // black
    PlantU32(0x8200C4D8, kPcmWord);
    PlantU32(0x8200C4DC, kOtherTagWord);
    PlantU32(0x8200C4E8, kXma2Word);
    PlantFloat(0x8200C04C, 0.25f);
    namespace fw = tavo::sound::framework;
    RegisterDouble(fw::kCreateSoundLock, [] { return 0x82C81000u; });
    RegisterDouble(fw::kSoundLockEnter, [](uint32_t) {});
    RegisterDouble(fw::kSoundLockLeave, [](uint32_t) {});
    RegisterDouble(fw::kGetSoundIdRegistry,
                   [] { return vdk::GuestPtr<fw::SoundIdRegistry>(0x82C81010); });
    RegisterDouble(fw::kSoundIdRegistryAttach, [](vdk::GuestPtr<fw::SoundIdRegistry>, uint32_t) {});
    RegisterDouble(fw::kSoundIdRegistryDetach, [](vdk::GuestPtr<fw::SoundIdRegistry>, uint32_t) {});
    RegisterDouble(fw::kGenerateSoundId, [](vdk::GuestPtr<fw::SoundId> id) {
      vdk::guest::At<vdk::be_u64>(id.address()) = 0x0000000A00000001u;
    });
    PlantTables();
    BindRegisteredSlots();
    BuildSerialConfig();
    RegisterBackEnd();
  }
  void TearDown() override {
    tavo::sound::streams::kSerialConfigDestruct(kConfig);
    WindowStreamsTest::TearDown();
  }

  void PlantTables() {
    // The registered object's, resource's and wave's slots the chain calls.
    PlantWords(0x8200C0FC, {0x821600B8, 0x82160020, 0, 0, 0x8215FFC0});
    PlantWords(0x8200D834, {0, 0, 0, 0, 0x8215FFC0});
    PlantWords(0x8200C030, {0x8215FED0, 0x8215F2A8, 0, 0, 0x8215FFC0});
    PlantWords(kLoadedWaveTable, {kLoadedWaveDeleteSlot, 0x82160108, 0, 0, 0x8215FFC0});
    PlantWords(kLoadedWaveAltTable, {kLoadedWaveAltDeleteSlot, 0x82161390, 0, 0, 0x8215FFC0});
    PlantWords(kConfigTable, {0x82164738, 0x82164928, 0x82164790});
    std::vector<uint32_t> back_end_slots(22, 0);
    back_end_slots[1] = kBackEndDeleteSlot;
    back_end_slots[21] = kBackEndFillSlot;
    for (size_t i = 0; i < back_end_slots.size(); ++i)
      PlantU32(kBackEndTable + 4 * static_cast<uint32_t>(i), back_end_slots[i]);
  }

  // The configuration built in place (a map with its head node), as its getter would.
  void BuildSerialConfig() {
    tavo::sound::streams::kSerialConfigConstruct(kConfig);
    PlantU32(kConfigGuard, 1);
  }

  // The buffer back end's constructor, fill slot and delete slot as doubles: the constructor
  // lays down the back end's table and records what it was given.
  void RegisterBackEnd() {
    namespace be = tavo::sound::backend;
    RegisterDouble(be::kSoundBufferBackEndConstruct,
                   [this](uint32_t block, uint32_t size, uint32_t description, uint8_t loop) {
                     PlantU32(block, kBackEndTable);
                     BackEnd made;
                     made.address = block;
                     made.size = size;
                     made.description = ReadBytes(description, 56);
                     made.loop = loop;
                     back_ends_.push_back(made);
                     return block;
                   });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kBackEndFillSlot, [this](uint32_t back_end, uint32_t source, uint32_t size) {
          BackEnd& made = Find(back_end);
          ++made.fills;
          made.data = source == 0 ? std::vector<uint8_t>{} : ReadBytes(source, size);
          return 1u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBackEndDeleteSlot,
                                                 [this](uint32_t back_end, uint32_t flags) {
                                                   ++Find(back_end).deletes;
                                                   EXPECT_EQ(flags, 1u);
                                                   tavo::sound::framework::kSoundFree(back_end);
                                                   return back_end;
                                                 });
  }
  BackEnd& Find(uint32_t address) {
    for (BackEnd& b : back_ends_)
      if (b.address == address) return b;
    ADD_FAILURE() << "not a back end: " << std::hex << address;
    static BackEnd none;
    return none;
  }

  // A memory stream (built as a complete object) over the bytes copied into a guest block.
  uint32_t MemoryStream(const std::vector<uint8_t>& bytes) {
    const uint32_t block = Scratch(static_cast<uint32_t>(bytes.size()) + 1);
    PlantBytes(block, bytes);
    const uint32_t stream = Scratch(32);
    tavo::sound::streams::kSoundMemoryStreamConstruct(stream, block,
                                                      static_cast<uint32_t>(bytes.size()), 1);
    return stream;
  }
  void DestroyMemoryStream(uint32_t stream) {
    tavo::sound::streams::kSoundMemoryStreamDestruct(stream);
  }
  int32_t Position(uint32_t stream) { return tavo::sound::streams::StreamTell(stream); }

  // A load scope for the stream: the file being loaded, filed under the stream's base part.
  uint32_t BeginScope(uint32_t stream, const std::string& loading_path) {
    const uint32_t record = Scratch(16);
    tavo::sound::streams::kSerialConfigRecordConstruct(
        record, 0, Text(loading_path), tavo::sound::streams::StreamBasePart(stream), 0);
    return record;
  }
  void EndScope(uint32_t record) { tavo::sound::streams::kSerialConfigRecordDestruct(record); }

  // A new loaded wave read from the bytes through SoundWaveLoadSamples; the stream is destroyed
  // after the read unless kept.
  uint32_t LoadWave(const std::vector<uint8_t>& bytes, uint32_t* stream_out = nullptr) {
    const uint32_t wave = kSoundLoadedWaveCreate();
    EXPECT_NE(wave, 0u);
    const uint32_t stream = MemoryStream(bytes);
    kSoundWaveLoadSamples(wave, stream);
    if (stream_out != nullptr) {
      *stream_out = stream;
    } else {
      DestroyMemoryStream(stream);
    }
    return wave;
  }
  void DeleteWave(uint32_t wave) {
    vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> remove;
    EXPECT_EQ(remove(wave, 1), wave);
  }

  // The labels of a wave's table in order: (key, text).
  std::vector<std::pair<int32_t, std::string>> Labels(uint32_t wave) {
    std::vector<std::pair<int32_t, std::string>> labels;
    const uint32_t table = ReadU32(wave + 96);
    if (table == 0) return labels;
    const uint32_t head = ReadU32(table);
    uint32_t node = ReadU32(head);
    for (int i = 0; node != head && i < 64; ++i) {
      labels.emplace_back(static_cast<int32_t>(ReadU32(node + 16)), ReadString(ReadU32(node + 20)));
      node = tavo::sound::framework::SoundTreeNext(node);
    }
    return labels;
  }

  uint32_t empty_ = 0;
  std::vector<BackEnd> back_ends_;
};

}  // namespace tavo::sound::playback::test
