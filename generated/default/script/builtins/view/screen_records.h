// Globals of the first built-in family that scripts write: the gauge record, the text
// formatter's parameters, the text panel block and the view order table.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::script::builtins {

// An integer pair and a float pair, each a current value with its maximum.
struct GaugeRecord {
  vdk::be_s32 value;
  vdk::be_s32 maximum;
  vdk::be_f32 float_value;
  vdk::be_f32 float_maximum;
};
VDK_RECORD_SIZE(GaugeRecord, 16);
inline constexpr vdk::GuestPtr<GaugeRecord> kGauge{0x82C7F310};

// Values the text formatter inserts into displayed texts (ten of each), and its draw flag.
inline constexpr uint32_t kTextParameterCount = 10;
inline constexpr vdk::GuestPtr<vdk::be_s32> kTextIntParameters{0x82C7FBA0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kTextFloatParameters{0x82C7FB60};
inline constexpr vdk::GuestPtr<vdk::be_u8> kTextDrawFlag{0x82839517};

// One text panel's fields (panels A and C keep the script's text address, B a copy).
struct TextPanelHead {
  vdk::be_s32 integer;
  vdk::be_f32 position[3];
  vdk::be_f32 number;
  vdk::Pad<4> unused;
};
VDK_RECORD_SIZE(TextPanelHead, 24);

inline constexpr uint32_t kPanelTextCapacity = 512;

struct TextPanelBlock {
  vdk::be_u32 word_0;
  vdk::be_u32 word_1;
  vdk::be_u32 cleared;
  vdk::be_f32 reset_float;
  vdk::Pad<4> unused_10;
  TextPanelHead panel_a;
  vdk::be_u32 panel_a_text;
  vdk::Pad<260> unused_30;
  TextPanelHead panel_b;
  vdk::be_u8 panel_b_text[kPanelTextCapacity];
  TextPanelHead panel_c;
  vdk::be_u32 panel_c_text;
};
VDK_RECORD_OFFSET(TextPanelBlock, panel_a, 20);
VDK_RECORD_OFFSET(TextPanelBlock, panel_a_text, 44);
VDK_RECORD_OFFSET(TextPanelBlock, panel_b, 308);
VDK_RECORD_OFFSET(TextPanelBlock, panel_b_text, 332);
VDK_RECORD_OFFSET(TextPanelBlock, panel_c, 844);
VDK_RECORD_OFFSET(TextPanelBlock, panel_c_text, 868);
inline constexpr vdk::GuestPtr<TextPanelBlock> kTextPanels{0x82C83140};

// The layout the single-view mode replaced (the mode byte is the effects' particle mode request:
// effects::behaviours::kSingleViewMode).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedViewCount{0x82B3C741};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedViewSplit{0x82B3C740};
// Four view numbers 0..3, read by the per-frame step while the enable byte is 1.
inline constexpr vdk::GuestPtr<vdk::be_u8> kViewOrderTable{0x82C07EF8};
inline constexpr vdk::GuestPtr<vdk::be_u8> kViewOrderEnabled{0x82875A71};

// The engine state block's flag word (+0x60).
inline constexpr auto kEngineFlagWord = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, engine_flags));

// The scene colour block's saved flag: 1 while the block's saved copy holds the values the
// scene colour built-ins put aside; every level load clears it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSceneColourSavedFlag{0x82C3C390};

}  // namespace tavo::script::builtins
