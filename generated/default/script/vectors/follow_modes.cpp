// The follow controller's mode 2 entry: the focus and timing words reset, the flag bits and state
// properties of the owner's blocks, the second preset and the axis C switch read from its bound
// byte; and the procedure that runs it for the owner's controller.
//
// Without a state record named in the motion globals the blocks are left alone; an axis C switch
// slot no variable was bound to reads 0.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/transform/transform_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/vectors/follow_internal.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::vectors {

namespace {

using follow::Controller;
using follow::FlagWord;

inline constexpr uint32_t kAllBlocks = 0;
inline constexpr uint32_t kStoreOp = 1;
inline constexpr uint8_t kFollowModeTwo = 2;
// The flag masks cleared in flag word A, in their order.
inline constexpr uint16_t kClearedMasksA[] = {0x04, 0x01, 0x10, 0x08, 0x02, 0x20};

void CopyWord(vdk::GuestPtr<vdk::be_f32> to, vdk::GuestPtr<vdk::be_f32> from) {
  *to.As<vdk::be_u32>() = uint32_t{*from.As<vdk::be_u32>()};
}

// The flags and properties of the owner's three blocks.
void WriteModeTwoState(uint32_t record) {
  const auto flag = [&](FlagWord word, uint32_t set, uint16_t mask) {
    follow::UpdateStateFlags(record, word, kAllBlocks, set, mask);
  };
  const auto property = [&](uint32_t id, float value) {
    follow::StoreFloatProperty(record, id, kAllBlocks, value);
  };
  flag(FlagWord::kB, 0, 0x80);
  for (const uint16_t mask : kClearedMasksA)
    flag(FlagWord::kA, 0, mask);
  property(0x249, *image::kHalf);
  property(0x24A, *image::kHalf);
  property(0x246, *image::kImageFloat5DCC);
  property(0x247, *image::kZero);
  property(0x245, *image::kImageFloat10AA0);
  property(0x24B, *image::kImageFloat10AA0);
  flag(FlagWord::kA, 1, 0x40);
  flag(FlagWord::kB, 1, 0x08);
  property(0x241, *image::kZero);
  vdk::guest::StackLocal<engine::transform::Vector3> local;
  const vdk::GuestPtr<engine::transform::Vector3> lift(local.address());
  CopyWord(lift.Field(&engine::transform::Vector3::x), image::kHalf);
  CopyWord(lift.Field(&engine::transform::Vector3::y), image::kHalf);
  const bool two = (engine::game::kGetPlayerViewCount() & 0xFF) == 2;
  CopyWord(lift.Field(&engine::transform::Vector3::z),
           two ? image::kImageFloatF408 : image::kImageFloat9398);
  view_control::kSetStateVectorProperty(record, 0x23C, kAllBlocks, kStoreOp, lift.address());
}

}  // namespace

void EnterFollowModeTwo(uint32_t controller_address) {
  vdk::guest::Enter(kEnterFollowModeTwo);
  const Controller controller(controller_address);
  const uint32_t record = follow::CurrentStateRecord();
  view_control::kResetFollowControllerState(controller_address);
  if (record != 0) WriteModeTwoState(record);
  ApplySecondMotionParams(controller_address);
  controller->published_pitch = controller->base_pitch;
  controller->pitch = controller->base_pitch;
  if (record != 0) follow::StoreFloatProperty(record, 0x243, kAllBlocks, controller->base_pitch);
  const uint32_t switch_byte = controller->variable_slots[view_control::kSlotInputCSwitch];
  controller->input_c_off =
      switch_byte == 0
          ? 0
          : static_cast<uint32_t>(int32_t{int8_t{vdk::guest::At<vdk::be_s8>(switch_byte)}});
}
VDK_GUEST_FUNCTION(kEnterFollowModeTwo, EnterFollowModeTwo);

uint32_t ProcEnterFollowModeTwo(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcEnterFollowModeTwo);
  const Controller controller(LocateFollowController(owner));
  if (controller.address() == 0) {
    interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
    return first;
  }
  EnterFollowModeTwo(controller.address());
  controller->style = kFollowModeTwo;
  return first;
}
VDK_GUEST_FUNCTION(kProcEnterFollowModeTwo, ProcEnterFollowModeTwo);

}  // namespace tavo::script::vectors
