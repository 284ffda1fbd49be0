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

}  // namespace tavo::render::core

// ---- Vertex memory pools ------------------------------------------------------------------------
// Four channels in each of two pools (vertex_pool_records.h). A channel number outside 0 to 3 is
// refused: the allocators, starts, usages and file operations give 0 and the resets and the
// restored flag change nothing. A pool not created gives 0 from every channel.
namespace tavo::render::core {

// Creates whichever pool does not exist yet, at its fixed place, when the pools are enabled.
void InitVertexMemoryPools();
uint32_t HeaderChannelStart(uint32_t channel);
uint32_t VertexDataChannelStart(uint32_t channel);
// size bytes: the channel's cursor, advanced by (size + 4) with the low two bits cleared, when
// size is below what the channel has left (so a request must leave room); 0 otherwise.
uint32_t AllocBufferHeader(uint32_t size, uint32_t channel);
uint32_t AllocVertexData(uint32_t size, uint32_t channel);
void ResetHeaderChannel(uint32_t channel);
void ResetVertexDataChannel(uint32_t channel);
// Both pools' channel (header first) when the pools are enabled.
void ResetVertexMemoryChannel(uint32_t channel);
// Percent of the channel in use, rounded down.
uint32_t HeaderChannelUsage(uint32_t channel);
uint32_t VertexDataChannelUsage(uint32_t channel);
// The vertex-data channel's whole region to or from the file at path (guest string): 1 when the
// file opened (and, loading, held exactly the region's bytes and was read whole), else 0 with
// the region unchanged. Cursors are not changed.
uint32_t SaveVertexDataChannel(uint32_t path, uint32_t channel);
uint32_t LoadVertexDataChannel(uint32_t path, uint32_t channel);
void SetVertexChannelRestored(uint32_t value, uint32_t channel);
uint32_t IsVertexChannelRestored(uint32_t channel);

// A vertex buffer of length bytes, its header address written to the word out: from the
// channel's pools when they are enabled (0, or 0xFFFFFFFF when a pool is exhausted; a header
// taken stays in out), else from the device (0, or 0x8007000E). The device word is not used.
inline constexpr vdk::guest::Entry<0x821C1D18, uint32_t(uint32_t device, uint32_t length,
                                                        uint32_t out, uint32_t channel)>
    kCreateVertexBuffer;

}  // namespace tavo::render::core

// ---- Render device and frame surfaces ----------------------------------------------------------
namespace tavo::render::core {

// Creates the device (the size given, or with use_given 0 the size last given where 0 is passed)
// and puts it into the renderer's state: the state caches cleared, depth test and linear
// filtering on, the back buffer taken, the target frame rate from the display's refresh rate, a
// black frame presented, the background render thread started, then the device-bound objects in
// their order. 0, or 0xFFFFFFFF when the device could not be created.
uint32_t CreateRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height);
// The start-up: the context's three draw lists (allocated where their words are 0, cleared), the
// device, the buffer pools, the immediate buffers and the viewport of width x height.
void StartRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height,
                       uint32_t colour_depth);
// Destroys the device-bound objects, unbinds samplers 1 and 0 where the stage cache holds a
// texture and releases the device: 1 when the release succeeded.
uint32_t ShutdownRenderDevice();
uint32_t RunRendererTeardown();
// The renderer's second start-up entry's hook: does nothing.
void RendererSetupHook();

// The frame's depth surface, the two screen-copy textures, the full-screen quad and the shadow
// map, made once after the device (a later start-up keeps those that exist).
void CreateFrameSurfaces();
// Draws the full-screen quad with whatever shaders, textures and states are bound.
void DrawFullScreenQuad();

}  // namespace tavo::render::core
