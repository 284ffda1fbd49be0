// A fixture for the child set, its links and the emitter: counted sound allocation and host
// locks, the tree's nil node, and child doubles whose method table records every message and
// deletion. A child answers a query message true when told to; a filter refuses the ids it is
// told to refuse (message 1000); an owner answers its class record through slot 1.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <vdkruntime/crt/exit.h>

#include "game/sound_alloc_fixture.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"

namespace tavo::sound::test {

// A message a child got; its block's first two words as they were at delivery (blocks live on
// the sender's stack and are gone, or reused, once the send returns).
struct ChildMessage {
  uint32_t object;
  uint32_t message;
  uint32_t argument;
  uint32_t words[2] = {0, 0};
  bool operator==(const ChildMessage&) const = default;
};

class RoutesTest : public tavo::test::SoundAllocTest {
 protected:
  static constexpr uint32_t kNil = 0x8283757C;
  // The doubles' method table (slot 0 delete, slot 1 message) and their code addresses.
  static constexpr uint32_t kChildTable = 0x82672000;
  static constexpr uint32_t kChildDelete = 0x82100800;
  static constexpr uint32_t kChildMessage = 0x82100808;
  // The owners' table: slot 1 answers the owner's class record.
  static constexpr uint32_t kOwnerTable = 0x82672100;
  static constexpr uint32_t kOwnerClass = 0x82100810;
  // Child objects (16 bytes: table, class info, owner), 0x20 apart; owners likewise.
  static constexpr uint32_t kChildren = 0x82680000;
  static constexpr uint32_t kOwners = 0x82688000;
  static constexpr uint32_t kRegistry = 0x82690000;
  // Where a set under test lives (80 bytes) and its owner word.
  static constexpr uint32_t kSet = 0x82691000;
  static constexpr uint32_t kSetOwner = 0x82691100;
  // The class records the set tests children's owners against.
  static constexpr uint32_t kDataResourceClass = 0x82887F40;
  static constexpr uint32_t kAssetRefClass = 0x8288B238;
  // Arguments below this are words, not blocks: the recorder does not read them.
  static constexpr uint32_t kLowestBlock = 0x10000;

  void SetUp() override {
    SoundAllocTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    PlantU32(kNil + 12, 1);
    PlantU32(kChildTable, kChildDelete);
    PlantU32(kChildTable + 4, kChildMessage);
    PlantU32(kOwnerTable + 4, kOwnerClass);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kChildDelete, [this](uint32_t o, uint32_t f) {
      deleted_.push_back(o);
      EXPECT_EQ(f, 1u);
      return o;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kChildMessage, [this](uint32_t object, uint32_t message, uint32_t argument) {
          ChildMessage m{object, message, argument};
          if (argument >= kLowestBlock)
            m.words[0] = ReadU32(argument), m.words[1] = ReadU32(argument + 4);
          messages_.push_back(m);
          if (message == 1000) {
            const uint32_t offered = ReadU32(ReadU32(argument));
            if (refused_.count({object, offered}) != 0) Answer(ReadU32(argument + 4));
          } else if (true_answers_.count({object, message}) != 0) {
            Answer(argument);
          }
        });
    RegisterDouble<uint32_t(uint32_t)>(kOwnerClass, [this](uint32_t owner) {
      const auto it = owner_class_.find(owner);
      return it == owner_class_.end() ? 0u : it->second;
    });
    RegisterDouble(framework::kFreeSoundLock, [this](uint32_t) { ++locks_freed_; });
    RegisterDouble(playback::kGetSoundParameterRegistry, []() { return kRegistry; });
  }

  // The exit routines the case listed (the link pool's drain) run in its own memory.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    SoundAllocTest::TearDown();
  }

  void Answer(uint32_t reference) {
    framework::kSetValueRefBool(framework::ValueRefPtr(reference), 1);
  }

  // Child i: the doubles' table, no class info, the given owner.
  uint32_t Child(uint32_t i, uint32_t owner = 0) {
    const uint32_t child = kChildren + 0x20 * i;
    PlantU32(child, kChildTable);
    PlantU32(child + 4, 0);
    PlantU32(child + 8, owner);
    return child;
  }
  // Owner i, whose class record is the given one.
  uint32_t Owner(uint32_t i, uint32_t class_record) {
    const uint32_t owner = kOwners + 0x20 * i;
    PlantU32(owner, kOwnerTable);
    owner_class_[owner] = class_record;
    return owner;
  }

  std::vector<uint32_t> MessageIdsTo(uint32_t object) const {
    std::vector<uint32_t> out;
    for (const auto& m : messages_)
      if (m.object == object) out.push_back(m.message);
    return out;
  }

  uint32_t exit_routines_ = 0;
  int locks_freed_ = 0;
  std::vector<ChildMessage> messages_;
  std::vector<uint32_t> deleted_;
  std::set<std::pair<uint32_t, uint32_t>> true_answers_;  // (object, message)
  std::set<std::pair<uint32_t, uint32_t>> refused_;       // (filter, offered id)
  std::map<uint32_t, uint32_t> owner_class_;
};

}  // namespace tavo::sound::test
