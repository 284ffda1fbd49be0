// The fixture of the selector, target link and index entry tests: the codec fixture's stream
// (reads from a host buffer, writes captured), the real id registry (enabled, so objects can be
// filed under their ids), the image words the classes read planted, the three classes' method
// tables planted with their slots, and the registry torn down after each test with every block
// given back.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/target_link_api.h"
#include "sound_objects_selector_bytes.h"
#include "sound_streams_codec_fixture.h"

namespace tavo::sound::objects::test {

using streams::test::Bytes;

// Image words the classes read.
inline constexpr uint32_t kInvalidIdAddress = 0x828879A0;
inline constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;
inline constexpr uint32_t kNullRecordAddress = 0x8288AE68;
inline constexpr uint32_t kTreeNil = 0x8283757C;
inline constexpr uint32_t kOneAddress = 0x82005388;
inline constexpr uint32_t kZeroAddress = 0x82005390;
inline constexpr uint32_t kWeightScaleAddress = 0x820036A8;
inline constexpr uint32_t kRegistryGuard = 0x82B5F000;
inline constexpr uint32_t kCreationListener = 0x8288B0A8;
// The classes' tables.
inline constexpr uint32_t kKeyedTable = 0x8200BDC0;
inline constexpr uint32_t kRandomTable = 0x8200C62C;
inline constexpr uint32_t kLinkTable = 0x8200C758;
// Test objects: templates (a table whose slot 7 makes an instance) and the instances they make
// (a table whose slot 1 takes messages).
inline constexpr uint32_t kTemplates = 0x82C20000;
inline constexpr uint32_t kTemplateTable = 0x82C21000;
inline constexpr uint32_t kInstanceTable = 0x82C21100;
inline constexpr uint32_t kListenerTable = 0x82C21200;
inline constexpr uint32_t kListener = 0x82C21300;
inline constexpr uint32_t kMakeInstanceCode = 0x82832040;
inline constexpr uint32_t kMessageCode = 0x82832044;
inline constexpr uint32_t kListenerCode = 0x82832048;
inline constexpr uint32_t kInstanceBase = 0x82C30000;

class SelectorTest : public streams::test::StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantU64(kInvalidIdAddress, kInvalidId);
    PlantU32(kTreeNil + 12, 1);
    PlantU32(kNullRecordAddress, 0);
    PlantU64(kNullRecordAddress + 4, kInvalidId);
    PlantU32(kNullRecordAddress + 12, 0);
    PlantFloat(kOneAddress, 1.0f);
    PlantFloat(kZeroAddress, 0.0f);
    PlantDouble(kWeightScaleAddress, 1000.0);
    PlantU32(kCreationListener, 0);
    PlantSelectorClassTables();
    // Templates make instances; instances record their messages.
    PlantU32(kTemplateTable + 28, kMakeInstanceCode);
    PlantU32(kInstanceTable + 4, kMessageCode);
    RegisterDouble<uint32_t(uint32_t)>(kMakeInstanceCode, [this](uint32_t object) -> uint32_t {
      made_by_.push_back(object);
      if (refuse_instances_) return 0;
      const uint32_t instance = kInstanceBase + 16 * static_cast<uint32_t>(made_by_.size());
      PlantU32(instance, kInstanceTable);
      return instance;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kMessageCode, [this](uint32_t instance, uint32_t message, uint32_t block) {
          messages_.push_back({instance, message, ReadU32(block)});
        });
    // The codec fixture's allocator, also noting each size asked for.
    RegisterDouble(framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      ++allocations_;
      sizes_.push_back(size);
      if (refuse_allocations_) return 0;
      const uint32_t block = vdk::crt::Malloc(size);
      if (block != 0) ++live_blocks_;
      return block;
    });
    framework::SoundIdRegistryEnable(framework::kGetSoundIdRegistry());
  }

  void TearDown() override {
    for (uint32_t t = 0; t < templates_; ++t)
      framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), Template(t));
    if ((ReadU32(kRegistryGuard) & 1u) != 0)
      framework::SoundIdRegistryDestruct(framework::kGetSoundIdRegistry());
    StreamCodecTest::TearDown();
  }

  // The n-th test template: a playable object with the id, filed in the id registry (loaded).
  uint32_t Template(uint32_t index) const { return kTemplates + 16 * index; }
  uint32_t LoadTemplate(uint64_t id) {
    const uint32_t object = Template(templates_++);
    PlantU32(object, kTemplateTable);
    PlantU64(object + 4, id);
    framework::kSoundIdRegistryAttach(framework::kGetSoundIdRegistry(), object);
    return object;
  }
  // The number of references the registry counts on the id's record (0 when it has none).
  int32_t References(uint64_t id) {
    PlantU64(streams::test::kCell, id);
    return framework::SoundIdRegistryGetRefCount(
        framework::kGetSoundIdRegistry(), vdk::GuestPtr<framework::SoundId>(streams::test::kCell));
  }
  // Installs a creation listener whose slot 2 records (creator, created).
  void InstallListener() {
    PlantU32(kListener, kListenerTable);
    PlantU32(kListenerTable + 8, kListenerCode);
    PlantU32(kCreationListener, kListener);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kListenerCode, [this](uint32_t, uint32_t creator, uint32_t created) {
          created_.push_back({creator, created});
        });
  }

  // A new object of the class made by its create function, read from the bytes; the stream's
  // failure mark is left for the test to look at.
  uint32_t ReadNew(uint32_t (*create)(), uint32_t read_slot_code, const Bytes& bytes) {
    const uint32_t object = create();
    EXPECT_NE(object, 0u);
    SetStreamBytes(bytes);
    streams::ClearStreamFailure(streams::test::kStream);
    vdk::guest::Call<void(uint32_t, uint32_t)>(read_slot_code, object, streams::test::kStream);
    return object;
  }
  void Delete(uint32_t object) {
    vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(object)), object, 1);
  }
  Bytes WriteOut(uint32_t object) {
    TakeWritten();
    vdk::guest::Call<void(uint32_t, uint32_t)>(ReadU32(ReadU32(object) + 12), object,
                                               streams::test::kStream);
    return TakeWritten();
  }

  struct Message {
    uint32_t instance, message, value;
    bool operator==(const Message&) const = default;
  };
  struct Created {
    uint32_t creator, created;
    bool operator==(const Created&) const = default;
  };
  uint32_t templates_ = 0;
  bool refuse_instances_ = false;
  std::vector<uint32_t> sizes_;
  std::vector<uint32_t> made_by_;
  std::vector<Message> messages_;
  std::vector<Created> created_;
};

}  // namespace tavo::sound::objects::test
