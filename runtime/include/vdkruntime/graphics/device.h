// The graphics device the game draws with: a DeviceRecord in guest memory (device_record.h) and
// the layer's host side of it (bindings, the tile memory, the recorded log). Every routine takes
// the device's guest address first, as the game's code passes it, and returns the library's
// status where it has one (0 success, a negative value refused).
//
// Real: creation, reset and release; the display mode (1280 x 720, 60 Hz); format checks; the
// owning thread; every render-state and sampler-state setter and getter; the bindings; the
// draw-time flush (reads what the pending bits mark and clears them); Clear and Resolve on the
// tile memory model. Recorded (recording.h): draws, clears, resolves and presents.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>

#include "vdkruntime/graphics/device_record.h"
#include "vdkruntime/graphics/recording.h"

namespace vdk::graphics {

namespace status {
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kInvalidCall = 0x80070057;
inline constexpr uint32_t kOutOfMemory = 0x8007000E;
inline constexpr uint32_t kNotAvailable = 0x80004005;
}  // namespace status

inline constexpr uint32_t kDisplayWidth = 1280;
inline constexpr uint32_t kDisplayHeight = 720;
inline constexpr uint32_t kRefreshRate = 60;

// The presentation parameters record as the game fills it (124 bytes; the fields read here).
struct PresentParameters {
  be_u32 back_buffer_width;          // +0
  be_u32 back_buffer_height;         // +4
  be_u32 back_buffer_format;         // +8
  be_u32 back_buffer_count;          // +12
  be_u32 multisample_type;           // +16
  be_u32 multisample_quality;        // +20
  be_u32 swap_effect;                // +24
  be_u32 device_window;              // +28
  be_u32 windowed;                   // +32
  be_u32 auto_depth_stencil;         // +36
  be_u32 auto_depth_stencil_format;  // +40
  be_u32 flags;                      // +44
  be_u32 refresh_rate;               // +48
  be_u32 presentation_interval;      // +52
  Pad<68> rest;                      // +56
};
VDK_RECORD_SIZE(PresentParameters, 124);

// The display mode record GetDisplayMode fills (16 bytes).
struct DisplayModeRecord {
  be_u32 width;
  be_u32 height;
  be_u32 refresh_rate;
  be_u32 format;
};
VDK_RECORD_SIZE(DisplayModeRecord, 16);

// --- Device ---
// Creates the device, writes its address to the word device_out; 0, or a negative status with 0
// written (bad parameters, no memory, a device already alive).
uint32_t CreateDevice(uint32_t adapter, uint32_t device_type, uint32_t focus_window,
                      uint32_t behaviour_flags, uint32_t parameters, uint32_t device_out);
// Back to the state after creation with the parameters' sizes; bindings dropped, log kept.
uint32_t ResetDevice(uint32_t device, uint32_t parameters);
// The new reference count; at 0 the device and its back buffer are freed.
uint32_t AddRefDevice(uint32_t device);
uint32_t ReleaseDevice(uint32_t device);
uint32_t GetDisplayMode(uint32_t device, uint32_t mode_out);
// 0 when the format can be used as asked, kNotAvailable otherwise (any adapter format; usage 2
// asks for a depth-stencil format).
uint32_t CheckDeviceFormat(uint32_t adapter, uint32_t device_type, uint32_t adapter_format,
                           uint32_t usage, uint32_t resource_type, uint32_t format);
// Records the calling guest thread as the device's owner (0: any thread).
void AcquireThreadOwnership(uint32_t device);
void ReleaseThreadOwnership(uint32_t device);
uint32_t OwnerThread(uint32_t device);
// The back buffer with its count raised (writes it to surface_out); the library's status.
uint32_t GetBackBuffer(uint32_t device, uint32_t index, uint32_t type, uint32_t surface_out);

// --- States ---
void SetRenderState(uint32_t device, uint32_t code, uint32_t value);
uint32_t GetRenderState(uint32_t device, uint32_t code);
void SetSamplerState(uint32_t device, uint32_t sampler, uint32_t code, uint32_t value);
uint32_t GetSamplerState(uint32_t device, uint32_t sampler, uint32_t code);

// --- Binding ---
// mask is the fetch pending bits the caller computed for the sampler; the layer computes its own.
void SetTexture(uint32_t device, uint32_t sampler, uint32_t texture, uint32_t mask);
uint32_t GetTexture(uint32_t device, uint32_t sampler);
void SetVertexShader(uint32_t device, uint32_t shader);
void SetPixelShader(uint32_t device, uint32_t shader);
void SetVertexDeclaration(uint32_t device, uint32_t declaration);
void SetVertexFormat(uint32_t device, uint32_t format);
void SetStreamSource(uint32_t device, uint32_t stream, uint32_t buffer, uint32_t offset,
                     uint32_t stride, uint32_t mask);
void SetIndices(uint32_t device, uint32_t buffer);
void SetRenderTarget(uint32_t device, uint32_t index, uint32_t surface);
void SetDepthStencilSurface(uint32_t device, uint32_t surface);
// Write the bound surface (its count raised) to the word out; 0 when none.
uint32_t GetRenderTarget(uint32_t device, uint32_t index, uint32_t out);
uint32_t GetDepthStencilSurface(uint32_t device, uint32_t out);
void SetViewport(uint32_t device, uint32_t viewport);
void GetViewport(uint32_t device, uint32_t viewport_out);
// count registers of four floats from data, from register start; a range past the last register
// is refused whole.
void SetVertexShaderConstantF(uint32_t device, uint32_t start, uint32_t data, uint32_t count);
void SetPixelShaderConstantF(uint32_t device, uint32_t start, uint32_t data, uint32_t count);

// --- Drawing (recorded) ---
void DrawVertices(uint32_t device, uint32_t primitive, uint32_t start_vertex,
                  uint32_t vertex_count);
void DrawIndexedVertices(uint32_t device, uint32_t primitive, int32_t base_vertex,
                         uint32_t start_index, uint32_t index_count);
void DrawVerticesFromMemory(uint32_t device, uint32_t primitive, uint32_t vertex_count,
                            uint32_t vertices, uint32_t stride);
// index_format: index_format::k16Bit or k32Bit (resource.h); any other is refused.
void DrawIndexedFromMemory(uint32_t device, uint32_t primitive, uint32_t min_vertex,
                           uint32_t vertex_count, uint32_t index_count, uint32_t indices,
                           uint32_t index_format, uint32_t vertices, uint32_t stride);

// --- Frame ---
// rects: count rectangles of four signed words (x1, y1, x2, y2), or 0 for the viewport.
uint32_t Clear(uint32_t device, uint32_t count, uint32_t rects, uint32_t flags, uint32_t color,
               float depth, uint32_t stencil, uint32_t final_flags);
// Copies the source (resolve::) into level `level` of the destination texture (0: no copy);
// source_rect (4 signed words) and dest_point (2 words) may be 0; clear_color points to four
// floats (0: black).
uint32_t Resolve(uint32_t device, uint32_t flags, uint32_t source_rect, uint32_t destination,
                 uint32_t dest_point, uint32_t level, uint32_t slice, uint32_t clear_color,
                 float depth, uint32_t stencil, uint32_t parameters);
// Ends the frame: counts it and hands the front buffer to the frame sink.
uint32_t Present(uint32_t device);

// --- The layer's host side ---
// The draw-time flush: settles the state a draw reads from guest memory and clears the pending
// bits it consumed. Draws call it; exposed for tests.
void FlushPendingState(uint32_t device);
// The recorded log of the device (null for an address that is no live device).
FrameLog* DeviceLog(uint32_t device);
// The state the next draw would record (after a flush).
const BoundState* DeviceBoundState(uint32_t device);
void SetFrameSink(FrameSink sink, void* user);
// Turns recording off (draws still flush); for the benchmark's measurement of the flush alone.
void SetRecording(uint32_t device, bool on);
// How many resolves of the device wrote their blocks (a resolve whose copy the destination
// already holds writes none); 0 for an address that is no live device.
uint64_t ResolveCopies(uint32_t device);

// The GPU wait routine's per-poll step (the host shell's throttle); null: none.
using GpuWaitStep = void (*)(PPCContext& ctx);
void SetGpuWaitStep(GpuWaitStep step);
// The console polls the GPU until it caught up; recorded work is always done, so one poll.
void GpuWait(PPCContext& ctx, uint8_t* base);

}  // namespace vdk::graphics
