// Instances and their slots over a voice double: the game-side voice functions the slots call
// are doubles at their addresses (obtain from two free lists or a new block, initialise, update,
// release, recycle, list links), every voice gets a recording player (the player double) whose
// child set at +172 answers from the case's lists. Record offsets are the planted layout: slot
// +4 owner, +8 key, +12 head voice, +116 next, +120 previous; instance +4 head slot (+120 its
// first slot), +128 object, +132 id, +136 event key, +140 fifteen callback words; voice +0 next,
// +4 previous, +12 player, +24 instance, +28 slot key, +32 voice key, +36 event kind, +60, +64.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "game/sound_api_player_double.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace tavo::sound::test {

class SoundInstancesTest : public WithPlayerDouble<tavo::test::SoundAllocTest> {
 protected:
  // Addresses of the voice functions the slots call.
  static constexpr uint32_t kObtainVoice = 0x82145E68;
  static constexpr uint32_t kInitVoice = 0x82146258;
  static constexpr uint32_t kUpdateVoice = 0x821460E8;
  static constexpr uint32_t kReleaseVoice = 0x821453A8;
  static constexpr uint32_t kRecycleVoice = 0x821458D0;
  static constexpr uint32_t kClearVoice = 0x821452A8;
  static constexpr uint32_t kDestroyVoice = 0x82145C28;
  static constexpr uint32_t kUnlinkVoice = 0x82145248;
  static constexpr uint32_t kPushVoice = 0x82145280;

  static constexpr uint32_t kSlotPool = 0x82887A00;
  static constexpr uint32_t kSlotPoolFirst = 0x82887A74;
  static constexpr uint32_t kVoicesCreated = 0x828879FC;
  static constexpr uint32_t kSlotTable = 0x8200B4D4;
  static constexpr uint32_t kInstanceTable = 0x8200B58C;

  // The players (one per voice, 0x100 apart) and their child sets' method table.
  static constexpr uint32_t kPlayers = 0x82680000;
  static constexpr uint32_t kChildSetTable = 0x82672000;
  static constexpr uint32_t kChildSetGather = 0x82100810;
  static constexpr uint32_t kChildSetAddUse = 0x82100820;
  static constexpr uint32_t kChildSetDropUse = 0x82100830;
  static constexpr uint32_t kChildSetSounding = 0x82100840;
  static constexpr uint32_t kCallbacks = 0x82673000;   // a planted table of fifteen words
  static constexpr uint32_t kEventKind1 = 0x82673100;  // event records: +44 the kind
  static constexpr uint32_t kEventKind2 = 0x82673200;

