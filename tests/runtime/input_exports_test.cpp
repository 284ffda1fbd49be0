// The console input exports over the scripted source: the state and capability records in guest
// memory, the results for a missing pad and bad arguments, motor speeds, keystrokes; and the
// keyboard's SDL key events as keystrokes.
#include <gtest/gtest.h>

#include <vdkruntime/input/input_exports.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/input/sdl_keys.h>

#include "support/guest_test.h"

namespace {

using vdk::input::GamepadState;
using vdk::input::Keystroke;

// Guest address that the records of these tests share, whatever their type; a test reads back what
// its last successful call wrote.
constexpr uint32_t kRecord = 0x82600000;

// Gives each test its own input system with SDL controllers switched off, so pads exist just where
// a test scripts them.
class InputExportsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    input_ = std::make_unique<vdk::input::InputSystem>(
        vdk::input::InputOptions{.sdl_controllers = false});
  }
  // The input system goes before the guest test environment, the reverse of the order in SetUp.
  void TearDown() override {
    input_.reset();
    GuestTest::TearDown();
  }

  // Returns the export's result code, 0 on success. The state itself is left at kRecord for the
  // caller to read.
  uint32_t GetState(uint32_t user) {
    return vdk::input::XamInputGetState(user, 1,
                                        vdk::GuestPtr<vdk::input::InputStateRecord>(kRecord));
  }

  std::unique_ptr<vdk::input::InputSystem> input_;
};

TEST_F(InputExportsTest, TheStateRecordIsBigEndianWithAPacketNumberThatFollowsChanges) {
  // The fields have different values so that a swapped pair or a wrong byte order shows. The
  // packet number takes bytes 0 to 3, the buttons 4 and 5, the triggers 6 and 7, and the axes
  // follow as 16-bit values: -2 is stored as FF FE, -32768 as 80 00.
  input_->ScriptState(2, GamepadState{.buttons = 0x9011,
                                      .left_trigger = 0x40,
                                      .right_trigger = 0xFF,
                                      .thumb_lx = -2,
                                      .thumb_ly = 0x1234,
                                      .thumb_rx = -32768,
                                      .thumb_ry = 32767});
  ASSERT_EQ(GetState(2), 0u);
  EXPECT_EQ(ReadBytes(kRecord, 16),
            (std::vector<uint8_t>{0, 0, 0, 1, 0x90, 0x11, 0x40, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0x80,
                                  0x00, 0x7F, 0xFF}));
  ASSERT_EQ(GetState(2), 0u);  // unchanged: the same packet
  EXPECT_EQ(ReadU32(kRecord), 1u);
  // The fields left out are zero, so this differs from the first state by its triggers and axes
  // alone. That is enough for a new packet number, and the left x axis at offset 8 must fall back
  // to 0.
  input_->ScriptState(2, GamepadState{.buttons = 0x9011});
  ASSERT_EQ(GetState(2), 0u);
  EXPECT_EQ(ReadU32(kRecord), 2u);
  EXPECT_EQ(ReadU16(kRecord + 4), 0x9011);
  EXPECT_EQ(ReadU16(kRecord + 8), 0);
}

TEST_F(InputExportsTest, AMissingPadOrBadArgumentsLeaveTheRecordAsItWas) {
  // A pattern over the buttons and triggers. A failed call that still wrote the record would
  // destroy it.
  PlantU32(kRecord + 4, 0xA5A5A5A5);
  struct Case {
    uint32_t user;
    uint32_t record;
    uint32_t result;
  };
  input_->ScriptDisconnect(1);
  // 0x48F means that no pad is there, 0xA0 that an argument is bad. User 0 was not scripted, user
  // 1 was disconnected, and 4 is the first number past the pads. The last case has both a missing
  // pad and a null record and gives 0xA0, so the arguments are checked before the connection.
  for (const Case& c : {Case{0, kRecord, 0x48F}, Case{1, kRecord, 0x48F}, Case{4, kRecord, 0xA0},
                        Case{0xFF, kRecord, 0xA0}, Case{0, 0, 0xA0}}) {
    EXPECT_EQ(vdk::input::XamInputGetState(c.user, 1,
                                           vdk::GuestPtr<vdk::input::InputStateRecord>(c.record)),
              c.result)
        << c.user;
    EXPECT_EQ(ReadU32(kRecord + 4), 0xA5A5A5A5u);
  }
}

TEST_F(InputExportsTest, WithoutAnInputSystemNoPadIsConnected) {
  input_.reset();
  EXPECT_EQ(GetState(0), 0x48Fu);
  EXPECT_EQ(vdk::input::XamInputGetCapabilities(
                0, 1, vdk::GuestPtr<vdk::input::InputCapabilitiesRecord>(kRecord)),
            0x48Fu);
}

