// The text blocks' globals (the phase the pulsing colour reads, the range record that range
// tracking widens and its flag, the line buffer) and the constants of the game image the blocks,
// boxes and backdrops read, all in the text blocks' placed block; the text material, which is the
// renderer's font material; and the engine's view records the wrappers and the overlay slot boxes
// draw against.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "placed_globals.h"
#include "render/geometry/geometry_records.h"

namespace tavo::frontend::ui {

// The rectangle range tracking widens instead of drawing, in view pixels.
struct TextRangeRecord {
  vdk::be_f32 x_min;  // +0
  vdk::be_f32 y_min;  // +4
  vdk::be_f32 x_max;  // +8
  vdk::be_f32 y_max;  // +12
};
VDK_RECORD_SIZE(TextRangeRecord, 16);

// The line being drawn: at most 319 characters and the terminator.
inline constexpr uint32_t kLineBufferBytes = 320;

// The layout of the placed block: the globals first, the constants of the game image after.
struct TextBlockGlobals {
  vdk::Pad<4> unused_0;        // +0 (the text material is the font material's word)
  vdk::be_f32 text_phase;      // +4 grows by the phase step at every block
  TextRangeRecord range;       // +8
  vdk::be_u32 range_tracking;  // +24 non-zero: record the extent, draw nothing
  vdk::Pad<4> pad_28;
  vdk::be_u8 line_buffer[kLineBufferBytes];  // +32
  // Constants of the game image (the loaded image holds them; tests plant them).
  vdk::be_f32 phase_step;             // +352 added to the phase at every block
  vdk::be_f32 colour_unit;            // +356 a colour byte into the material's 0..1 scale
  vdk::be_f32 position_unit;          // +360 a fraction of the view times the view's size
  vdk::be_f32 block_centring_factor;  // +364 the share of a line's width a centred line moves
  vdk::be_f32 box_centring_factor;    // +368 the same for a centred text box
  vdk::be_f32 box_unit;               // +372 view pixels into box units (per view pixel)
  vdk::be_f32 slot_box_factor;        // +376 an overlay slot's position into box units
  vdk::be_f32 shadow_offset;          // +380 how far a drop shadow lies right and down
  vdk::be_f32 alpha_text_z;           // +384 the z of a text drawn with an alpha
  vdk::be_f32 backdrop_extent_x;      // +388 the virtual view's width for a backdrop's start
  vdk::be_f32 backdrop_extent_y;      // +392 its height
  vdk::be_f32 backdrop_alpha_factor;  // +396 a backdrop's alpha per unit of the text's alpha
};
VDK_RECORD_OFFSET(TextBlockGlobals, range, 8);
VDK_RECORD_OFFSET(TextBlockGlobals, range_tracking, 24);
VDK_RECORD_OFFSET(TextBlockGlobals, line_buffer, 32);
VDK_RECORD_OFFSET(TextBlockGlobals, phase_step, 352);
VDK_RECORD_OFFSET(TextBlockGlobals, backdrop_alpha_factor, 396);
static_assert(sizeof(TextBlockGlobals) <= placed::kTextBlockGlobals.size);

inline constexpr uint32_t kTextBlockBase = placed::kTextBlockGlobals.first;
inline constexpr vdk::GuestPtr<TextBlockGlobals> kTextBlocks{kTextBlockBase};

template <typename T>
inline constexpr vdk::GuestPtr<T> TextBlockField(size_t offset) {
  return vdk::GuestPtr<T>{kTextBlockBase + static_cast<uint32_t>(offset)};
}

// The renderer material text is drawn with (0 until made): the font material the renderer's
// start-up makes from the font image, the one material every text of the game draws with.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextMaterial = render::geometry::kFontMaterial;
inline constexpr auto kTextPhase =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, text_phase));
inline constexpr auto kTextRange =
    TextBlockField<TextRangeRecord>(offsetof(TextBlockGlobals, range));
inline constexpr auto kRangeTrackingFlag =
    TextBlockField<vdk::be_u32>(offsetof(TextBlockGlobals, range_tracking));
inline constexpr uint32_t kLineBuffer = kTextBlockBase + offsetof(TextBlockGlobals, line_buffer);

inline constexpr auto kTextPhaseStep =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, phase_step));
inline constexpr auto kTextColourUnit =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, colour_unit));
inline constexpr auto kTextPositionUnit =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, position_unit));
inline constexpr auto kBlockCentringFactor =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, block_centring_factor));
inline constexpr auto kBoxCentringFactor =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, box_centring_factor));
inline constexpr auto kTextBoxUnit =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, box_unit));
inline constexpr auto kSlotBoxFactor =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, slot_box_factor));
inline constexpr auto kShadowOffset =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, shadow_offset));
inline constexpr auto kAlphaTextZ =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, alpha_text_z));
inline constexpr auto kBackdropExtentX =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, backdrop_extent_x));
inline constexpr auto kBackdropExtentY =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, backdrop_extent_y));
inline constexpr auto kBackdropAlphaFactor =
    TextBlockField<vdk::be_f32>(offsetof(TextBlockGlobals, backdrop_alpha_factor));

// The engine's view records by view number (the overlay views of the engine state block, five of
// 112 bytes); the first is the main view, which the effects core's pass of the default view
// (view number 255) draws on.
inline constexpr uint32_t kEngineViewRecords = engine::game::EngineStateFieldAddress(
    offsetof(engine::game::EngineStateBlock, secondary_views));
inline constexpr uint32_t kEngineViewRecordCount = engine::game::kViewSlotCount;
inline constexpr uint32_t kEngineViewRecordBytes = engine::game::kViewRecordCopyBytes;
inline constexpr uint32_t kFirstViewRecord = kEngineViewRecords;
inline constexpr uint32_t kDefaultViewRecord = kFirstViewRecord;
inline constexpr uint8_t kDefaultViewNumber = 255;

// The descriptor's state byte: bit value 8 asks for a backdrop.
inline constexpr uint8_t kBackdropState = 8;

}  // namespace tavo::frontend::ui
