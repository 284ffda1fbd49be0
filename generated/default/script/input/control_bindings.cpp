// Bindings: a control's binding is the first node of its program when that node's first 16 bits
// are a key or button test tag. Its operands are the u16 values at the starts of the next two
// nodes. The binding packs into a key word (the tag's operator number minus one in the top byte,
// the operands below) that scripts save and restore, is captured from the key or button newly
// pressed this frame, and has display words in the key table.
#include <algorithm>
#include <array>

#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

namespace {

constexpr std::array<uint16_t, 19> kBindingTags = {
    0xF004, 0xF005, 0xF006, 0xF007, 0xF00C, 0xF00D, 0xF00E, 0xF00F, 0xF014, 0xF015,
    0xF016, 0xF017, 0xF018, 0xF019, 0xF01A, 0xF01B, 0xF01E, 0xF01F, 0xF020};
constexpr uint32_t kTwoPartBinding = 3;
constexpr uint16_t kListValueTag = 0xF00A;
// The key table is the game's data: its walks stop here even without an end marker.
constexpr uint32_t kMaxKeyTableEntries = 1024;

struct KeyTableEntry {
  vdk::be_u16 code;
  vdk::Pad<2> unused_2;
  vdk::be_u32 words[2];  // the display words of columns 0 and 1
};
VDK_RECORD_SIZE(KeyTableEntry, 12);

struct NodeList {
  vdk::be_s32 count;
  vdk::be_u32 nodes;
};
VDK_RECORD_SIZE(NodeList, 8);

bool IsBindingTag(uint16_t tag) {
  return std::find(kBindingTags.begin(), kBindingTags.end(), tag) != kBindingTags.end();
}

// The control's binding node: its program's first node when that starts with a binding tag.
struct Binding {
  uint32_t node = 0;  // 0: the control has no binding
  uint16_t tag = 0;
  vdk::be_u16& first() const { return Leaf(node + kNodeSize).value; }
  vdk::be_u16& second() const { return Leaf(node + 2 * kNodeSize).value; }
};

vdk::be_u16& TagOf(uint32_t node) {
  return vdk::guest::At<vdk::be_u16>(node);
}

Binding BindingOf(uint32_t record) {
  if (record == 0) return {};
  const uint32_t node = Record(record).program;
  if (node == 0) return {};
  const uint16_t tag = TagOf(node);
  if (!IsBindingTag(tag)) return {};
  return {node, tag};
}

// The key table entry of the code, 0 when there is none (or no table).
uint32_t FindKeyTableEntry(uint16_t code) {
  const uint32_t table = kInputBlock->key_table;
  if (table == 0) return 0;
  for (uint32_t i = 0; i < kMaxKeyTableEntries; ++i) {
    const uint32_t entry = table + i * static_cast<uint32_t>(sizeof(KeyTableEntry));
    const uint16_t entry_code = vdk::guest::At<KeyTableEntry>(entry).code;
    if (entry_code == kTableEnd) return 0;
    if (entry_code == code) return entry;
  }
  return 0;
}

// The first key of the scan table that is newly pressed, or -1.
int32_t FirstNewlyPressedKey() {
  for (uint32_t i = 0; i < kMaxScanEntries; ++i) {
    const uint16_t key = kKeyScanTable[i].code;
    if (key == kTableEnd) return -1;
    if (IsKeyNewlyPressed(key)) return key;
  }
  return -1;
}

// What a capture does when another control (0: none) may already have the code: mode 0 takes
// it, mode 1 takes it and gives the other control the capturing control's old operand, mode 2
// takes it only when no other control has it; any other mode refuses.
enum class Capture { kRefuse, kTake, kSwap };
Capture CaptureRule(uint8_t mode, uint32_t record, uint32_t other) {
  const bool taken = other != 0 && other != record;
  switch (mode) {
    case 0:
      return Capture::kTake;
    case 1:
      return taken ? Capture::kSwap : Capture::kTake;
    case 2:
      return taken ? Capture::kRefuse : Capture::kTake;
    default:
      return Capture::kRefuse;
  }
}

uint32_t CaptureKey(uint32_t record, const Binding& binding, uint8_t mode) {
  const int32_t key = FirstNewlyPressedKey();
  if (key < 0) return 0;
  const uint16_t code = static_cast<uint16_t>(key);
  if (LookupKeyTable(code, 0) == 0) return 0;
  const uint32_t other = FindControlByBinding(kKeyBinding, 0, code);
  const Capture rule = CaptureRule(mode, record, other);
  if (rule == Capture::kRefuse) return 0;
  if (rule == Capture::kSwap) BindingOf(other).first() = binding.first();
  binding.first() = code;
  return 1;
}

uint32_t CapturePadButton(uint32_t record, const Binding& binding, uint8_t mode) {
  const int32_t slot = binding.first();
  if (!IsPadSlot(slot)) return 1;  // as a slot without a device
  const uint32_t device = PadSlotSource(slot).device;
  if (device == 0) return 1;
  for (uint32_t i = 0; i < kTestedButtonMasks; ++i) {
    if (!IsButtonNewlyPressed(device, kButtonMaskTable[i])) continue;
    const uint16_t code = kButtonCodeList[i].code;
    const uint32_t other =
        FindControlByBinding(kPadButtonBinding, static_cast<uint16_t>(slot), code);
    const Capture rule = CaptureRule(mode, record, other);
    if (rule == Capture::kRefuse) return 0;
    if (rule == Capture::kSwap) BindingOf(other).second() = binding.second();
    binding.second() = code;
    return 1;
  }
  return 0;
}

}  // namespace