// Input systems nest: the newest one answers the exports, and when it is destroyed the one before
// it takes over again with its scripted state intact.
TEST_F(InputExportsTest, TheLatestInputSystemServesTheExports) {
  input_->ScriptState(0, GamepadState{.buttons = 0x1000});
  {
    vdk::input::InputSystem later(vdk::input::InputOptions{.sdl_controllers = false});
    later.ScriptState(0, GamepadState{.buttons = 0x2000});
    ASSERT_EQ(GetState(0), 0u);
    EXPECT_EQ(ReadU16(kRecord + 4), 0x2000);
  }
  ASSERT_EQ(GetState(0), 0u);
  EXPECT_EQ(ReadU16(kRecord + 4), 0x1000);
}

TEST_F(InputExportsTest, CapabilitiesOfAConnectedPad) {
  // An all-zero state still counts as a connected pad. The non-zero bytes expected below therefore
  // describe what the pad can do and not what is pressed.
  input_->ScriptState(3, GamepadState{});
  ASSERT_EQ(vdk::input::XamInputGetCapabilities(
                3, 1, vdk::GuestPtr<vdk::input::InputCapabilitiesRecord>(kRecord)),
            0u);
  EXPECT_EQ(ReadBytes(kRecord, 20),
            (std::vector<uint8_t>{1,    1,    0,    0,    0xF3, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF,
                                  0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(InputExportsTest, SetStateTakesTheTwoMotorSpeeds) {
  input_->ScriptState(1, GamepadState{});
  // The speeds are planted big-endian and have unlike bytes, so a missing byte swap or exchanged
  // motors would show in the comparison.
  PlantU16(kRecord, 0xFF00);
  PlantU16(kRecord + 2, 0x0102);
  const auto vibration = vdk::GuestPtr<vdk::input::VibrationRecord>(kRecord);
  EXPECT_EQ(vdk::input::XamInputSetState(1, vibration), 0u);
  EXPECT_EQ(input_->vibration(1), (vdk::input::Vibration{0xFF00, 0x0102}));
  EXPECT_EQ(vdk::input::XamInputSetState(0, vibration), 0x48Fu);  // nothing connected there
  EXPECT_EQ(vdk::input::XamInputSetState(4, vibration), 0xA0u);
}

TEST_F(InputExportsTest, KeystrokesComeInOrderAndTheQueueIsBounded) {
  const auto record = vdk::GuestPtr<vdk::input::KeystrokeRecord>(kRecord);
  // 0xFF asks for a keystroke of whichever user, and 0x10D2 is the answer when the queue is empty.
  EXPECT_EQ(vdk::input::XamInputGetKeystroke(0xFF, 0, record), 0x10D2u);
  input_->PushKeystroke({0x41, 'a', vdk::input::kKeyDown});
  input_->PushKeystroke({0x41, 0, vdk::input::kKeyUp});
  ASSERT_EQ(vdk::input::XamInputGetKeystroke(0xFF, 0, record), 0u);
  // Key, character and flags are big-endian 16-bit values, so 0x41, 'a' and key-down become 0 41,
  // 0 61 and 0 1. The last two bytes are zero.
  EXPECT_EQ(ReadBytes(kRecord, 8), (std::vector<uint8_t>{0, 0x41, 0, 'a', 0, 1, 0, 0}));
  ASSERT_EQ(vdk::input::XamInputGetKeystroke(0, 0, record), 0u);
  EXPECT_EQ(ReadU16(kRecord + 4), 2);
  EXPECT_EQ(vdk::input::XamInputGetKeystroke(0, 0, record), 0x10D2u);
  EXPECT_EQ(vdk::input::XamInputGetKeystroke(4, 0, record), 0xA0u);

  // Past the bound the oldest keystrokes go.
  for (uint16_t key = 0; key < vdk::input::kMaxQueuedKeystrokes + 3; ++key) {
    input_->PushKeystroke({key, 0, vdk::input::kKeyDown});
  }
  ASSERT_EQ(vdk::input::XamInputGetKeystroke(0, 0, record), 0u);
  EXPECT_EQ(ReadU16(kRecord), 3);
}

// Here the user number is passed through a guest cell that is both input and output: it names the
// user asked for and receives the user the keystroke belongs to.
TEST_F(InputExportsTest, TheCellFormTakesAnyUserAndAnswersTheKeystrokesUser) {
  constexpr uint32_t kUserCell = 0x82600100;
  const auto record = vdk::GuestPtr<vdk::input::KeystrokeRecord>(kRecord);
  const auto cell = vdk::GuestPtr<vdk::be_u32>(kUserCell);
  PlantU32(kUserCell, 0xFF);
  EXPECT_EQ(vdk::input::XamInputGetKeystrokeEx(cell, 0, record), 0x10D2u);
  EXPECT_EQ(ReadU32(kUserCell), 0xFFu);  // nothing read: the cell is left
  input_->PushKeystroke({0x08, 0x08, vdk::input::kKeyDown});
  ASSERT_EQ(vdk::input::XamInputGetKeystrokeEx(cell, 0, record), 0u);
  EXPECT_EQ(ReadBytes(kRecord, 8), (std::vector<uint8_t>{0, 0x08, 0, 0x08, 0, 1, 0, 0}));
  EXPECT_EQ(ReadU32(kUserCell), 0u);  // the keyboard types for the first pad
  // 4 is just past the pads and 0xFE just below the value for any user. 0x100 has a low byte of 0,
  // so it would pass as user 0 if the cell were cut to a byte.
  for (const uint32_t bad : {4u, 0xFEu, 0x100u}) {
    PlantU32(kUserCell, bad);
    EXPECT_EQ(vdk::input::XamInputGetKeystrokeEx(cell, 0, record), 0xA0u) << bad;
  }
  // Makes the cell valid again, so that the failures below come from the pointers alone. The queue
  // is empty by now, yet the answer is 0xA0 and not 0x10D2: arguments are checked first.
  PlantU32(kUserCell, 0xFF);
  EXPECT_EQ(vdk::input::XamInputGetKeystrokeEx(vdk::GuestPtr<vdk::be_u32>(), 0, record), 0xA0u);
  EXPECT_EQ(vdk::input::XamInputGetKeystrokeEx(cell, 0, {}), 0xA0u);
  constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there
  EXPECT_EQ(vdk::input::XamInputGetKeystrokeEx(vdk::GuestPtr<vdk::be_u32>(kNowhere), 0, record),
            0xA0u);
}

TEST_F(InputExportsTest, WhileInactiveThePadsAreNeutralAndKeystrokesAreDropped) {
  input_->ScriptState(0, GamepadState{.buttons = 0x1000});
  // Queued before the callback is set, so the keystroke is already waiting when the system turns
  // inactive.
  input_->PushKeystroke({0x41, 'a', vdk::input::kKeyDown});
  bool active = false;
  input_->SetActiveCallback([&] { return active; });
  ASSERT_EQ(GetState(0), 0u);
  EXPECT_EQ(ReadU16(kRecord + 4), 0);
  Keystroke keystroke;
  EXPECT_FALSE(input_->NextKeystroke(&keystroke));
  active = true;
  // Still nothing after the return to active: the waiting keystroke was thrown away, not held
  // back. The pad state, in contrast, comes back below.
  EXPECT_FALSE(input_->NextKeystroke(&keystroke));
  ASSERT_EQ(GetState(0), 0u);
  EXPECT_EQ(ReadU16(kRecord + 4), 0x1000);
  // The callback refers to the local variable active, while the input system lives on until
  // TearDown, so it is cleared before that variable goes out of scope.
  input_->SetActiveCallback({});
}

TEST(SdlKeystrokes, KeysBecomeTheConsolesVirtualKeysAndCharacters) {
  struct Case {
    SDL_Keycode key;
    uint16_t modifiers;
    bool down;
    // Virtual key, character and flags, where 1 is down and 2 is up. Letters use their upper-case
    // code whatever the modifiers, while the character follows shift and caps lock. Releases carry
    // no character, and an empty keystroke means that the key is not reported.
    Keystroke expected;
  };
  const Case cases[] = {
      {SDLK_a, KMOD_NONE, true, {0x41, 'a', 1}},
      {SDLK_a, KMOD_LSHIFT, true, {0x41, 'A', 1}},
      {SDLK_a, KMOD_CAPS, true, {0x41, 'A', 1}},
      {SDLK_z, KMOD_NONE, false, {0x5A, 0, 2}},
      {SDLK_7, KMOD_NONE, true, {0x37, '7', 1}},
      {SDLK_RETURN, KMOD_NONE, true, {0x0D, 13, 1}},
      {SDLK_ESCAPE, KMOD_NONE, true, {0x1B, 27, 1}},
      {SDLK_BACKSPACE, KMOD_NONE, true, {0x08, 8, 1}},
      {SDLK_SPACE, KMOD_NONE, true, {0x20, ' ', 1}},
      {SDLK_UP, KMOD_NONE, true, {0x26, 0, 1}},
      {SDLK_F1, KMOD_NONE, false, {0x70, 0, 2}},
      {SDLK_F12, KMOD_NONE, true, {0x7B, 0, 1}},
      {SDLK_MINUS, KMOD_NONE, true, {0, '-', 1}},
      {SDLK_MINUS, KMOD_NONE, false, {}},  // a character key's release says nothing
      {SDLK_VOLUMEUP, KMOD_NONE, true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vdk::input::KeystrokeFromSdl(c.key, c.modifiers, c.down, false), c.expected) << c.key;
  }
  // The last argument adds 4 to the key-down flag 1, so the flags are 5.
  EXPECT_EQ(vdk::input::KeystrokeFromSdl(SDLK_b, KMOD_NONE, true, true),
            (Keystroke{0x42, 'b', 1 | 4}));
}

}  // namespace
