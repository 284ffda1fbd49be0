// The UI frame's placed block: the menu animation state (page slides, the page marker, the shake,
// the decorations), the UI sound table, then the constants of the game image the frame, the
// transitions, the title box and prompt icons, the leaderboard and choice pages, the UI sounds
// and the score code read (the loaded image holds them; InstallUiFrameConstants writes the values
// this port chose; tests plant their own).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "placed_globals.h"

namespace tavo::frontend::ui {

// One marker value and threshold per page slot.
inline constexpr uint32_t kMarkerSlotCount = 30;
// The UI sounds, 0 to 10.
inline constexpr uint32_t kUiSoundCount = 11;
// The front end's decoration material slots the leaderboard page draws with: the bar under the
// rows, the bar over them and the scroll marker (slots 30 to 32).
inline constexpr uint32_t kLeaderboardMaterialSlot = 30;
// The texts of the image the frame's parts keep inline: each holds a zero-terminated text.
inline constexpr uint32_t kUiFrameTextBytes = 32;
inline constexpr uint32_t kUiFrameFormatBytes = 16;

// Globals of the page transitions, the marker and the shake.
struct MenuAnimationState {
  vdk::be_f32 title_offset;        // +0 vertical offset of the title box
  vdk::be_f32 slide_target_x;      // +4 where a sliding-in page stops
  vdk::be_f32 slide_x;             // +8 the page content's horizontal anchor
  vdk::be_f32 slide_extra;         // +12 the ring page's vertical anchor
  vdk::be_f32 decoration_angle_a;  // +16
  vdk::be_f32 decoration_angle_b;  // +20
  vdk::be_f32 marker_centre;       // +24
  vdk::be_f32 marker_size_b;       // +28
  vdk::be_f32 marker_scale;        // +32
  vdk::be_s32 marker_frames;       // +36 growth frames done
  vdk::be_f32 shake_amplitude;     // +40
  vdk::be_s8 shake_sign;           // +44 negated every shake frame
  vdk::Pad<3> pad_45;
};
VDK_RECORD_SIZE(MenuAnimationState, 48);
VDK_RECORD_OFFSET(MenuAnimationState, marker_frames, 36);
VDK_RECORD_OFFSET(MenuAnimationState, shake_sign, 44);

struct UiSoundState {
  vdk::be_u32 table[kUiSoundCount];  // +0 the bound sound objects; 0: silent
  vdk::be_u32 bound;                 // +44 1 once the table is filled
  // +48 the categories the game's sound code keeps: sounds 5, 6 and 7, and every other sound.
  vdk::be_u32 categories[4];
};
VDK_RECORD_SIZE(UiSoundState, 64);

// The image's constants of the frame's parts.
struct UiFrameConstants {
  // -- The frame: the common backdrop's sprite and page 27's black rectangle origin
  UiSpriteRect backdrop;      // +0
  vdk::be_f32 blank_origin;   // +32 left and top of page 27's rectangle (pixels)
  // -- The transitions
  vdk::be_f32 title_hidden;        // +36
  vdk::be_f32 title_rest;          // +40
  vdk::be_f32 low_edge;            // +44
  vdk::be_f32 high_edge;           // +48
  vdk::be_f32 slide_step;          // +52 one step of every slide movement
  vdk::be_f32 extra_upper;         // +56
  vdk::be_f32 extra_lower;         // +60
  vdk::be_f32 target_first_page;   // +64 slide target of page id 0
  vdk::be_f32 target_choice_pages; // +68 of page ids 6 and 8
  vdk::be_f32 target_other;        // +72 of every other page id
  vdk::be_f32 decoration_speed_a;  // +76
  vdk::be_f32 decoration_speed_b;  // +80
  vdk::be_f32 marker_start;        // +84 marker centre and size B at the start of the growth
  vdk::be_f32 growth_length;       // +88 growth frames
  vdk::be_f32 growth_centre_step;  // +92
  vdk::be_f32 growth_size_step;    // +96
  vdk::be_f32 growth_scale_step;   // +100
  vdk::be_f32 shake_start;         // +104
  vdk::be_f32 shake_threshold;     // +108
  vdk::be_f32 marker_values[kMarkerSlotCount];      // +112 per page slot
  vdk::be_u32 marker_thresholds[kMarkerSlotCount];  // +232 per page slot
  vdk::be_f32 marker_uv[2][4];     // +352 reached and not reached: u0, u1, v0, v1
  UiSpriteRect decorations[3];     // +384
  UiSpriteRect panel;              // +480 the mode-6 panel's atlas sprite
  vdk::be_f32 panel_text_x[3];     // +512 the panel's two texts, then the page text
  vdk::be_f32 panel_text_y[3];     // +524
  // -- The title box
  vdk::be_f32 second_line_base;    // +536 the second line's box base (the first is the scale)
  vdk::be_f32 first_draw_base;     // +540 added to the title offset times the position scale
  vdk::be_f32 second_draw_base;    // +544
  vdk::be_f32 picture_height;      // +548
  UiSpriteRect prompt_icons[6];    // +552 prompt slots 1 to 6
  // -- The leaderboard page (text positions unless said)
  vdk::be_f32 board_waiting_position;  // +744 x and y of the waiting text
  vdk::be_f32 board_tab_x[2];          // +748
  vdk::be_f32 board_tab_y;             // +756
  vdk::be_f32 board_heading_x[3];      // +760
  vdk::be_f32 board_heading_y;         // +772
  vdk::be_f32 board_column_x[3];       // +776 rank, name, value
  vdk::be_f32 board_hint_x[4];         // +788
  vdk::be_f32 board_hint_y;            // +804
  vdk::be_f32 board_bar_bottom;        // +808 the bars' bottom is 8 times the row plus this
  vdk::be_f32 board_bar_left;          // +812 sprite units
  vdk::be_f32 board_bar_right;         // +816
  vdk::be_f32 board_bar_uv[4];         // +820
  vdk::be_f32 board_track_start;       // +836 the scroll marker's offset with fewer than 2 rows
  vdk::be_f32 board_track_length;      // +840
  UiSpriteRect board_marker;           // +844 the scroll marker at offset 0 (moved down)
  // -- The choice page (text positions)
  vdk::be_f32 choice_item_y;       // +876
  vdk::be_f32 choice_pair_y;       // +880
  // -- The UI sounds: ids and the volume parameters' names (pointers to the texts below)
  vdk::be_u32 sound_ids[kUiSoundCount];  // +884
  vdk::be_u32 volume_parameter_names[5]; // +928 row 0, row 2, then row 1's three
  vdk::Pad<12> pad_948;
  // -- Texts
  vdk::be_u8 score_alphabet[32];                             // +960
  vdk::be_u8 title_format[kUiFrameFormatBytes];              // +992 one string
  vdk::be_u8 title_line_format[kUiFrameFormatBytes];         // +1008 one string, "\j?" first
  vdk::be_u8 title_separator[4];                             // +1024 two characters
  vdk::be_u8 panel_texts[4][kUiFrameTextBytes];              // +1028 two, then pages 0 and 2
  vdk::be_u8 board_selected_format[kUiFrameFormatBytes];     // +1156 one string
  vdk::be_u8 board_plain_format[kUiFrameFormatBytes];        // +1172 one string
  vdk::be_u8 board_number_format[kUiFrameFormatBytes];       // +1188 one integer
  vdk::be_u8 board_name_format[kUiFrameFormatBytes];         // +1204 one string
  vdk::be_u8 board_waiting_formats[4][kUiFrameFormatBytes];  // +1220 one string each
  vdk::be_u8 volume_parameter_texts[5][kUiFrameTextBytes];   // +1284
};
VDK_RECORD_OFFSET(UiFrameConstants, title_hidden, 36);
VDK_RECORD_OFFSET(UiFrameConstants, marker_values, 112);
VDK_RECORD_OFFSET(UiFrameConstants, marker_thresholds, 232);
VDK_RECORD_OFFSET(UiFrameConstants, marker_uv, 352);
VDK_RECORD_OFFSET(UiFrameConstants, decorations, 384);
VDK_RECORD_OFFSET(UiFrameConstants, panel, 480);
VDK_RECORD_OFFSET(UiFrameConstants, second_line_base, 536);
VDK_RECORD_OFFSET(UiFrameConstants, prompt_icons, 552);
VDK_RECORD_OFFSET(UiFrameConstants, board_waiting_position, 744);
VDK_RECORD_OFFSET(UiFrameConstants, board_marker, 844);
VDK_RECORD_OFFSET(UiFrameConstants, choice_item_y, 876);
VDK_RECORD_OFFSET(UiFrameConstants, sound_ids, 884);
VDK_RECORD_OFFSET(UiFrameConstants, volume_parameter_names, 928);
VDK_RECORD_OFFSET(UiFrameConstants, score_alphabet, 960);
VDK_RECORD_OFFSET(UiFrameConstants, title_format, 992);
VDK_RECORD_OFFSET(UiFrameConstants, panel_texts, 1028);
VDK_RECORD_OFFSET(UiFrameConstants, board_selected_format, 1156);
VDK_RECORD_OFFSET(UiFrameConstants, board_waiting_formats, 1220);
VDK_RECORD_OFFSET(UiFrameConstants, volume_parameter_texts, 1284);
VDK_RECORD_SIZE(UiFrameConstants, 1444);

struct UiFrameBlock {
  MenuAnimationState animation;  // +0
  UiSoundState sounds;           // +48
  vdk::Pad<16> pad_112;
  UiFrameConstants constants;    // +128
};
VDK_RECORD_OFFSET(UiFrameBlock, sounds, 48);
VDK_RECORD_OFFSET(UiFrameBlock, constants, 128);
static_assert(sizeof(UiFrameBlock) <= placed::kUiFrameGlobals.size);

inline constexpr uint32_t kUiFrameBase = placed::kUiFrameGlobals.first;
inline constexpr vdk::GuestPtr<UiFrameBlock> kUiFrame{kUiFrameBase};

template <typename T>
inline constexpr vdk::GuestPtr<T> UiFrameField(size_t offset) {
  return vdk::GuestPtr<T>{kUiFrameBase + static_cast<uint32_t>(offset)};
}
// The guest address of a text of the constants.
inline constexpr uint32_t UiFrameText(size_t offset_in_constants) {
  return kUiFrameBase + static_cast<uint32_t>(offsetof(UiFrameBlock, constants) +
                                              offset_in_constants);
}

inline constexpr auto kMenuAnimation =
    UiFrameField<MenuAnimationState>(offsetof(UiFrameBlock, animation));
inline constexpr auto kUiSounds = UiFrameField<UiSoundState>(offsetof(UiFrameBlock, sounds));
inline constexpr auto kUiFrameConstants =
    UiFrameField<UiFrameConstants>(offsetof(UiFrameBlock, constants));

#define TAVO_UI_ANIMATION_FIELD(name, type, field) \
  inline constexpr auto name =                     \
      UiFrameField<type>(offsetof(UiFrameBlock, animation) + offsetof(MenuAnimationState, field))
TAVO_UI_ANIMATION_FIELD(kTitleOffset, vdk::be_f32, title_offset);
TAVO_UI_ANIMATION_FIELD(kSlideTargetX, vdk::be_f32, slide_target_x);
TAVO_UI_ANIMATION_FIELD(kSlideX, vdk::be_f32, slide_x);
TAVO_UI_ANIMATION_FIELD(kSlideExtra, vdk::be_f32, slide_extra);
TAVO_UI_ANIMATION_FIELD(kDecorationAngleA, vdk::be_f32, decoration_angle_a);
TAVO_UI_ANIMATION_FIELD(kDecorationAngleB, vdk::be_f32, decoration_angle_b);
TAVO_UI_ANIMATION_FIELD(kMarkerCentre, vdk::be_f32, marker_centre);
TAVO_UI_ANIMATION_FIELD(kMarkerSizeB, vdk::be_f32, marker_size_b);
TAVO_UI_ANIMATION_FIELD(kMarkerScale, vdk::be_f32, marker_scale);
TAVO_UI_ANIMATION_FIELD(kMarkerFrames, vdk::be_s32, marker_frames);
TAVO_UI_ANIMATION_FIELD(kShakeAmplitude, vdk::be_f32, shake_amplitude);
TAVO_UI_ANIMATION_FIELD(kShakeSign, vdk::be_s8, shake_sign);
#undef TAVO_UI_ANIMATION_FIELD

}  // namespace tavo::frontend::ui
