// Unloading a bank while its objects play: real voices of a registered instance hold sound nodes
// whose targets are the bank's objects, their players' hook owners hold the hooks keyed by those
// nodes. Every such hook gets pause and then stop before any of the bank's objects is deleted;
// a player told to stop lets its node go (as a player ends), so afterwards no voice points at a
// deleted object, and every block the bank took is given back (the checking heap counts them).
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sound/api/callback_records_api.h"
#include "sound/api/engine_api.h"
#include "sound/api/play_api.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_api.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/sound_bank_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound_api_voice_fixture.h"

namespace tavo::sound::api::test {
namespace {

using ::testing::ElementsAre;

// Image and placed words the test plants and reads.
inline constexpr uint32_t kUpdateTick = 0x82CAE088;
inline constexpr uint32_t kStartQueueHead = 0x82887A7C;
inline constexpr uint32_t kStartQueueTail = 0x82887A84;
// The bank's objects: a method table whose slot 0 (the deleting destructor) is a double.
inline constexpr uint32_t kBankObjects = 0x82760000;  // 0x20 bytes each
inline constexpr uint32_t kBankObjectTable = 0x82761000;
inline constexpr uint32_t kBankObjectDelete = 0x82100980;
inline constexpr uint32_t kNodes = 0x82762000;  // 0x20 bytes each
inline constexpr uint32_t kHooks = 0x82763000;  // 0x40 bytes each
inline constexpr uint32_t kNames = 0x82764000;

// ChildLink offsets: key word, key size, next link; the owner's list head at +40.
inline constexpr uint32_t kHookKey = 16;
inline constexpr uint32_t kHookKeySize = 20;
inline constexpr uint32_t kHookNext = 24;
inline constexpr uint32_t kOwnerFirstHook = 40;

inline constexpr uint32_t kPause = 2;
inline constexpr uint32_t kStop = 1;

class SoundBankUnloadDuringPlayTest : public SoundVoiceTest {
 protected:
  void SetUp() override {
    SoundVoiceTest::SetUp();
    instance_ = MakeInstance(0, 5);
    part_ = MakePart(instance_, 0, 9);
    PlantU32(kStartQueueHead, 0);
    PlantU32(kStartQueueTail, 0);
    PlantU32(kBankObjectTable, kBankObjectDelete);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kBankObjectDelete, [this](uint32_t object, uint32_t flags) {
          EXPECT_EQ(flags, 1u);
          order_.push_back("delete " + Hex(ReadU64(object + 4)));
          deleted_.insert(object);
          fw::kSoundIdRegistryDetach(Registry(), object);
          return object;
        });
    // The engine's frames while the bank goes: each advances and wraps the tick.
    RegisterDouble(kUpdateSoundEngine, [this]() {
      ++updates_;
      const int32_t tick = static_cast<int32_t>(ReadU32(kUpdateTick)) + 1;
      PlantU32(kUpdateTick, tick >= 5 ? 0 : tick);
    });
    // The route's receiver: pause and stop recorded; a stopped player lets its node go.
    RegisterDouble(pb::kSoundRouteDeliver, [this](uint32_t hook, uint32_t message, uint32_t arg) {
      EXPECT_EQ(arg, 0u);
      order_.push_back(std::to_string(message) + " " + Hex(hook));
      if (message == kStop) {
        const uint32_t node = ReadU32(hook + kHookKey);
        UnlinkCallbackRecord(vdk::GuestPtr<SoundCallbackRecord>(node));
      }
    });
    // What stays for the whole run is built by a first unload of an empty bank (the engine
    // lock and what the first removal builds): the test counts only what its bank takes.
    data::SoundBankRegistryGetOrCreate(data::GetSoundBankRegistry(), Name("first"));
    ASSERT_EQ(data::UnloadSoundBank(Name("first")), 1u);
    updates_ = 0;
  }

  uint32_t Name(const std::string& text) {
    const uint32_t address = kNames + 64 * names_++;
    PlantString(address, text);
    return address;
  }

  // A registered object of the id, as a bank's listing gives it.
  uint32_t MakeBankObject(uint32_t index, uint64_t id) {
    const uint32_t object = kBankObjects + index * 0x20;
    PlantU32(object, kBankObjectTable);
    PlantU64(object + 4, id);
    fw::kSoundIdRegistryAttach(Registry(), object);
    return object;
  }

