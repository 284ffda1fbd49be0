// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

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

// ---- Textures ------------------------------------------------------------------------------------

// The texture archive word: cleared (0x821BF3B0), or closed through the image code, which clears
// it (0x821BF3C0).
inline constexpr vdk::guest::Entry<0x821BF3B0, void()> kClearTextureArchive;
inline constexpr vdk::guest::Entry<0x821BF3C0, void()> kCloseTextureArchive;
// The per-channel set-up of a memory channel: the release pass, the mip counts of its textures
// recomputed, then its textures reloaded.
inline constexpr vdk::guest::Entry<0x821C0BA0, void(uint32_t channel)> kReloadChannelTextures;

// Finds the texture of the name again (1 when a new record was made, loaded or not; 0 when a
// loaded one was found); the record is in the cell either way.
uint32_t GetOrCreateTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t ignored, uint32_t name,
                            uint32_t flags, uint32_t extra);
// Loads the record in the cell again; on success records it in the allocation list.
uint32_t ReloadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t ignored, uint32_t descriptor,
                       uint32_t flags, uint32_t extra);
// Fills the record in the cell from its file: 1, or 0 for no record, an unknown file type, a
// reader's refusal or a size a record cannot hold.
uint32_t LoadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t descriptor, uint32_t flags,
                     uint32_t extra);
// A cleared record of kind 20 from the first current channel, stored in the cell.
void AllocTextureRecord(vdk::GuestPtr<vdk::be_u32> cell);
// A cleared record of kind 20 with both size pairs, from the second current channel.
uint32_t NewTextureRecord(uint32_t height, uint32_t width);
void FreeTextureRecord(uint32_t record);
// A kind-30 record with flags 0x408 and both size pairs, recorded in the allocation list.
uint32_t CreateNamedRenderTexture(uint32_t name, uint32_t width, uint32_t height);
void SetTexturePixelData(vdk::GuestPtr<resources::TextureRecord> record, uint32_t address);
uint32_t GetTexturePixelData(vdk::GuestPtr<resources::TextureRecord> record);
// 1 when the record's pixels carry no alpha.
uint32_t IsTextureOpaque(vdk::GuestPtr<resources::TextureRecord> record);
void SetTextureSingleMip(vdk::GuestPtr<resources::TextureRecord> record);
// Both sizes at least 2: the level count for the larger chain down to 4 pixels, plus one.
void ComputeMipCount(vdk::GuestPtr<resources::TextureRecord> record);
uint32_t MipLevelsDownTo4(int32_t size);
uint32_t IsPowerOfTwoSize(uint32_t size);
// Reports error 6 (not fatal) when the height, or a width other than the height, is no power of
// two from 1 to 8192.
void CheckTextureSizePow2(vdk::GuestPtr<resources::TextureRecord> record);
void ClearTextureArchive();
void CloseTextureArchive();

// The DDS header reader (DXT1 and DXT5 files): 1, or 0 for another compression code or a size
// over 65,535. A file that does not open or lacks the magic gives sizes 0 (the magic reported).
uint32_t ReadDdsTexture(vdk::GuestPtr<resources::TextureRecord> record, uint32_t descriptor,
                        uint32_t flags);
// The description of an image file: 1, or 0 when it cannot be read or is over 65,535 a side.
uint32_t ReadImageTextureInfo(vdk::GuestPtr<resources::TextureRecord> record, uint32_t descriptor,
                              uint32_t flags);
// Loads the image's pixels into destination, sized from the record's description: nothing is
// copied unless the image still matches it. A ramp (flag 0x20000) becomes a square.
void LoadImageTexturePixels(vdk::GuestPtr<resources::TextureRecord> record, uint32_t name,
                            uint32_t destination);
// For a record of an image file: its pixels loaded into destination and its address recorded.
uint32_t LoadTexturePixels(vdk::GuestPtr<resources::TextureRecord> record, uint32_t destination);

// The release passes and reloads by memory channel.
void RunTextureReleasePass();
void ResetAllTextures();
void ReloadChannelTextures(uint32_t channel);
void RecomputeAllMipCounts();
void RecomputeChannelMipCounts(uint32_t channel);
void ReloadTextures(uint32_t argument);
void ReloadChannelTexturesFor(uint32_t channel, uint32_t argument);
uint32_t GetTextureQualityMode();

// Software pixel operations on big-endian pixels in memory (formats 565, 4444, 1555: 16-bit; 888,
// 8888: 32-bit; other codes do nothing).
void HalvePixelPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format);
void HalveRowPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                   uint32_t format);
void DownsampleImage(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format);
void ConvertToMatchColour(uint32_t colour_bytes, vdk::GuestPtr<vdk::be_f32> out);
// The 8-bit image reduced by 2 x 2 to the palette entry nearest each block's mean, in place.
void ReducePalettedImage(uint32_t pixels, uint32_t palette, int32_t width, int32_t height);
void MirrorWidenImage(uint32_t pixels, int32_t width, int32_t height);
void FlipImageVertically(uint32_t pixels, int32_t width, int32_t height);
void AppendFlippedImage(uint32_t pixels, int32_t width, int32_t height);

// The save-content image: loaded into its texture (1 when the reader delivered data), bound to a
// material (made when the cell holds none), and freed with the material's record.
uint32_t LoadContentImageTexture(uint32_t content_name, vdk::GuestPtr<vdk::be_u32> material_cell);
void BindContentImageToMaterial(vdk::GuestPtr<vdk::be_u32> material_cell);
void FreeContentImageMaterial(uint32_t material);

}  // namespace tavo::render::core
