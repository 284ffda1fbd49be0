// The frame steps' globals: the frame timer and pacing words, the frame-end words, the
// post-processing frame words, the background render thread's mailbox and loading words, and the
// level screen filter's name lists. Not placed by the console image's known data (except the
// clear colour): placed by this port (placed_globals.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// ---- Frame timer and pacing

struct FramePacingWords {
  vdk::be_u16 frame_timer_id;       // the frame timer's stopwatch
  vdk::be_u16 frame_timer_created;  // nonzero once frame_timer_id names a created stopwatch
  vdk::be_f32 time_per_tick;        // milliseconds per tick of the frame timer
  vdk::be_u32 frame_counter;        // frames ended
  vdk::be_u32 slow_window_active;   // 1 while the slowed presentation window runs
  vdk::be_u32 slow_frames_left;     // frames left in the window
  vdk::be_u16 frame_skip_timer_id;  // 0: not created
  vdk::be_u8 frame_skip_mode;       // 0 adaptive, 1..7 fixed, 255 off
  vdk::be_u8 frame_skip_count;      // 1..7
  vdk::be_u8 frame_skip_percent;    // 0..100, the adaptive count's hysteresis
  vdk::Pad<7> unused_25;
};
VDK_RECORD_SIZE(FramePacingWords, 32);
VDK_RECORD_OFFSET(FramePacingWords, frame_skip_timer_id, 20);
static_assert(sizeof(FramePacingWords) <= placed::kFramePacingWords.size);
inline constexpr vdk::GuestPtr<FramePacingWords> kFramePacing{placed::kFramePacingWords.first};

// The two frame-skip keywords (16-byte texts): the first switches frame skipping off, the second
// takes the mode from its text. An empty keyword matches nothing.
inline constexpr uint32_t kFrameSkipKeywordBytes = 16;
inline constexpr uint32_t kFrameSkipOffKeyword = placed::kFrameSkipKeywords.first;
inline constexpr uint32_t kFrameSkipModeKeyword = placed::kFrameSkipKeywords.first + 16;
static_assert(2 * kFrameSkipKeywordBytes <= placed::kFrameSkipKeywords.size);

// The milliseconds of one second (the frame timer counts milliseconds per tick) and the longest
// wait the frame wait makes, in milliseconds.
inline constexpr float kMillisecondsPerSecond = 1000.0f;
inline constexpr float kLongestFrameWaitMs = 1000.0f;
// AdvanceFrameSkip's mode arguments.
inline constexpr uint8_t kFrameSkipUseMode = 254;
inline constexpr uint8_t kFrameSkipOff = 255;
inline constexpr uint8_t kFrameSkipLargest = 7;

// ---- Frame begin and end

// The clear colour of the frame: blue in bits 16..23, green 8..15, red 0..7.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameClearColour{0x829A471C};

struct FrameEndWords {
  vdk::be_u32 finished_frame_count;        // frames presented by FinishFrame
  vdk::be_u32 previous_screen_rect_count;  // the screen rectangles of the frame ended last
  vdk::Pad<8> unused_8;  // the back buffer surface is the device globals' (device_records.h)
};
VDK_RECORD_SIZE(FrameEndWords, 16);
static_assert(sizeof(FrameEndWords) <= placed::kFrameEndWords.size);
inline constexpr vdk::GuestPtr<FrameEndWords> kFrameEnd{placed::kFrameEndWords.first};

// ---- Post-processing frame

// The views' post flag words are kViewPostFlags (view_post_records.h).
struct PostFrameWords {
  vdk::be_u32 post_target_bound;  // 1 while post_target_surface is target 0
  vdk::be_u32 post_target_surface;
  vdk::be_u32 screen_copy_texture;  // ScreenCopyTexture: 0 until the first frame with post-processing
};
VDK_RECORD_SIZE(PostFrameWords, 12);
static_assert(sizeof(PostFrameWords) <= placed::kPostFrameWords.size);
inline constexpr vdk::GuestPtr<PostFrameWords> kPostFrame{placed::kPostFrameWords.first};

inline constexpr uint32_t kNoView = 255;

// ---- Background render thread

// The mailbox (command, argument) and the thread handle are shared by the main thread and the
// background render thread and reached only through the atomic guest accesses; the loading words
// are the background render thread's while it runs.
struct BackgroundRenderWords {
  vdk::be_u32 command;              // 0: empty
  vdk::be_u32 argument;             // the posted command's argument
  vdk::be_u32 thread_handle;        // 0: no thread runs
  vdk::be_u32 thread_id;            // kept, not read
  vdk::be_u32 animation_active;     // nonzero while the loading animation runs
  vdk::be_s32 animation_duration;   // milliseconds
  vdk::be_u32 animation_start_tick; // milliseconds
  vdk::be_s32 progress_override;    // >= 0: explicit progress; negative: by time
};
VDK_RECORD_SIZE(BackgroundRenderWords, 32);
VDK_RECORD_OFFSET(BackgroundRenderWords, progress_override, 28);
static_assert(sizeof(BackgroundRenderWords) <= placed::kBackgroundRenderWords.size);
inline constexpr vdk::GuestPtr<BackgroundRenderWords> kBackgroundRender{
    placed::kBackgroundRenderWords.first};

namespace background_command {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kStop = 1;
inline constexpr uint32_t kSetDuration = 2;
inline constexpr uint32_t kStartAnimation = 3;
inline constexpr uint32_t kFinishAnimation = 4;
inline constexpr uint32_t kQueryHandle = 5;
inline constexpr uint32_t kSetProgress = 6;
inline constexpr uint32_t kLoadImageSet = 7;
inline constexpr uint32_t kBlackScreen = 8;
}  // namespace background_command

inline constexpr uint32_t kBackgroundTickMs = 33;
inline constexpr uint32_t kBackgroundHardwareThread = 4;
inline constexpr uint32_t kThreadStillActive = 259;

// ---- Level screen filter

inline constexpr uint32_t kFilterListASize = 10;
inline constexpr uint32_t kFilterListBSize = 4;
inline constexpr uint32_t kFilterListCSize = 1;
inline constexpr uint32_t kLevelNameBytes = 30;

// The three lists of level names (pointers; 0 an empty slot), their strengths and the constant
// the shader's second component is taken from.
struct ScreenFilterLists {
  vdk::be_u32 list_a[kFilterListASize];
  vdk::be_u32 list_b[kFilterListBSize];
  vdk::be_u32 list_c[kFilterListCSize];
  vdk::be_f32 strength_a;
  vdk::be_f32 strength_b;
  vdk::be_f32 strength_c;
  vdk::Pad<8> unused_72;
  vdk::be_f64 complement_base;
};
VDK_RECORD_SIZE(ScreenFilterLists, 88);
static_assert(sizeof(ScreenFilterLists) <= placed::kScreenFilterLists.size);
inline constexpr vdk::GuestPtr<ScreenFilterLists> kScreenFilterLists{
    placed::kScreenFilterLists.first};

}  // namespace tavo::render::core