  void SetUp() override {
    WithPlayerDouble<tavo::test::SoundAllocTest>::SetUp();
    InstallPlayerDouble();
    for (uint32_t i = 0; i < 15; ++i)
      PlantU32(kCallbacks + 4 * i, 0x82200000 + 4 * i);
    PlantU32(kEventKind1 + 44, 1);
    PlantU32(kEventKind2 + 44, 2);
    PlantU32(kChildSetTable + 12, kChildSetGather);
    PlantU32(kChildSetTable + 20, kChildSetAddUse);
    PlantU32(kChildSetTable + 24, kChildSetDropUse);
    PlantU32(kChildSetTable + 28, kChildSetSounding);
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kChildSetGather, [this](uint32_t set, uint32_t out, uint32_t capacity) {
          const std::vector<uint32_t>& children = children_[set];
          for (uint32_t i = 0; i < children.size() && i < capacity; ++i)
            PlantU32(out + 4 * i, children[i]);
          return static_cast<int32_t>(children.size());
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kChildSetAddUse, [this](uint32_t set, uint32_t child) {
      uses_.push_back({set, child});
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kChildSetDropUse, [this](uint32_t set, uint32_t c) {
      drops_.push_back({set, c});
    });
    RegisterDouble<uint8_t(uint32_t)>(kChildSetSounding,
                                      [this](uint32_t set) { return sounding_[set]; });

    RegisterDouble<uint32_t(int32_t)>(kObtainVoice, [this](int32_t key) -> uint32_t {
      ++obtains_;
      std::vector<uint32_t>& pool = key == -1 ? free_default_ : free_keyed_;
      if (!pool.empty()) {
        const uint32_t voice = pool.back();
        pool.pop_back();
        return voice;
      }
      if (refuse_voices_) return 0;
      const uint32_t voice = vdk::crt::Malloc(104);
      for (uint32_t off = 0; off < 104; off += 4)
        PlantU32(voice + off, 0);
      const uint32_t player = MakePlayerDouble(kPlayers + 0x100 * players_made_++);
      PlantU32(player + 172, kChildSetTable);
      PlantU32(voice + 12, player);
      made_.push_back(voice);
      return voice;
    });
    RegisterDouble<void(uint32_t, uint32_t, int32_t, int32_t, uint32_t)>(
        kInitVoice,
        [this](uint32_t voice, uint32_t instance, int32_t key, int32_t sub, uint32_t event) {
          inits_.push_back(voice);
          PlantU32(voice + 24, instance);
          PlantU32(voice + 28, static_cast<uint32_t>(key));
          PlantU32(voice + 32, static_cast<uint32_t>(sub));
          PlantU32(voice + 36, event == 0 ? 0 : ReadU32(event + 44));
          PlantU32(voice + 60, unusable_ ? 0 : 0x80000);
          PlantU32(voice + 64, 0x400000);
        });
    RegisterDouble<uint8_t(uint32_t, uint32_t)>(kUpdateVoice, [this](uint32_t voice, uint32_t) {
      updated_.push_back(voice);
      return static_cast<uint8_t>(alive_.count(voice) != 0 ? 1 : 0);
    });
    RegisterDouble<void(uint32_t)>(kReleaseVoice, [this](uint32_t voice) {
      steps_.push_back({'R', voice});
    });
    RegisterDouble<void(uint32_t)>(kRecycleVoice, [this](uint32_t voice) {
      steps_.push_back({'C', voice});
      if (static_cast<int32_t>(ReadU32(voice + 28)) == -1)
        free_default_.push_back(voice);
      else
        free_keyed_.push_back(voice);
    });
    RegisterDouble<void(uint32_t)>(kClearVoice, [this](uint32_t voice) {
      for (uint32_t off = 0; off <= 24; off += 4)
        PlantU32(voice + off, 0);
    });
    RegisterDouble<void(uint32_t)>(kDestroyVoice,
                                   [this](uint32_t voice) { destroyed_.push_back(voice); });
    RegisterDouble<void(uint32_t)>(kUnlinkVoice, [this](uint32_t voice) {
      steps_.push_back({'U', voice});
      const uint32_t next = ReadU32(voice + 0);
      const uint32_t previous = ReadU32(voice + 4);
      if (previous != 0) PlantU32(previous + 0, next);
      if (next != 0) PlantU32(next + 4, previous);
      PlantU32(voice + 0, 0);
      PlantU32(voice + 4, 0);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kPushVoice, [this](uint32_t voice, uint32_t head) {
      const uint32_t first = ReadU32(head + 0);
      PlantU32(voice + 0, first);
      PlantU32(voice + 4, head);
      if (first != 0) PlantU32(first + 4, voice);
      PlantU32(head + 0, voice);
    });
    // The pool head as the image's static initialiser builds it.
    PlantU32(kSlotPool, kSlotTable);
  }

  // The slot's voices in list order, checking each back link.
  std::vector<uint32_t> Voices(uint32_t slot) {
    std::vector<uint32_t> out;
    uint32_t previous = slot + 12;
    for (uint32_t v = ReadU32(slot + 12); v != 0 && out.size() < 1000; v = ReadU32(v)) {
      EXPECT_EQ(ReadU32(v + 4), previous) << std::hex << v;
      out.push_back(v);
      previous = v;
    }
    return out;
  }
  // The slots from a head object's next link (+116) in order, checking each back link.
  std::vector<uint32_t> Slots(uint32_t head) {
    std::vector<uint32_t> out;
    uint32_t previous = head;
    for (uint32_t s = ReadU32(head + 116); s != 0 && out.size() < 1000; s = ReadU32(s + 116)) {
      EXPECT_EQ(ReadU32(s + 120), previous) << std::hex << s;
      out.push_back(s);
      previous = s;
    }
    return out;
  }
  std::vector<uint32_t> InstanceSlots(uint32_t instance) { return Slots(instance + 4); }
  std::vector<uint32_t> PooledSlots() { return Slots(kSlotPool); }
  std::vector<int32_t> Keys(const std::vector<uint32_t>& slots) {
    std::vector<int32_t> keys;
    for (uint32_t s : slots)
      keys.push_back(static_cast<int32_t>(ReadU32(s + 8)));
    return keys;
  }
  uint32_t Player(uint32_t voice) { return ReadU32(voice + 12); }
  uint32_t ChildSet(uint32_t voice) { return Player(voice) + 172; }

  // A new instance (200 bytes from the heap) constructed with the planted callbacks.
  uint32_t NewInstance(int32_t id, uint32_t object = 0x82690000, uint32_t event_key = 7) {
    const uint32_t block = vdk::crt::Malloc(200);
    return playback::kSoundInstanceConstruct(block, object, id, event_key, kCallbacks);
  }

  int obtains_ = 0;
  int players_made_ = 0;
  bool refuse_voices_ = false;
  bool unusable_ = false;
  std::vector<uint32_t> made_;
  std::vector<uint32_t> inits_;
  std::vector<uint32_t> updated_;
  std::vector<uint32_t> destroyed_;
  std::vector<std::pair<char, uint32_t>> steps_;  // U unlink, R release, C recycle
  std::vector<uint32_t> free_default_;
  std::vector<uint32_t> free_keyed_;
  std::set<uint32_t> alive_;
  std::map<uint32_t, std::vector<uint32_t>> children_;
  std::map<uint32_t, uint8_t> sounding_;
  std::vector<std::pair<uint32_t, uint32_t>> uses_;
  std::vector<std::pair<uint32_t, uint32_t>> drops_;
};

}  // namespace tavo::sound::test
