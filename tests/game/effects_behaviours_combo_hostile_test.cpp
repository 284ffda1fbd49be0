// The combo window's handle words and object under hostile data: a word naming no object, a freed
// one, a smaller object of another class, the window's own object cut short; commands, frames and
// draws then write nothing outside the window's object and its globals.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects_behaviours_combo_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

class EffectsBehavioursComboHostileTest : public EffectsBehavioursComboFixture {
 protected:
  static uint32_t Alloc(uint32_t size) { return effects::classes::kAllocEffectObject(size); }
  // The bytes of the heap object named handle now.
  std::vector<uint8_t> Bytes(uint32_t handle, uint32_t size) {
    std::vector<uint8_t> bytes;
    const uint32_t object = AddressOf(handle);
    for (uint32_t k = 0; k < size; ++k)
      bytes.push_back(ReadU8(object + k));
    return bytes;
  }
};

enum class Word { kNoSuchHandle, kFreed, kSmallObject, kWindowCutShort };

struct HostileWordCase {
  const char* name;
  Word word;
};

TEST_F(EffectsBehavioursComboHostileTest, AHandleWordNamingNoWindowGetsANewWindowBuilt) {
  const HostileWordCase cases[] = {
      {"no such handle", Word::kNoSuchHandle},
      {"freed", Word::kFreed},
      {"a 16-byte object of another class", Word::kSmallObject},
      {"a window object of 0x40 bytes", Word::kWindowCutShort},
  };
  for (const HostileWordCase& c : cases) {
    SCOPED_TRACE(c.name);
    effects::classes::kResetEffectHeap();
    PlantU32(kHandles, 0);
    PlantU32(kHandles + 4, 0);
    for (uint32_t k = 0; k < 2048; ++k)
      PlantU32(kBehaviourTable + 4 * k, 0);
    PlantU32(kBehaviourCount, 0);
    // A neighbour on each side of the object the word names, filled with a pattern.
    const uint32_t before = Alloc(0x40);
    uint32_t named = 0;
    uint32_t size = 0;
    switch (c.word) {
      case Word::kNoSuchHandle:
        named = 0x00ABCDEF;
        break;
      case Word::kFreed:
        named = Alloc(0x5C);
        effects::classes::kFreeEffectObject(named);
        break;
      case Word::kSmallObject:
        size = 16;
        named = Alloc(size);
        break;
      case Word::kWindowCutShort:
        size = 0x40;
        named = Alloc(size);
        PlantU32(AddressOf(named), kVtable);
        PlantU32(AddressOf(named) + 0x20, 1);
        break;
    }
    const uint32_t after = Alloc(0x40);
    for (uint32_t handle : {before, after})
      for (uint32_t k = 0; k < 0x40; k += 4)
        PlantU32(AddressOf(handle) + k, 0xA5A5A5A5);
    const std::vector<uint8_t> before_bytes = Bytes(before, 0x40);
    const std::vector<uint8_t> after_bytes = Bytes(after, 0x40);
    const std::vector<uint8_t> named_bytes =
        size != 0 ? Bytes(named, size) : std::vector<uint8_t>{};
    PlantU32(kHandles + 4, named);

    Command(29, kZero, -1.0f, 77.0f);
    if (AddressOf(named) != 0) bh::kUpdateComboScore(AddressOf(named));
    sprites_.clear();
    bh::kDrawComboOverlay(kTarget);

    EXPECT_EQ(Bytes(before, 0x40), before_bytes);
    EXPECT_EQ(Bytes(after, 0x40), after_bytes);
    if (size != 0) {
      EXPECT_EQ(Bytes(named, size), named_bytes);
    }
    // The factory takes the word for empty and builds a new window, which takes the command.
    const uint32_t window = ReadU32(kHandles + 4);
    EXPECT_NE(window, named);
    EXPECT_GE(effects::classes::EffectObjectDataSize(window), 0x5Cu);
    EXPECT_EQ(Score(1), 77);
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  }
}

// The command routine called directly on a 0x40-byte block (smaller than the window's 0x5C bytes)
// writes nothing: not the block, not its neighbours, not the window's globals.
TEST_F(EffectsBehavioursComboHostileTest, ACommandOnASmallBlockWritesNothing) {
  const uint32_t before = Alloc(0x40);
  const uint32_t block = Alloc(0x40);
  const uint32_t after = Alloc(0x40);
  for (uint32_t handle : {before, block, after})
    for (uint32_t k = 0; k < 0x40; k += 4)
      PlantU32(AddressOf(handle) + k, 0xA5A5A5A5);
  PlantFloat(kPosition, 100.0f);
  PlantFloat(kPosition + 4, 50.0f);
  PlantFloat(kPosition + 8, 300.0f);
  PlantFloat(kCommand, kZero);
  PlantFloat(kCommand + 4, 2.0f);
  const auto snapshot = [this](uint32_t from, uint32_t to) {
    std::vector<uint8_t> bytes;
    for (uint32_t a = from; a < to; ++a)
      bytes.push_back(ReadU8(a));
    return bytes;
  };
  const std::vector<uint8_t> low_globals = snapshot(0x82837E80, 0x82837F00);
  const std::vector<uint8_t> high_globals = snapshot(0x8288B400, 0x8288D700);
  const std::vector<uint8_t> bytes[] = {Bytes(before, 0x40), Bytes(block, 0x40),
                                        Bytes(after, 0x40)};
  bh::kApplyComboCommand(AddressOf(block), kPosition, kCommand, kMaterial, 77.0f);
  EXPECT_EQ(Bytes(before, 0x40), bytes[0]);
  EXPECT_EQ(Bytes(block, 0x40), bytes[1]);
  EXPECT_EQ(Bytes(after, 0x40), bytes[2]);
  EXPECT_EQ(snapshot(0x82837E80, 0x82837F00), low_globals);
  EXPECT_EQ(snapshot(0x8288B400, 0x8288D700), high_globals);
  EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
}