  // The voice plays the target: a sound node linked as the voice's newest (its play id and its
  // target) and a hook keyed by it on the voice's player's hook owner (pushed first).
  uint32_t Play(VoicePtr voice, uint32_t target) {
    const uint32_t node = kNodes + 0x20 * nodes_;
    for (uint32_t k = 0; k < 0x20; k += 4)
      PlantU32(node + k, 0);
    PlantU32(node + 16, 100 + nodes_);
    PlantU32(node + 20, target);
    LinkCallbackRecord(vdk::GuestPtr<SoundCallbackRecord>(node),
                       vdk::GuestPtr<SoundCallbackRecord>(voice.address() + 76));
    const uint32_t hook = kHooks + 0x40 * nodes_++;
    for (uint32_t k = 0; k < 0x40; k += 4)
      PlantU32(hook + k, 0);
    const uint32_t owner = voice->player + kPlayerHookOwner;
    PlantU32(hook + kHookKey, node);
    PlantU32(hook + kHookKeySize, static_cast<uint32_t>(-1));
    PlantU32(hook + kHookNext, ReadU32(owner + kOwnerFirstHook));
    PlantU32(owner + kOwnerFirstHook, hook);
    busy_.insert(owner);
    return hook;
  }

  // The targets of the voice's nodes, newest first.
  std::vector<uint32_t> TargetsOf(VoicePtr voice) {
    std::vector<uint32_t> targets;
    const uint32_t head = voice.address() + 76;
    for (uint32_t node = ReadU32(head + 4); node != 0 && node != head && targets.size() < 64;
         node = ReadU32(node + 4))
      targets.push_back(ReadU32(node + 20));
    return targets;
  }

  uint32_t instance_ = 0;
  uint32_t part_ = 0;
  uint32_t names_ = 0;
  uint32_t nodes_ = 0;
  int updates_ = 0;
  std::vector<std::string> order_;
  std::set<uint32_t> deleted_;
};

TEST_F(SoundBankUnloadDuringPlayTest, PlayersArePausedAndStoppedBeforeTheBanksObjectsGo) {
  const VoicePtr first = AddVoice(part_, instance_, 12, 0);
  const VoicePtr second = AddVoice(part_, instance_, 13, 0);
  const size_t before = LiveBlocks();
  const uint32_t shot = MakeBankObject(0, 0x10);
  const uint32_t loop = MakeBankObject(1, 0x11);
  const uint32_t level = Name("level");
  const auto bank = data::SoundBankRegistryGetOrCreate(data::GetSoundBankRegistry(), level);
  ASSERT_TRUE(bank);
  ASSERT_EQ(data::SoundBankAcquireObject(bank, Id(0x10, 3)), shot);
  ASSERT_EQ(data::SoundBankAcquireObject(bank, Id(0x11, 3)), loop);
  // An object of no bank keeps playing.
  const uint32_t other = MakeObject(40, 0x99);

  const uint32_t shot_hook = Play(first, shot);
  Play(first, other);
  const uint32_t loop_hook = Play(second, loop);

  EXPECT_EQ(data::UnloadSoundBank(Name("level")), 1u);

  // The newest voice (second) first; on each voice the nodes newest first; both objects deleted
  // only after every hook of theirs got pause, then stop.
  EXPECT_THAT(order_,
              ElementsAre("2 " + Hex(loop_hook), "1 " + Hex(loop_hook), "2 " + Hex(shot_hook),
                          "1 " + Hex(shot_hook), "delete 10", "delete 11"));
  EXPECT_EQ(updates_, 10);
  EXPECT_EQ(deleted_, (std::set<uint32_t>{shot, loop}));
  for (const VoicePtr voice : {first, second})
    for (const uint32_t target : TargetsOf(voice))
      EXPECT_EQ(deleted_.count(target), 0u) << "voice " << Hex(voice.address());
  EXPECT_THAT(TargetsOf(first), ElementsAre(other));
  EXPECT_TRUE(TargetsOf(second).empty());
  EXPECT_EQ(ObjectOf(0x10), 0u);
  EXPECT_EQ(ObjectOf(0x11), 0u);
  // The bank's registry entry, its name, its id set and the objects' filing are given back.
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(data::UnloadSoundBank(Name("level")), 0u) << "gone once";
}

}  // namespace
}  // namespace tavo::sound::api::test
