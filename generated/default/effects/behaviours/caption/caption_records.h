// The typewriter caption (id 34, also the caption text): its object and the globals it reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"
#include "frontend/ui/text_records.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kTypewriterCaptionVtable = 0x8200FC60;
inline constexpr auto kCaptionTextVtable = kTypewriterCaptionVtable;

// Field sizes of the two text parts.
inline constexpr uint32_t kCaptionLabelSize = 28;
inline constexpr uint32_t kCaptionPartSize = 12;
// Characters of the formatted caption part that come before the caption text.
inline constexpr uint32_t kCaptionFormatPrefix = 6;

// 112 bytes; the block comes zero-filled from the factory.
struct TypewriterCaptionBehaviour {
  EffectBehaviour base;                // +0x00
  vdk::be_f32 lead_time;               // +0x20 effect 262's float; first timing value
  vdk::be_f32 show_time;               // +0x24 shown and typing from this elapsed time on
  vdk::be_f32 elapsed;                 // +0x28
  vdk::be_f32 typing;                  // +0x2C the typing accumulator
  vdk::be_f32 label_x;                 // +0x30 screen position of the label part
  vdk::be_f32 label_y;                 // +0x34
  vdk::be_f32 caption_x;               // +0x38 screen position of the caption part
  vdk::be_f32 caption_y;               // +0x3C
  vdk::be_u8 label[kCaptionLabelSize];   // +0x40 zero-terminated
  vdk::be_u8 caption[kCaptionPartSize];  // +0x5C zero-terminated: prefix and revealed text
  vdk::be_u32 length;                  // +0x68 caption text length, taken at construction
  vdk::be_u32 revealed;                // +0x6C revealed characters, 0..length
};
VDK_RECORD_SIZE(TypewriterCaptionBehaviour, 0x70);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, lead_time, 0x20);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, show_time, 0x24);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, elapsed, 0x28);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, typing, 0x2C);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, label_x, 0x30);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, caption_x, 0x38);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, label, 0x40);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, caption, 0x5C);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, length, 0x68);
VDK_RECORD_OFFSET(TypewriterCaptionBehaviour, revealed, 0x6C);
using CaptionText = TypewriterCaptionBehaviour;

// The caption text (written outside the behaviours), its bound for the length count, the label's
// text id, and the drawing target the text measuring reads (0 while none).
inline constexpr uint32_t kCaptionTextBuffer = 0x82837ED0;
inline constexpr uint32_t kCaptionTextMaxLength = 0x10000;
inline constexpr vdk::GuestPtr<vdk::be_u32> kCaptionLabelTextId{0x82BF7870};
inline constexpr auto kTextMeasureTarget = frontend::ui::kCurrentTextView;
// The format string of both parts (image data).
inline constexpr uint32_t kCaptionFormat = 0x8200FC74;
// The effect spawned while the elapsed time is at its start value.
inline constexpr int32_t kCaptionLeadEffect = 262;
inline constexpr uint32_t kCaptionTextColour = 0xFFFFFFFF;

}  // namespace tavo::effects::behaviours
