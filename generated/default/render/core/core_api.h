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

// ---- Render-parameter instances

// Copies the floats of the count at source that are not zero (a NaN counts as not zero), in
// order, to out until capacity floats are stored; returns the mask of the copied source indices.
uint32_t PackNonzeroFloats(uint32_t out, uint32_t capacity, uint32_t source, uint32_t count);
// Stores value into the scalar every render-parameter instance fill reads.
void SetDrawParamScalar(float value);
// The parameter vectors of a render-parameter instance: 151.
uint32_t GetDrawParamVectorCount();

}  // namespace tavo::render::core
