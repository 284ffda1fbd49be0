// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/core/core_records.h"
#include "render/core/screen_pass_records.h"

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
// Ends the current frame and presents it (value: 255).
inline constexpr vdk::guest::Entry<0x821BDE98, void(int16_t id, uint32_t value)>
    kEndFrameAndPresent;

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821BD160, uint32_t(uint32_t word)> kRendererStubA;
// Fixed answers: each ignores its arguments (the buffer is not written) and returns 100 or 1.
inline constexpr vdk::guest::Entry<0x821BD100, uint32_t(uint32_t owner, uint32_t node)>
    kFixedAnswerHundred;
inline constexpr vdk::guest::Entry<0x821BD178, uint32_t(uint32_t word)> kFixedAnswerOne;
inline constexpr vdk::guest::Entry<0x821BD180, uint32_t(uint32_t word, uint32_t buffer)>
    kFixedAnswerOneB;
inline constexpr vdk::guest::Entry<0x821BD0F8, void(uint32_t word)> kRendererStubB;
// Starts the thread that draws and presents the loading animation; command 2 passes it the
// animation's time value, command 3 the loading-screen byte.
inline constexpr vdk::guest::Entry<0x821CA3B0, void()> kStartBackgroundRenderThread;
inline constexpr vdk::guest::Entry<0x821C98F8, void(uint32_t command, uint32_t value)>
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

// ---- Full-view post passes, the screen effect command and the screen drops -------------------

// Clears the render context's object shader-parameter block, so that the next constant upload
// uses the defaults; every screen pass calls it before it binds its shaders.
inline constexpr vdk::guest::Entry<0x822079C0, void()> kDisableObjectShaderParams;

// The glow intensity of view 0 to 3 (the no-glow value ends the glow), and the post path of a
// view (paths 1 to 5 add a flag bit, 255 clears the word).
inline constexpr vdk::guest::Entry<0x821C5AF0, void(int32_t view, float intensity)>
    kSetViewGlowIntensity;
inline constexpr vdk::guest::Entry<0x821C5B68, void(uint32_t view, uint32_t path)> kSetViewPostPath;

// The frame's screen copy drawn back over the whole view (view number 0..3) through the copy
// shader, or through pixel_shader (0: none).
void DrawViewScreenCopy(int16_t view);
void DrawViewScreenCopyWithShader(int16_t view, uint32_t pixel_shader);
// Copies render target 0 into the screen copy, then draws it over four stages.
void DrawViewFilteredScreenCopy(int16_t view, uint32_t pixel_shader);
// The post paths the view's post flag word selects: the shader path (bits 8..10), the filter
// path (bits 12..13) and the glow (the plain copy in stage 0x2, the glow quad in stage 0x4).
void RunViewShaderPostPath(int16_t view);
void RunViewFilterPostPath(int16_t view);
void RunViewGlowPostPath(int16_t view);

// The screen effect command, at kSetRenderVectorParams: operation 0 records a screen rectangle
// from the two vectors (three floats each) and the value, 1 sets the post path or glow of view
// index - 1 from vector_b, 2 stores vector_a into the material slot tables (index 1: x and y,
// index 2: x as a word) at the slot vector_a's z gives.
void ScreenEffectCommand(uint16_t operation, int16_t index, uint32_t vector_a, uint32_t vector_b,
                         int32_t value);
// Records a screen rectangle of the frame (at most ten; more are dropped).
void AddScreenRectFromVectors(uint32_t vector_a, uint32_t vector_b, uint32_t value);
void AddScreenRect(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t az, int32_t bz,
                   uint32_t value);

// The screen drops: start-up (the random seed, every drop finished, the offset texture), one
// simulation step, and the drawing of a view's drops (view 0 also steps the pool).
void InitScreenDrops();
void BuildScreenDropTexture();
void RespawnScreenDrop(uint32_t n);
void UpdateScreenDrops();
void DrawScreenDrop(vdk::GuestPtr<ScreenDrop> drop, int16_t view);
void DrawScreenDropsForView(int16_t view);

// Shows texture (0: none) as an opaque 256 x 256 square with its top-left corner at (x, y).
void DrawTextureQuad256(int32_t x, int32_t y, uint32_t texture);

}  // namespace tavo::render::core
