// The overlay slots' setters: the setups, the colour, alpha, state and show flags, the properties
// scripts set by number, the character writes into a slot's text, the per-view alphas, the level
// reset and the default text colour.
#include <cstdint>

#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "image_constants.h"

namespace tavo::frontend::ui {
namespace {

// The slot record of a slot number, or null outside the table.
OverlaySlot* SlotAt(int32_t slot) {
  // The cast makes one comparison cover both ends: slot -1 becomes 0xFFFFFFFF and fails it, just
  // as 200 does.
  if (static_cast<uint32_t>(slot) >= kOverlaySlotCount) return nullptr;
  return &kOverlaySlots[static_cast<uint32_t>(slot)];
}

// Moves four bytes as an integer, so a float passes through with its bit pattern unchanged, NaN
// included. The addresses are not tested here; both callers first check that the 12 outside bytes
// are guest memory.
void MoveWord(uint32_t to, uint32_t from) {
  vdk::guest::At<vdk::be_u32>(to) = uint32_t{vdk::guest::At<vdk::be_u32>(from)};
}

// A setup's common fields. The three position floats are moved as words.
void FillSlot(OverlaySlot& s, uint32_t position, float scale, uint32_t text, uint8_t alpha) {
  // Just the address is stored, so the string must stay in place for as long as the slot refers to
  // it.
  s.block.text = text;
  // With a position address that is not guest memory the slot keeps its previous position, while
  // the other fields are still filled.
  if (vdk::guest::HoldsBytes(position, 12)) {
    MoveWord(vdk::guest::AddressOf(&s.block.x), position);
    MoveWord(vdk::guest::AddressOf(&s.block.y), position + 4);
    MoveWord(vdk::guest::AddressOf(&s.block.z), position + 8);
  }
  s.block.scale = scale;
  // The default colour is taken at setup time. A later SetDefaultTextColour leaves slots that are
  // already filled as they are.
  s.block.colour = *kDefaultTextColour;
  s.block.alpha = alpha;
  s.block.spare = 0;
  // Drops any fade, backdrop or jitter, and the bits that mark counter and mode as valid; the
  // counter and mode values themselves stay. A setup that wants state bits has to set them after
  // this call.
  s.block.state = 0;
}

// Selector 0 means the default view, and the others count views from 1: selector 1 gives view 0,
// selector 2 gives view 1. The result is cut to a byte, so selector 256 also ends up as 255.
uint8_t ViewOfSelector(int32_t selector) {
  return selector == 0 ? 255 : static_cast<uint8_t>(selector - 1);
}

// The heap block that holds an address (searched back from it granule by granule, at most this
// far), or none.
constexpr uint32_t kBlockSearchGranules = 0x10000;

// Start and size mean something only when found is true; a default-built value is the "none"
// answer.
struct HeapBlock {
  uint32_t start = 0;
  uint32_t size = 0;
  bool found = false;
};

// Rounds the address down to a 16-byte granule and walks down to the nearest live block start. For
// a block at 0x1000 of size 0x40, address 0x1025 is tried at 0x1020, 0x1010 and 0x1000, and its
// distance 0x25 is inside the block.
HeapBlock BlockHolding(const vdk::heap::GuestHeap& heap, uint32_t address) {
  uint32_t start = address & ~uint32_t{15};
  for (uint32_t step = 0; step < kBlockSearchGranules; ++step) {
    if (heap.IsLive(start)) {
      const uint32_t size = heap.Size(start);
      if (address - start < size) return {start, size, true};
      // The nearest live block below ends before the address, so the search stops: with the same
      // block, 0x1045 lies 0x45 bytes in and is not held.
      return {};
    }
    // Ends the walk before the next step would go below the heap's base.
    if (start < heap.base() + 16) return {};
    start -= 16;
  }
  // The limit is 65536 granules of 16 bytes, 1 MiB. An address further than that into a block
  // counts as not found, and the character write is then refused.
  return {};
}

// Texts outside the heaps (image strings, fixed buffers) are written only inside the text itself,
// before its terminator; longer texts are not written past this.
constexpr uint32_t kLongestFixedText = 0x10000;

// Whether text + offset lies in the text's guest allocation: the heap block that holds the text,
// or, for a text outside the heaps, the committed text up to its terminator.
bool InTextAllocation(uint32_t text, int32_t offset) {
  // A negative offset is refused even when the block also holds bytes before the text.
  if (offset < 0) return false;
  const uint32_t distance = static_cast<uint32_t>(offset);
  const uint32_t target = text + distance;
  // The sum is smaller than the text address only when it wrapped past 32 bits.
  if (target < text) return false;
  for (const vdk::heap::GuestHeap* heap : {vdk::heap::ProcessHeap(), vdk::heap::PhysicalHeap()}) {
    if (heap == nullptr || !heap->Contains(text)) continue;
    const HeapBlock block = BlockHolding(*heap, text);
    // The first heap that contains the text decides alone. The distance is measured from the
    // block's start: for a text 8 bytes into a 32-byte block, offset 23 is the last one accepted.
    // The terminator plays no part here, so a write may go beyond it within the block.
    return block.found && target - block.start < block.size;
  }
  if (distance >= kLongestFixedText || !vdk::guest::HoldsBytes(text, uint64_t{distance} + 1)) {
    return false;
  }
  // A zero at or before the offset refuses the write, so the terminator cannot be overwritten: for
  // "ABC", offsets 0 to 2 pass and 3 does not.
  for (uint32_t i = 0; i <= distance; ++i) {
    if (vdk::guest::At<vdk::be_u8>(text + i) == 0) return false;
  }
  return true;
}

}  // namespace

// Leaves show_while_running as it was. The pass draws a slot in the running game only when that
// flag is set, so a caller that wants this also needs SetOverlaySlotShowWhileRunning.
void SetupOverlaySlot(int32_t slot, uint32_t position, float scale, uint32_t text, uint8_t alpha) {
  vdk::guest::Enter(kSetupOverlaySlot);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  FillSlot(*s, position, scale, text, alpha);
  s->view = 255;
  s->show_while_paused = 1;
}
VDK_GUEST_FUNCTION(kSetupOverlaySlot, SetupOverlaySlot);  // also: SetupOverlaySlot

// Unlike SetupOverlaySlot, this leaves show_while_paused as it was, so the slot keeps whatever
// pause behaviour it had before.
void SetupOverlaySlotForView(int32_t selector, int32_t slot, uint32_t position, float scale,
                             uint32_t text, uint8_t alpha) {
  vdk::guest::Enter(kSetupOverlaySlotForView);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  FillSlot(*s, position, scale, text, alpha);
  s->view = ViewOfSelector(selector);
}
// also: SetupViewOverlaySlot
VDK_GUEST_FUNCTION(kSetupOverlaySlotForView, SetupOverlaySlotForView);

void SetupOverlaySlotForViewWithFlags(int32_t selector, int32_t slot, uint32_t position,
                                      float scale, uint32_t text, uint8_t alpha, uint32_t) {
  vdk::guest::Enter(kSetupOverlaySlotForViewWithFlags);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  FillSlot(*s, position, scale, text, alpha);
  // Must follow FillSlot, which zeroes the state. The 64 in these bits is what turns on the aspect
  // correction in ComputeOverlayRect.
  s->block.state = kOverlayViewFlags;
  s->view = ViewOfSelector(selector);
}
// also: SetupViewOverlaySlotState96
VDK_GUEST_FUNCTION(kSetupOverlaySlotForViewWithFlags, SetupOverlaySlotForViewWithFlags);

void SetupReservedOverlaySlot(uint32_t text, int32_t x, int32_t y, int32_t z) {
  vdk::guest::Enter<"SetupReservedOverlaySlot">();
  // The fields are written one by one because FillSlot would also replace the scale and the
  // colour, which this slot keeps.
  OverlaySlot& s = kOverlaySlots[kOverlaySlotCount - 1];
  s.block.text = text;
  s.block.x = static_cast<float>(x);
  s.block.y = static_cast<float>(y);
  s.block.z = static_cast<float>(z);
  s.block.alpha = 255;
  s.block.spare = 0;
  // Replaces the whole state byte, so a fade in progress ends here and the alpha of 255 stands.
  s.block.state = kOverlayBackdrop;
  s.view = 255;
}

int32_t GetOverlaySlot(uint32_t view_out, uint32_t slot, uint32_t position_out, uint32_t text_out,
                       uint32_t colour_out, uint32_t alpha_out) {
  vdk::guest::Enter<"GetOverlaySlot">();
  if (slot >= kOverlaySlotCount) return -1;
  const OverlaySlot& s = kOverlaySlots[slot];
  // The stored view number is returned, not the setup's selector: the default view reads as 255,
  // and a slot set up with selector 1 reads as 0.
  if (vdk::guest::HoldsBytes(view_out, 4)) vdk::guest::At<vdk::be_u32>(view_out) = s.view;
  if (vdk::guest::HoldsBytes(position_out, 12)) {
    MoveWord(position_out, vdk::guest::AddressOf(&s.block.x));
    MoveWord(position_out + 4, vdk::guest::AddressOf(&s.block.y));
    MoveWord(position_out + 8, vdk::guest::AddressOf(&s.block.z));
  }
  if (vdk::guest::HoldsBytes(text_out, 4)) vdk::guest::At<vdk::be_u32>(text_out) = s.block.text;
  if (vdk::guest::HoldsBytes(colour_out, 4)) {
    vdk::guest::At<vdk::be_u32>(colour_out) = s.block.colour;
  }
  if (vdk::guest::HoldsBytes(alpha_out, 4)) {
    // The alpha keeps its byte range, 0.0 to 255.0; it is not scaled to a fraction.
    vdk::guest::At<vdk::be_f32>(alpha_out) = static_cast<float>(s.block.alpha);
  }
  return 0;
}

// There is no argument to turn the flag off again; ClearOverlaySlots is what puts it back to 0.
void SetOverlaySlotShowWhileRunning(int32_t slot) {
  vdk::guest::Enter(kSetOverlaySlotShowWhileRunning);
  if (OverlaySlot* s = SlotAt(slot)) s->show_while_running = 1;
}
// also: SetOverlaySlotByte34
VDK_GUEST_FUNCTION(kSetOverlaySlotShowWhileRunning, SetOverlaySlotShowWhileRunning);

void SetOverlaySlotSpareFlag(int32_t slot) {
  vdk::guest::Enter(kSetOverlaySlotSpareFlag);
  if (OverlaySlot* s = SlotAt(slot)) s->spare_flag = 1;
}
VDK_GUEST_FUNCTION(kSetOverlaySlotSpareFlag,
                   SetOverlaySlotSpareFlag);  // also: SetOverlaySlotByte35

// Alpha and state are kept. Components of 255, 128 and 0 give 0x00FF8000.
void SetOverlaySlotColour(int32_t slot, int32_t red, int32_t green, int32_t blue) {
  vdk::guest::Enter(kSetOverlaySlotColour);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  // 32-bit components, not masked: a red of 256 reaches bit 24.
  s->block.colour = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
                    static_cast<uint32_t>(blue);
}
VDK_GUEST_FUNCTION(kSetOverlaySlotColour, SetOverlaySlotColour);  // also: SetOverlaySlotColour

// Takes an alpha, not an on/off flag: 1 leaves the slot almost transparent, and 256 is cut to 0
// and hides it. The state is kept, so a running fade goes on from the new alpha.
void SetOverlaySlotEnabled(int32_t slot, int32_t alpha) {
  vdk::guest::Enter(kSetOverlaySlotEnabled);
  if (OverlaySlot* s = SlotAt(slot)) s->block.alpha = static_cast<uint8_t>(alpha);
}
VDK_GUEST_FUNCTION(kSetOverlaySlotEnabled, SetOverlaySlotEnabled);  // also: SetOverlaySlotEnabled

void ShowOverlaySlot(int32_t slot) {
  vdk::guest::Enter(kShowOverlaySlot);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  s->block.state = kOverlayFadingIn;
  // Starts at 1 because the pass skips slots of alpha 0 before it steps their fade; from 0 the
  // fade-in would never begin.
  s->block.alpha = 1;
}
VDK_GUEST_FUNCTION(kShowOverlaySlot, ShowOverlaySlot);  // also: ShowOverlaySlot

void FadeOutOverlaySlot(int32_t slot) {
  vdk::guest::Enter(kFadeOutOverlaySlot);
  // The assignment replaces the whole state, so a backdrop disappears as the fade starts. The
  // alpha is kept, and the fade runs down from it.
  if (OverlaySlot* s = SlotAt(slot)) s->block.state = kOverlayFadingOut;
}
VDK_GUEST_FUNCTION(kFadeOutOverlaySlot, FadeOutOverlaySlot);  // also: SetOverlaySlotStateTwo

void SetOverlaySlotFlagBit3(int32_t slot, uint8_t on) {
  vdk::guest::Enter(kSetOverlaySlotFlagBit3);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  // Only the backdrop bit changes; a fade in progress and the other bits survive.
  const uint8_t state = s->block.state;
  s->block.state = on != 0 ? static_cast<uint8_t>(state | kOverlayBackdrop)
                           : static_cast<uint8_t>(state & ~kOverlayBackdrop);
}
VDK_GUEST_FUNCTION(kSetOverlaySlotFlagBit3,
                   SetOverlaySlotFlagBit3);  // also: SetOverlaySlotFlagBit3

void SetOverlaySlotProperty(int32_t slot, int32_t property, float value) {
  vdk::guest::Enter(kSetOverlaySlotProperty);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  // Truncated once for the properties that take whole numbers; 4 and 6 use the float itself.
  const int32_t v = vdk::ppc::ConvertToInt32TowardZero(value);
  const uint8_t state = s->block.state;
  switch (property) {
    case 0:
      // Cut to the low byte: 255.9 gives 255, but 256 gives 0 and hides the slot.
      s->block.alpha = static_cast<uint8_t>(v);
      break;
    case 2:
      s->block.state = kOverlayFadingIn;
      // A slot that is already visible fades in from its present alpha, where ShowOverlaySlot
      // restarts at 1. Zero is raised so that the pass will take the slot.
      if (s->block.alpha == 0) s->block.alpha = 1;
      break;
    case 3:
      s->block.state = kOverlayFadingOut;
      break;
    case 4:
      s->block.z = value;
      break;
    case 5:
      // Anything between -1 and 1 truncates to 0 and clears only the valid bit; the old counter
      // value stays in the field.
      if (v == 0) {
        s->block.state = static_cast<uint8_t>(state & ~kOverlayCounterValid);
      } else {
        s->counter = v;
        s->block.state = static_cast<uint8_t>(state | kOverlayCounterValid);
      }
      break;
    // Compares the untruncated float for exact equality, so a value merely close to the default
    // scale removes the backdrop.
    case 6:
      // Unordered counts as unequal.
      s->block.state = value == *kDefaultScale ? static_cast<uint8_t>(state | kOverlayBackdrop)
                                               : static_cast<uint8_t>(state & ~kOverlayBackdrop);
      break;
    case 7:
      if (v == 0) {
        s->mode = 0;
        s->block.state = static_cast<uint8_t>(state & ~kOverlayModeValid);
      } else if (v >= 1 && v <= 3) {
        s->mode = static_cast<uint8_t>(v);
        s->block.state = static_cast<uint8_t>(state | kOverlayModeValid);
      }
      break;
    case 8:
      // Any whole number other than 0 and 1 leaves the jitter bit alone.
      if (v == 0) s->block.state = static_cast<uint8_t>(state & ~kOverlayJitter);
      if (v == 1) s->block.state = static_cast<uint8_t>(state | kOverlayJitter);
      break;
    default:  // 1 and numbers outside 0 to 8: nothing
      break;
  }
}
VDK_GUEST_FUNCTION(kSetOverlaySlotProperty,
                   SetOverlaySlotProperty);  // also: SetOverlaySlotProperty

void SetOverlaySlotTextChar(int32_t slot, int32_t offset, int32_t character) {
  vdk::guest::Enter(kSetOverlaySlotTextChar);
  OverlaySlot* s = SlotAt(slot);
  if (s == nullptr) return;
  const uint32_t text = s->block.text;
  // Writes go into the text itself, so every slot holding the same address shows the change. For a
  // text outside the heaps, writing a zero shortens it for good: later writes at or past that
  // offset are refused.
  if (text == 0 || !InTextAllocation(text, offset)) return;
  vdk::guest::At<vdk::be_u8>(text + static_cast<uint32_t>(offset)) =
      static_cast<uint8_t>(character);
}
VDK_GUEST_FUNCTION(kSetOverlaySlotTextChar,
                   SetOverlaySlotTextChar);  // also: SetOverlaySlotTextChar

// Takes a snapshot: each view alpha is the slot's alpha if it passes the same test as
// IsOverlaySlotHiddenInView, and 0 otherwise. Later alpha changes do not reach it until the next
// call.
void ComputeOverlayViewAlphas() {
  vdk::guest::Enter(kComputeOverlayViewAlphas);
  const uint8_t current = *engine::game::kCurrentViewSlot;
  for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
    OverlaySlot& s = kOverlaySlots[i];
    const uint8_t alpha = s.block.alpha;
    s.block.view_alpha = alpha != 0 && s.block.text != 0 && s.view == current ? alpha : 0;
  }
}
// also: RefreshTextEntryVisibility
VDK_GUEST_FUNCTION(kComputeOverlayViewAlphas, ComputeOverlayViewAlphas);

