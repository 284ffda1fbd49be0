// Level restarts: the restart transforms of the distinguished objects, the valid flag, sounds
// and the engine mode.
//   Restart transforms 0x82C0683C and 0x82C06890 (84 bytes), valid flag 0x82C07D5B, distinguished
//   records 0x82C06820 (record +4 node), second distinguished node 0x82C0682C, sound instance word
//   0x828373E8. A node's object's animation component +0x18 is saved under tag 50.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Checks how restarts move 84-byte transforms between the two restart buffers, the saved copies of
// the distinguished objects and the checkpoint nodes. Each buffer is filled with one repeated
// byte, so its contents tell where they were copied from. ObjectNode registers saved copies in
// saved_, the double at 0x82219310 looks them up for the guest code, and calls_ keeps the order of
// the sound and mode calls.
constexpr uint32_t kA = 0x82C0683C;
constexpr uint32_t kB = 0x82C06890;
constexpr uint32_t kValid = 0x82C07D5B;
constexpr uint32_t kRecords = 0x82C06820;
constexpr uint32_t kSecond = 0x82C0682C;
constexpr uint32_t kSound = 0x828373E8;

class LevelRestartTest : public ObjectPoolTest {
 protected:
  void SetUp() override {
    ObjectPoolTest::SetUp();
    // 0x77 is 119, the instance number in the expected "stop 119".
    PlantU32(kSound, 0x77);
    // Fills with 0x11 in place of a real identity; 9 in the log would mean an address that is
    // neither restart buffer.
    RegisterDouble<void(uint32_t)>(0x8221BF90, [this](uint32_t t) {
      Log("identity " + std::to_string(t == kA ? 0 : t == kB ? 1 : 9));
      Fill(t, 0x11);
    });
    RegisterDouble<void()>(0x82144AE0, [this] { Log("stop all"); });
    RegisterDouble<void(uint32_t)>(0x82144920,
                                   [this](uint32_t i) { Log("stop " + std::to_string(i)); });
    RegisterDouble<void(uint8_t)>(0x82101C18,
                                  [this](uint8_t m) { Log("mode " + std::to_string(m)); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82219310, [this](uint32_t owner, uint32_t tag) {
      EXPECT_EQ(tag, 50u);
      for (const auto& [placement, saved] : saved_)
        if (placement == owner) return saved;
      // 0 means that the placement has no saved copy, and the caller has to skip the copying.
      return 0u;
    });
    Fill(kA, 0xAA);
    Fill(kB, 0xBB);
    // 7 is neither 0 nor 1, so each expected flag value proves that the flag was written.
    PlantU8(kValid, 7);
  }
  void Log(const std::string& line) { calls_.push_back(line); }
  void Fill(uint32_t address, uint8_t value) {
    PlantBytes(address, std::vector<uint8_t>(84, value));
  }
  // A game object node whose placement has a saved copy filled with value (no copy for 0).
  uint32_t ObjectNode(uint8_t saved_value) {
    const uint32_t node = Allocate(128), object = Allocate(44), animation = Allocate(0x1B4);
    PlantU32(node + 4, object);
    PlantU32(object + 0, animation);
    const uint32_t global = Allocate(84);
    PlantU32(node + 36, global);
    // The global transform is one higher than the saved one, so the two cannot be confused:
    // ObjectNode(0x40) has 0x41 here.
    Fill(global, static_cast<uint8_t>(saved_value + 1));
    if (saved_value != 0) {
      const uint32_t saved = Allocate(84);
      Fill(saved, saved_value);
      // The key is the address animation + 0x18, the same one that the guest code must ask for.
      saved_.push_back({animation + 0x18, saved});
    }
    return node;
  }
  uint32_t Saved(uint32_t node) const {
    const uint32_t placement = ReadU32(ReadU32(node + 4)) + 0x18;
    for (const auto& [p, s] : saved_)
      if (p == placement) return s;
    return 0;
  }
  // The two are reached differently: the first through a record whose +4 holds the node, the
  // second through a word that is the node itself.
  void Distinguish(uint32_t first, uint32_t second) {
    if (first != 0) {
      const uint32_t record = Allocate(20);
      PlantU32(record + 4, first);
      PlantU32(kRecords, record);
    }
    PlantU32(kSecond, second);
  }
  std::vector<uint8_t> Bytes(uint8_t value) const { return std::vector<uint8_t>(84, value); }

  std::vector<std::string> calls_;
  std::vector<std::pair<uint32_t, uint32_t>> saved_;
};

TEST_F(LevelRestartTest, RestartLevelMakesBothTransformsTheIdentityAndClearsTheFlag) {
  kRestartLevel();
  // A full restart stops all sounds, where a checkpoint restart stops only the one instance; both
  // finish with mode 8.
  EXPECT_EQ(calls_, (std::vector<std::string>{"identity 0", "identity 1", "stop all", "mode 8"}));
  EXPECT_EQ(ReadU8(kValid), 0);
}

TEST_F(LevelRestartTest, WithoutCheckpointNodesTheSavedTransformsAreKept) {
  const uint32_t first = ObjectNode(0x31), second = ObjectNode(0x32);
  Distinguish(first, second);
  kRestartFromCheckpoint(0, 0);
  EXPECT_EQ(ReadBytes(kA, 84), Bytes(0x31));
  EXPECT_EQ(ReadBytes(kB, 84), Bytes(0x32));
  EXPECT_EQ(ReadBytes(Saved(first), 84), Bytes(0x31));
  EXPECT_EQ(ReadBytes(Saved(second), 84), Bytes(0x32));
  EXPECT_EQ(ReadU8(kValid), 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stop 119", "mode 8"}));
}

TEST_F(LevelRestartTest, CheckpointNodesGiveTheirGlobalTransformsToTheSavedOnes) {
  const uint32_t first = ObjectNode(0x31), second = ObjectNode(0x32);
  const uint32_t x = ObjectNode(0x40), y = ObjectNode(0x50);  // globals filled 0x41, 0x51
  Distinguish(first, second);
  // Order matters: the old saved transforms go to the restart buffers before the checkpoints'
  // globals replace them. The other way round, kA would hold 0x41 and 0x31 would be lost.
  kRestartFromCheckpoint(x, y);
  EXPECT_EQ(ReadBytes(kA, 84), Bytes(0x31));
  EXPECT_EQ(ReadBytes(kB, 84), Bytes(0x32));
  EXPECT_EQ(ReadBytes(Saved(first), 84), Bytes(0x41));
  EXPECT_EQ(ReadBytes(Saved(second), 84), Bytes(0x51));
  EXPECT_EQ(ReadU8(kValid), 1);
}

TEST_F(LevelRestartTest, MissingObjectsOrSavedTransformsCopyNothing) {
  // With no distinguished objects the flag is cleared and both buffers stay as they were, yet the
  // sound is still stopped and the mode still set.
  kRestartFromCheckpoint(0, 0);  // no distinguished objects
  EXPECT_EQ(ReadU8(kValid), 0);
  EXPECT_EQ(ReadBytes(kA, 84), Bytes(0xAA));
  EXPECT_EQ(ReadBytes(kB, 84), Bytes(0xBB));
  EXPECT_EQ(calls_, (std::vector<std::string>{"stop 119", "mode 8"}));

  const uint32_t unsaved = ObjectNode(0), second = ObjectNode(0x32);
  const uint32_t y = ObjectNode(0x50);
  Distinguish(unsaved, second);
  kRestartFromCheckpoint(y, y);
  EXPECT_EQ(ReadBytes(kA, 84), Bytes(0xAA));  // no saved entry: left as it was
  EXPECT_EQ(ReadBytes(kB, 84), Bytes(0x32));
  // The flag is 1 although the first object had no saved copy: one missing copy neither clears it
  // nor stops the second object's copying.
  EXPECT_EQ(ReadU8(kValid), 1);
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