// The backdrop's margin is a magnitude: a cosine of -0.0 gives a margin of +0.0, so a window at
// x = -0.0 keeps its backdrop's left edge at -0.0.
TEST_F(EffectsBehavioursComboHostileTest, TheBackdropMarginHasNoSign) {
  for (uint32_t k = 0; k < 512; ++k)
    PlantU32(kSineTable + 4 * k, 0x80000000);
  PlantFloat(kThreshold, -1.0f);
  PlantFloat(kThreshold + 4, -1.0f);
  Command(29, kNoAction, 0.0f, 1.0f, -0.0f, 50.0f);
  Update(1);
  ASSERT_EQ(ReadU32(Window(1) + 0x48), 3u);
  EXPECT_EQ(ReadU32(0x8288B4C0), 0x80000000u);  // -0.0 - (+0.0)
}

// A pointer whose record runs past the end of the address space: no guest memory.
constexpr uint32_t kUnmapped = 0xFFFFFFF8u;

// Hostile spawn arguments: a position or command pointer of 0 or naming no guest memory, widths,
// durations and actions that are NaN or infinite; the window lives on, its score stays five digits
// and the heap is sound.
TEST_F(EffectsBehavioursComboHostileTest, HostileArgumentsLeaveASoundWindow) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    uint32_t position;
    uint32_t command;
    float width, action, duration, scalar;
  } cases[] = {
      {"position 0", 0, kCommand, 0.0f, kNoAction, 0.0f, 5.0f},
      {"command 0", kPosition, 0, 0.0f, kNoAction, 0.0f, 5.0f},
      {"both 0", 0, 0, 0.0f, kNoAction, 0.0f, -5.0f},
      {"position unmapped", kUnmapped, kCommand, 0.0f, kNoAction, 0.0f, 5.0f},
      {"command unmapped", kPosition, kUnmapped, 0.0f, kNoAction, 0.0f, 5.0f},
      {"both unmapped", kUnmapped, kUnmapped, 0.0f, kNoAction, 0.0f, -5.0f},
      {"NaN width", kPosition, kCommand, kNaN, kNoAction, 0.0f, 5.0f},
      {"infinite width", kPosition, kCommand, kInf, kNoAction, 0.0f, 5.0f},
      {"NaN duration, show", kPosition, kCommand, 0.0f, kZero, kNaN, 5.0f},
      {"infinite duration, hide", kPosition, kCommand, 0.0f, kTwo, kInf, -kInf},
      {"NaN action", kPosition, kCommand, 0.0f, kNaN, 0.0f, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFloat(kPosition, 100.0f);
    PlantFloat(kPosition + 4, 50.0f);
    PlantFloat(kPosition + 8, c.width);
    PlantFloat(kCommand, c.action);
    PlantFloat(kCommand + 4, c.duration);
    for (uint32_t id : {28u, 29u}) {
      Spawn(id, c.position, c.command, kMaterial, c.scalar);
      ASSERT_NE(Window(id - 28), 0u);
      Update(id - 28);
    }
    sprites_.clear();
    bh::kDrawComboOverlay(kTarget);
    EXPECT_LE(sprites_.size(), 23u);
    for (uint32_t k = 0; k < 10; ++k)
      EXPECT_LT(ReadU32(kDigits + 4 * k), 10u);
    EXPECT_EQ(effects::classes::CheckEffectHeap(), "");
  }
}

// A window built whole takes a command and its update drains the meter.
TEST_F(EffectsBehavioursComboHostileTest, AWholeWindowStillTakesCommands) {
  const uint32_t handle = Command(29, kNoAction, 0.0f, 12.0f);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Score(1), 12);
  Update(1);
  EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4), 0.25f);
}

// A Release keeps its selector's handle word when it names another live object (a successor built
// after this window gave the word up) and clears it when it names this window.
TEST_F(EffectsBehavioursComboHostileTest, ReleaseClearsTheHandleWordOnlyWhenItNamesThisWindow) {
  const uint32_t own = Command(29, kNoAction, 0.0f, 12.0f);
  ASSERT_NE(own, 0u);
  const uint32_t successor = Alloc(0x5C);
  ASSERT_NE(successor, 0u);
  PlantU32(kHandles + 4, successor);
  bh::kReleaseComboScore(AddressOf(own));
  EXPECT_EQ(ReadU32(kHandles + 4), successor);
  PlantU32(kHandles + 4, own);
  bh::kReleaseComboScore(AddressOf(own));
  EXPECT_EQ(ReadU32(kHandles + 4), 0u);
  effects::classes::kFreeEffectObject(successor);
}

}  // namespace
}  // namespace tavo::test
