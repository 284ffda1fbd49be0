// The control program reader on any program: a control of the control table evaluated over a
// program of the input's bytes (in a guest heap block that ends where the evaluator's bounds
// stop it, the heap in checking mode), with a keyboard, four pad slots, hold counters and an input
// event list filled from the input's first bytes. The evaluation ends, writes nothing but the
// evaluator's words, the control's analog value and the error records, and reads through no index
// past its tables (the devices lie against uncommitted pages, so a stray read faults). The binding
// key is read and written back over the same program when it has room for a binding's operands.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_quiet.h"
#include "fuzz_target.h"
#include "script/input/controls_api.h"
#include "script/input/events_api.h"
#include "script/input/input_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace input = tavo::script::input;

// The input's first bytes seed the world; the rest is the program.
constexpr size_t kSeedBytes = 16;
constexpr uint32_t kControls = 8;
constexpr uint32_t kEvents = 8;
constexpr size_t kBindingBytes = 26;  // a binding node and the u16 starts of two operand nodes
// How far past its start an evaluation can read: each operator it runs is one node and at most
// five leaf operands.
constexpr uint32_t kProgramReach = input::kMaxProgramNodes * 6 * input::kNodeSize;

// Code addresses of the operators: the operator table maps byte b and b + 128 to operator b.
constexpr uint32_t kHandlers = 0x82800000;
using Operator = uint32_t (*)(uint32_t);
constexpr Operator kOperators[] = {
    input::OpFalse,  // operator 0: what zero bytes past the program read as
    input::OpAnd,
    input::OpOr,
    input::OpNot,
    input::OpControlJustPressed,
    input::OpControlDown,
    input::OpControlJustReleased,
    input::OpControlUp,
    input::OpAllOf,
    input::OpNothing,
    input::OpKeyJustPressed,
    input::OpKeyJustReleased,
    input::OpKeyHeldFor,
    input::OpKeyUpFor,
    input::OpPadJustPressed,
    input::OpPadJustReleased,
    input::OpPadHeldFor,
    input::OpPadUpFor,
    input::OpPadMaskJustPressed,
    input::OpPadMaskJustReleased,
    input::OpPadMaskHeldFor,
    input::OpPadMaskUpFor,
    input::OpAxisInRange,
    input::OpStickAngleInRange,
    input::OpStickMagnitudeInRange,
    input::OpStickGateMagnitudeInRange,
    input::OpSeqKeyEvent,
    input::OpSeqKeyEventJustReleased,
    input::OpSeqPadEvent,
    input::OpSeqPadEventJustReleased,
};
constexpr uint32_t kOperatorCount = sizeof(kOperators) / sizeof(kOperators[0]);

template <size_t... I>
void InstallOperators(uint8_t* base, std::index_sequence<I...>) {
  (vdk::runtime::WriteFunctionTable(base, kHandlers + 4 * I,
                                    vdk::guest::HostFunction<kOperators[I]>()),
   ...);
}

// The devices: each in a page of its own whose state ends against the next, uncommitted page.
constexpr uint32_t kDevicePages = 0x39000000;
constexpr uint32_t kPageSize = 0x10000;
constexpr uint32_t PageOf(uint32_t n) {
  return kDevicePages + 2 * kPageSize * n;  // every second page committed
}
constexpr uint32_t kKeyboardStateSize = 556;
constexpr uint32_t kPadStateSize = 44;

uint32_t xorshift_state = 1;
uint32_t NextRandom() {
  xorshift_state ^= xorshift_state << 13;
  xorshift_state ^= xorshift_state >> 17;
  xorshift_state ^= xorshift_state << 5;
  return xorshift_state;
}