uint32_t FindControlByBinding(uint16_t tag, uint16_t first, uint16_t second) {
  vdk::guest::Enter<"FindControlByBinding">();
  uint32_t found = 0;
  for (uint32_t i = 0; i < kInputBlock->control_count; ++i) {
    const uint32_t control =
        kInputBlock->controls + i * static_cast<uint32_t>(sizeof(ControlRecord));
    if (Record(control).name == 0) continue;
    const Binding binding = BindingOf(control);
    if (binding.node == 0 || binding.tag != tag) continue;
    if (tag == kKeyBinding && binding.first() != second) continue;
    if (tag == kPadButtonBinding && (binding.first() != first || binding.second() != second)) {
      continue;
    }
    found = control;
  }
  return found;
}

uint16_t GetControlBindingCode(uint32_t record) {
  vdk::guest::Enter<"GetControlBindingCode">();
  const Binding binding = BindingOf(record);
  if (binding.tag == kKeyBinding) return binding.first();
  if (binding.tag == kPadButtonBinding) return binding.second();
  return 0;
}

void SetControlBindingCode(uint32_t record, uint16_t code) {
  vdk::guest::Enter<"SetControlBindingCode">();
  const Binding binding = BindingOf(record);
  if (binding.tag == kKeyBinding) binding.first() = code;
  if (binding.tag == kPadButtonBinding) binding.second() = code;
}

uint32_t GetControlBindingKey(uint32_t record) {
  vdk::guest::Enter(kGetControlBindingKey);
  const Binding binding = BindingOf(record);
  if (binding.node == 0) return kNoBindingKey;
  uint32_t key = static_cast<uint32_t>((binding.tag - 1) & 0xFF) << 24;
  uint16_t low = binding.first();
  if (Record(record).binding_kind == kTwoPartBinding) {
    key |= static_cast<uint32_t>(low) << 16;
    low = binding.second();
  }
  return key | static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(low)));
}
VDK_GUEST_FUNCTION(kGetControlBindingKey, GetControlBindingKey);

void SetControlBindingKey(uint32_t record, uint32_t key) {
  vdk::guest::Enter(kSetControlBindingKey);
  if (key == 0 || key == kNoBindingKey) return;
  const Binding binding = BindingOf(record);
  if (binding.node == 0) return;
  TagOf(binding.node) = static_cast<uint16_t>(0xF001 + (key >> 24));
  if (Record(record).binding_kind == kTwoPartBinding) {
    binding.first() = static_cast<uint16_t>((key >> 16) & 0xFF);
    binding.second() = static_cast<uint16_t>(key);
  } else {
    binding.first() = static_cast<uint16_t>(key);
  }
}
VDK_GUEST_FUNCTION(kSetControlBindingKey, SetControlBindingKey);

