// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/core/core_records.h"

namespace tavo::render::core {

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the three floats of the level settings, in the order given (the level render settings
// reader calls it with the values in the order it read them).
void SetLevelSettingsTriple(float a, float b, float c);

// Draws one line of text on the debug text display at (x, y).
void DrawDebugTextLine(uint32_t text, int32_t x, int32_t y);

// ---- Entries -----------------------------------------------------------------------------------

// Makes channel the renderer's current memory channel: later render allocations are recorded
// under it.
inline constexpr vdk::guest::Entry<0x821BD078, void(uint8_t channel)> kSetRenderMemoryChannel;

// The end-of-frame work with the device swap, so that what was drawn is presented.
inline constexpr vdk::guest::Entry<0x821C3B30, void()> kFinishFrame;

// Resets the view's two state words and copies its 112-byte record to destination; returns 1.
inline constexpr vdk::guest::Entry<0x821BD708, uint32_t(int16_t first_id, int16_t view_id,
                                                        uint32_t destination)>
    kCopyRenderView;
// Ends the frame: counts it, finishes and presents it (FinishFrame) and restarts the frame
// timer; returns 1. Callers' further registers (a view group, 254 or 255) are not read.
inline constexpr vdk::guest::Entry<0x821BDE98, uint32_t()> kEndFrameAndPresent;

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821BD160, uint32_t(uint32_t word)> kRendererStubA;
// Fixed answers: each ignores its arguments (the buffer is not written) and returns 100 or 1.
inline constexpr vdk::guest::Entry<0x821BD100, uint32_t(uint32_t owner, uint32_t node)>
    kFixedAnswerHundred;
inline constexpr vdk::guest::Entry<0x821BD178, uint32_t(uint32_t word)> kFixedAnswerOne;
inline constexpr vdk::guest::Entry<0x821BD180, uint32_t(uint32_t word, uint32_t buffer)>
    kFixedAnswerOneB;
inline constexpr vdk::guest::Entry<0x821BD0F8, void(uint32_t word)> kRendererStubB;
// Starts the background render thread, which draws and presents the loading screen every 33 ms
// while the main thread loads (it must not run already).
inline constexpr vdk::guest::Entry<0x821CA3B0, void()> kStartBackgroundRenderThread;
// Posts a command with its argument to the background render thread (background_command::);
// waits until the thread has taken it, except for commands 0 and 8; command 5 writes the thread's
// handle to the word at the argument instead.
inline constexpr vdk::guest::Entry<0x821C98F8, void(uint32_t command, uint32_t argument)>
    kSendBackgroundRenderCommand;
// Releases the render resources allocated in the memory channel.
inline constexpr vdk::guest::Entry<0x821C0B20, void(uint32_t channel)>
    kReleaseChannelRenderResources;
inline constexpr vdk::guest::Entry<0x821C53F8, void()> kCreateAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C4DD0, void()> kReleaseAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C7478, void(uint16_t mode, int16_t sub, uint32_t a,
                                                    uint32_t b, int32_t n)>
    kSetRenderVectorParams;

// A renderer routine without arguments that the quad-strip effect calls once its meshes are
// built.
inline constexpr vdk::guest::Entry<0x821BD070, void()> kRendererRoutineD070;

// The render context's draw mode: 3 while on is not 0, else 0.
inline constexpr vdk::guest::Entry<0x821BD088, void(uint32_t on)> kSetAlternateDrawMode;

// The world point of a view-space point: the three coordinates turned into a point through the
// view record's lens values, then carried by its camera transform (result: 3 floats).
inline constexpr vdk::guest::Entry<0x821C1878,
                                   void(uint32_t view, uint32_t result, float x, float y, float z)>
    kScreenPointToWorld;

// Renderer capability queries with fixed answers: 1, 0 and 1.
uint32_t RendererQueryA();
uint32_t RendererQueryB();
uint32_t RendererQueryC();

// ---- Views and view groups ----------------------------------------------------------------------

// The group of a view id (id / 16, toward zero) and its slot (the remainder, negative for a
// negative id).
constexpr int32_t ViewGroupOf(int16_t id) { return id / static_cast<int32_t>(kViewsPerGroup); }
constexpr int32_t ViewSlotOf(int16_t id) { return id % static_cast<int32_t>(kViewsPerGroup); }

// The group of that number, or null when the number is outside 0..15 or the table has none.
vdk::GuestPtr<RenderViewGroup> FindRenderViewGroup(int32_t group);
// The view of that id, or null when its group or its slot is missing or out of range.
vdk::GuestPtr<RenderView> FindRenderView(int16_t id);

// The table entry of a group (0 for a number outside 0..15).
inline constexpr vdk::guest::Entry<0x821BD410, uint32_t(int16_t group)> kGetRenderViewGroup;
// 1 when the group number is 0..15 and the group exists, else 0.
uint32_t IsRenderViewGroupValid(int16_t group);
// The view in that slot of that group (0 when either is missing or out of range).
uint32_t GetViewInGroup(int16_t group, int16_t slot);
// 1 when the view exists, else 0 (a negative slot is a missing view).
uint32_t RenderViewExists(int16_t id);

// ---- Frame steps: pacing, begin, clear, end, the level screen filter, post-processing frame
// steps and the background render thread

// Creates the frame timer on the first call, ends the slowed-presentation window and restarts
// the timer. Also RestartRenderStopwatch.
inline constexpr vdk::guest::Entry<0x821BDC18, void()> kInitFrameTimer;
// Waits until the boundary of n frame periods after the last whole period already elapsed.
void WaitForFramePeriods(uint32_t n);
// 2 while the slowed-presentation window after a slow frame runs, else 1.
uint32_t UpdateSlowFrameWindow(uint32_t period_flag);
// The frames to advance (0 when off or on the first call); mode 254 uses the configured mode.
uint32_t AdvanceFrameSkip(uint8_t mode);
// Sets the frame-skip mode and percent from the keyword and the two decimal texts.
void SetFrameSkipOptions(uint32_t keyword, uint32_t mode_text, uint32_t percent_text);

// Binds the frame surfaces and clears them to black. Also BeginRenderFrame.
inline constexpr vdk::guest::Entry<0x821C3330, void()> kBeginFrame;
// Clears everything and presents; returns 0. Also ClearAndPresent.
inline constexpr vdk::guest::Entry<0x821C3400, uint32_t()> kPresentBlankFrame;
// Stores colour (alpha, red, green, blue from the top byte down) as the frame's clear colour
// (0, blue, green, red); a and b are not read.
inline constexpr vdk::guest::Entry<0x821C3490, void(uint32_t a, uint32_t b, uint32_t colour)>
    kSetFrameClearColour;
// SetFrameClearColour(1, 0, 0). Also ResetRenderColour.
inline constexpr vdk::guest::Entry<0x821C3518, void()> kResetFrameClearColour;
// Clears a view's colour and depth (black unless the clear colour hook replaces it), keeping the
// stencil. Also FrameClearRoutine.
inline constexpr vdk::guest::Entry<0x821C3538, void()> kClearViewBackground;
// Copies the drawn view's colour and depth into the two screen copy textures. Also
// CloseRenderViewA.
inline constexpr vdk::guest::Entry<0x821C3568, void()> kCaptureViewFrame;
// Stores the device's current back buffer as the frame's render target surface.
void RefreshFrameRenderTarget();
// Presents and returns 0.
uint32_t PresentFrame();
// The level-load step's renderer hook: does nothing.
void RendererLevelLoadHook();

// The host's hook just before a view's clear, which may replace the clear colour (0: none).
using ViewClearColourHook = void (*)(uint32_t& colour);
void SetViewClearColourHook(ViewClearColourHook hook);

// Draws the level's screen filter when the current level is listed.
void ApplyLevelScreenFilter();
void DrawLevelScreenFilter(float strength);

// Advances view 0's glow stage and binds and clears the post target while a view post-processes.
// Also PrepareFrameA.
inline constexpr vdk::guest::Entry<0x821C71A0, void()> kPreparePostProcessFrame;
// Binds the post target or the frame's render target, as the view needs. Also
// SetUpRenderViewSlot.
inline constexpr vdk::guest::Entry<0x821C7290, void(int16_t view)> kSelectViewRenderTarget;
uint32_t ViewNeedsPostTarget(int16_t view);
uint32_t AnyViewPostProcessing();
uint32_t AnyViewGlowStage();
// Rebinds the frame's render target around the view's post-processing path (255: none). Also
// FinishRenderView.
inline constexpr vdk::guest::Entry<0x821C8400, void(int16_t view)> kRunViewPostProcessStep;

// Posts the stop, waits until the thread has ended and takes the device back. Also
// SyncBackgroundRender.
inline constexpr vdk::guest::Entry<0x821C9978, void()> kStopBackgroundRenderThread;
// Does nothing.
void RendererNoOp();

// The platform's sleeps and millisecond ticks the frame wait and the background render thread
// use (tests give their own clock); null restores the platform's.
struct RenderClock {
  void (*sleep_milliseconds)(uint32_t milliseconds);
  void (*sleep_ticks)(uint32_t ticks, uint32_t tick_rate);  // a precise sleep of counter ticks
  uint32_t (*tick_count)();                                  // milliseconds
};
void SetRenderClock(const RenderClock* clock);

}  // namespace tavo::render::core