class ControlWorld {
 public:
  ControlWorld() {
    for (uint32_t n = 0; n < 5; ++n)
      FuzzCheck(guest_.memory().Commit(PageOf(n), kPageSize), "a device page");
    base_ = guest_.base();
    InstallOperators(base_, std::make_index_sequence<kOperatorCount>());
    for (uint32_t b = 0; b < kOperatorCount; ++b) {
      Store32(input::kControlOpTable.EntryAddress(b), kHandlers + 4 * b);
      Store32(input::kControlOpTable.EntryAddress(b + 128), kHandlers + 4 * b);
    }
    PlantTables();
    controls_ = vdk::heap::ProcessHeap()->AllocateZeroed(kControls, sizeof(input::ControlRecord));
    events_ = vdk::heap::ProcessHeap()->AllocateZeroed(kEvents, sizeof(input::InputEvent));
    FuzzCheck(controls_ != 0 && events_ != 0, "the control table and the event list");
  }
  ControlWorld(const ControlWorld&) = delete;
  ControlWorld& operator=(const ControlWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    uint8_t seed[kSeedBytes] = {};
    if (size != 0) std::memcpy(seed, data, std::min(size, kSeedBytes));  // data may be null
    const size_t program_size = size > kSeedBytes ? size - kSeedBytes : 0;
    FillWorld(seed);

    // A program has no length of its own: the evaluator reads on until its operators end or its
    // bounds stop it. Past the input's bytes lie zeros (operator 0, which reads nothing), as far
    // as the bounds let an evaluation reach; a read beyond that meets the block's end.
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    uint32_t program = 0;
    if (program_size > 0) {
      program = heap.AllocateZeroed(1, static_cast<uint32_t>(program_size) + kProgramReach);
      FuzzCheck(program != 0, "the program's block");
      for (size_t i = 0; i < program_size; ++i)
        vdk::mem::Store8(base_, program + static_cast<uint32_t>(i), data[kSeedBytes + i]);
    }
    const uint32_t index = seed[0] % kControls;
    const uint32_t control = controls_ + index * sizeof(input::ControlRecord);
    Store32(control + 4, program);

    const std::vector<uint8_t> before = Snapshot(control);
    input::EvaluateControl(control);
    FuzzCheck(Snapshot(control) == before, "nothing written but the evaluator's own words");
    // A binding's setters write its two operand nodes: only a program that has them.
    if (program_size >= kBindingBytes) {
      input::SetControlBindingKey(control, input::GetControlBindingKey(control));
      FuzzCheck(Snapshot(control) == before, "a binding is written in its program alone");
    }
    FuzzCheck(vdk::mem::Load32(base_, control + 4) == program, "the program stays");

    if (program != 0) FuzzCheck(heap.Free(program), "the program's block is intact");
    FuzzCheck(heap.TakeReports().empty(), "no heap block written past its end");
    if (tavo::fuzz::WalkDue(runs_++, 256))
      tavo::fuzz::FuzzCheck(heap.Check().empty(), TAVO_FUZZ_HEAP_WALK "the heap is sound");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  void Store32(uint32_t address, uint32_t value) { vdk::mem::Store32(base_, address, value); }
  void Store16(uint32_t address, uint16_t value) { vdk::mem::Store16(base_, address, value); }
  void StoreFloat(uint32_t address, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Store32(address, bits);
  }

  // The image tables and constants, as a game image could hold them.
  void PlantTables() {
    StoreFloat(0x82005390, 0.0f);
    for (uint32_t k = 0; k < input::kButtonMaskCount; ++k) {
      Store32(input::kButtonMaskTable.address() + 4 * k, (1u << (k % 32)) | (k >= 32 ? 1u : 0u));
      Store16(input::kButtonCodeList.address() + 8 * k + 4, static_cast<uint16_t>(12 + k));
    }
    const uint16_t keys[] = {0x08, 0x0D, 0x1B, 0x20, 0x25, 0x26, 0x27, 0x28, 0x41, 0x5A, 0xFF};
    uint32_t i = 0;
    for (const uint16_t key : keys)
      Store16(input::kKeyScanTable.address() + 8 * i++ + 4, key);
    Store16(input::kKeyScanTable.address() + 8 * i + 4, input::kTableEnd);
    StoreFloat(input::kAxisPercentScale.address(), 100.0f);
    StoreFloat(input::kAxisDeadZoneHigh.address(), 20.0f);
    StoreFloat(input::kAxisDeadZoneLow.address(), -20.0f);
    StoreFloat(input::kAxisDeadZoneGain.address(), 1.25f);
    StoreFloat(input::kStickDeadZoneHigh.address(), 0.25f);
    StoreFloat(input::kStickDeadZoneLow.address(), -0.25f);
    StoreFloat(input::kAngleScale.address(), 57.2957795f);
    StoreFloat(input::kGateBucketScale.address(), 60.0f);
    vdk::mem::Store64(base_, input::kMagnitudeScale.address(), 0x4059000000000000ull);   // 100
    vdk::mem::Store64(base_, input::kGateAngleOffset.address(), 0x3FE921FB54442D18ull);  // pi/4
    for (uint32_t b = 0; b < input::kMaxGateBuckets; ++b)
      StoreFloat(input::kGateRadiusTable - 4 * b, 1.0f + 0.005f * static_cast<float>(b));
  }

  // The keyboard, four pad slots, the counters, the event list and the other controls' states.
  void FillWorld(const uint8_t (&seed)[kSeedBytes]) {
    xorshift_state = 0x9E3779B9u;
    for (const uint8_t byte : seed)
      xorshift_state = (xorshift_state ^ byte) * 0x01000193u | 1u;
    input::InputBlock& block = *input::kInputBlock;
    block.state = input::kInputPadsOpen;
    block.current_source_kind = static_cast<uint8_t>(1 + (NextRandom() & 1));
    block.control_count = kControls;
    block.controls = controls_;
    block.event_count = static_cast<int16_t>(kEvents);
    block.events = events_;
    for (uint32_t k = 0; k < input::kKeyCount; ++k)
      block.key_hold_counters[k] = static_cast<uint8_t>(NextRandom());
    for (uint32_t s = 0; s < input::kSourceCount; ++s) {
      for (uint32_t c = 0; c < input::kPadControlCodes; ++c)
        block.sources[s].hold_counters[c] = static_cast<uint8_t>(NextRandom());
    }

    // The keyboard: its state's last field read (the selector) ends its page.
    const uint32_t keyboard = PageOf(0);
    const uint32_t keyboard_state = PageOf(0) + kPageSize - 516;
    block.sources[input::kKeyboardSource].kind = input::kSourceActive;
    block.sources[input::kKeyboardSource].device = keyboard;
    Store16(keyboard, input::kKeyboardDevice);
    Store32(keyboard + 8, keyboard_state);
    for (uint32_t k = 0; k < 2 * input::kKeyCount; ++k)
      vdk::mem::Store8(base_, keyboard_state + 1 + k, (NextRandom() & 3) == 0);
    Store16(keyboard_state + 514, static_cast<uint16_t>(NextRandom() & 1));

    for (uint32_t slot = 0; slot < 4; ++slot)
      PlantPad(slot);

    for (uint32_t e = 0; e < kEvents; ++e) {
      const uint32_t event = events_ + e * sizeof(input::InputEvent);
      const uint32_t r = NextRandom();
      vdk::mem::Store8(base_, event, static_cast<uint8_t>(r % 3));
      vdk::mem::Store8(base_, event + 1, static_cast<uint8_t>((r >> 2) % 20));
      vdk::mem::Store8(base_, event + 2, static_cast<uint8_t>(r >> 8));
      Store16(event + 4, static_cast<uint16_t>((r >> 16) % 80));
    }
    for (uint32_t i = 0; i < kControls; ++i) {
      const uint32_t control = controls_ + i * sizeof(input::ControlRecord);
      Store32(control, NextRandom() % 4);
      Store32(control + 16, NextRandom() % 7 - 3);
      Store32(control + 12, 0);
      vdk::mem::Store8(base_, control + 24, 1);
    }
  }

  // Pad slot s: an InputDevice, its description, a two-entry history ring and its state, which
  // ends its page.
  void PlantPad(uint32_t slot) {
    const uint32_t page = PageOf(slot + 1);
    const uint32_t device = page;
    const uint32_t desc = page + 0x40;
    const uint32_t ring = page + 0x100;
    const uint32_t state = page + kPageSize - kPadStateSize;
    input::InputSourceRecord& source = input::kInputBlock->sources[slot + 2];
    source.kind = static_cast<uint8_t>(NextRandom() % 3);
    source.device = device;
    Store16(device, input::kPadDevice);
    Store32(device + 4, desc);
    Store32(device + 8, state);
    Store16(device + 16, 2);  // ring size
    Store16(device + 18, 1);  // newest
    Store32(device + 24, ring);
    for (uint32_t axis = 0; axis < input::kAxisCount; ++axis)
      Store32(desc + 16 + 12 * axis, NextRandom() % 4 == 0 ? 0 : 32767);
    Store32(ring, NextRandom());
    Store16(ring + 4, static_cast<uint16_t>(NextRandom()));
    Store32(state + 4, NextRandom());
    Store16(state + 8, static_cast<uint16_t>(NextRandom() & 0x3F));
    for (uint32_t axis = 0; axis < 6; ++axis)
      Store32(state + 12 + 4 * axis, NextRandom() % 65535 - 32767);
  }

  // What the evaluation must leave: the input block, the devices, the event list and the control
  // table but for the evaluated control's analog value.
  std::vector<uint8_t> Snapshot(uint32_t control) const {
    std::vector<uint8_t> bytes;
    auto take = [&](uint32_t address, uint32_t count) {
      for (uint32_t i = 0; i < count; ++i)
        bytes.push_back(vdk::mem::Load8(base_, address + i));
    };
    take(input::kInputBlock.address(), sizeof(input::InputBlock));
    for (uint32_t n = 0; n < 5; ++n) {
      take(PageOf(n), 0x200);
      take(PageOf(n) + kPageSize - kKeyboardStateSize, kKeyboardStateSize);
    }
    take(events_, kEvents * sizeof(input::InputEvent));
    take(controls_, control + 20 - controls_);
    take(control + 24, controls_ + kControls * sizeof(input::ControlRecord) - control - 24);
    take(input::kControlOpTable.address, 4 * input::kControlOpTable.count);
    return bytes;
  }

  uint8_t* base_ = nullptr;
  uint32_t controls_ = 0;
  uint32_t events_ = 0;
  uint32_t runs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ControlWorld world;
  world.Run(data, size);
  return 0;
}