uint32_t CaptureControlBinding(uint32_t record, uint8_t mode) {
  vdk::guest::Enter(kCaptureControlBinding);
  const Binding binding = BindingOf(record);
  if (binding.tag == kKeyBinding) return CaptureKey(record, binding, mode);
  if (binding.tag == kPadButtonBinding) return CapturePadButton(record, binding, mode);
  return 0;
}
VDK_GUEST_FUNCTION(kCaptureControlBinding, CaptureControlBinding);

uint32_t GetControlDisplayWord(uint32_t record) {
  vdk::guest::Enter(kGetControlDisplayWord);
  const Binding binding = BindingOf(record);
  if (binding.tag == kKeyBinding) {
    return LookupKeyTable(binding.first(), kInputBlock->current_source_kind == 1 ? 0 : 1);
  }
  if (binding.tag == kPadButtonBinding) {
    return LookupKeyTable(static_cast<uint16_t>(binding.second() | kPadCodeKeyFlag), 0);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kGetControlDisplayWord, GetControlDisplayWord);

uint32_t LookupKeyTable(uint16_t code, uint8_t column) {
  vdk::guest::Enter<"LookupKeyTable">();
  if (column > 1) return 0;
  const uint32_t entry = FindKeyTableEntry(code);
  return entry == 0 ? 0 : uint32_t{vdk::guest::At<KeyTableEntry>(entry).words[column]};
}

uint32_t CountKeyTableEntries() {
  vdk::guest::Enter<"CountKeyTableEntries">();
  const uint32_t table = kInputBlock->key_table;
  if (table == 0) return 0;
  uint32_t count = 0;
  while (count < kMaxKeyTableEntries &&
         vdk::guest::At<KeyTableEntry>(table + count * static_cast<uint32_t>(sizeof(KeyTableEntry)))
                 .code != kTableEnd) {
    count += 1;
  }
  return count;
}

uint32_t IsAnyKeyNewlyPressed() {
  vdk::guest::Enter<"IsAnyKeyNewlyPressed">();
  for (uint32_t i = 0; i < kMaxScanEntries; ++i) {
    const uint16_t key = kKeyScanTable[i].code;
    if (key == kTableEnd) return 0;
    if (IsKeyNewlyPressed(key) && FindKeyTableEntry(key) != 0) return 1;
  }
  return 0;
}

uint32_t IsAnyPadButtonNewlyPressed() {
  vdk::guest::Enter<"IsAnyPadButtonNewlyPressed">();
  if (kInputBlock->state != kInputPadsOpen) return 0;
  for (int32_t slot = 0; slot < static_cast<int32_t>(kPadSlotCount); ++slot) {
    const uint32_t device = PadSlotSource(slot).device;
    if (device == 0) continue;
    for (uint32_t i = 0; i < kTestedButtonMasks; ++i) {
      if (IsButtonNewlyPressed(device, kButtonMaskTable[i])) return 1;
    }
  }
  return 0;
}

uint32_t SetNodeListValue(uint32_t list, uint32_t value) {
  vdk::guest::Enter(kSetNodeListValue);
  const NodeList& nodes = vdk::guest::At<NodeList>(list);
  const int32_t count = nodes.count;
  // A value tag in the last node has no node after it to take the value.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const uint32_t node = nodes.nodes + static_cast<uint32_t>(i) * kNodeSize;
    if (TagOf(node) != kListValueTag) continue;
    vdk::guest::At<vdk::be_u32>(node + kNodeSize) = value;
    return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSetNodeListValue, SetNodeListValue);

void CopyNodeListValues(uint32_t list) {
  vdk::guest::Enter(kCopyNodeListValues);
  const NodeList& nodes = vdk::guest::At<NodeList>(list);
  const int32_t count = nodes.count;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t node = nodes.nodes + static_cast<uint32_t>(i) * kNodeSize;
    vdk::guest::At<vdk::be_u32>(node) = vdk::guest::At<vdk::be_u32>(node + 4);
  }
}
VDK_GUEST_FUNCTION(kCopyNodeListValues, CopyNodeListValues);

}  // namespace tavo::script::input