// Also takes away every slot's permission to show under the pause overlay. Texts and states are
// kept, so with a non-zero alpha a pending fade carries on.
void SetAllOverlaySlotsAlpha(uint32_t alpha) {
  vdk::guest::Enter(kSetAllOverlaySlotsAlpha);
  for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
    kOverlaySlots[i].block.alpha = static_cast<uint8_t>(alpha);
    kOverlaySlots[i].show_while_paused = 0;
  }
}
VDK_GUEST_FUNCTION(kSetAllOverlaySlotsAlpha, SetAllOverlaySlotsAlpha);  // also: ResetTextEntries

// Position, colour, view, mode and show_while_paused survive the reset. With no text and alpha 0
// nothing shows until a slot is set up again, and that setup picks up the white default restored
// at the end.
void ClearOverlaySlots() {
  vdk::guest::Enter(kClearOverlaySlots);
  const float scale = *kDefaultScale;
  for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
    OverlaySlot& s = kOverlaySlots[i];
    s.block.text = 0;
    s.block.scale = scale;
    s.block.alpha = 0;
    s.block.spare = 0;
    s.block.state = 0;
    s.counter = 0;
    s.show_while_running = 0;
    s.spare_flag = 0;
  }
  *kDefaultTextColour = 0xFFFFFFFFu;
}
VDK_GUEST_FUNCTION(kClearOverlaySlots, ClearOverlaySlots);  // also: ResetTextForLevel

void SetDefaultTextColour(float red, float green, float blue) {
  vdk::guest::Enter(kSetDefaultTextColour);
  const float range = *image::kColourByteScale;
  // Nothing is clamped or masked, so a component too large for its byte spills into the one above
  // it.
  const auto component = [range](float value) {
    return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(value * range));
  };
  *kDefaultTextColour = (component(red) << 16) | (component(green) << 8) | component(blue);
}
VDK_GUEST_FUNCTION(kSetDefaultTextColour, SetDefaultTextColour);  // also: SetFontColour

}  // namespace tavo::frontend::ui
