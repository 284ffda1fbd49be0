// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::geometry {

// The renderer's image draw hook (surface, width, height, four view words, 0): does nothing.
inline constexpr vdk::guest::Entry<0x821D2110, void(uint32_t surface, uint32_t width,
                                                    uint32_t height, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t zero)>
    kEmptyImageHook;

// Runs the per-mesh refresh on each mesh of entry 0 of the keyed table that the record's
// ((+16) +4) +4 addresses. Also known as RefreshObjectGeometry.
inline constexpr vdk::guest::Entry<0x821CB978, void(uint32_t record)> kRefreshObjectGeometry;

// Materials: a new 392-byte material with defaults stored into the word at out; the first, second
// and third colours from four floats (each bumps the change counter); an empty setter; the frame
// number.
inline constexpr vdk::guest::Entry<0x821CBC70, void(uint32_t out)> kCreateMaterial;
using MaterialColourSetter = void(uint32_t material, uint32_t colour);
inline constexpr vdk::guest::Entry<0x821CA428, MaterialColourSetter> kSetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CA518, MaterialColourSetter> kSetMaterialColor2;
inline constexpr vdk::guest::Entry<0x821CA488, MaterialColourSetter> kSetMaterialColor3;
inline constexpr vdk::guest::Entry<0x821CA578,
                                   void(uint32_t material, uint32_t word, uint32_t colour)>
    kEmptyMaterialSetterA;
inline constexpr vdk::guest::Entry<0x821CA598, void(uint32_t material, uint32_t frame)>
    kSetMaterialFrameNumber;

// ---- Entries the script built-ins call

// An empty function.
inline constexpr vdk::guest::Entry<0x821CA580, void(uint32_t material)> kEmptyMaterialSetterB;
inline constexpr vdk::guest::Entry<0x821CA5A0, void(uint32_t material, int32_t n)>
    kSetMaterialFrameBit;
inline constexpr vdk::guest::Entry<0x821CA7D0, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvScroll;
inline constexpr vdk::guest::Entry<0x821CA840, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CA8B8, void(uint32_t material, uint32_t mode)>
    kRestrictMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CABE0, void(uint32_t material)> kSetMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CABF0, void(uint32_t material)> kClearMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CAAB8, void(uint32_t material, int32_t frame)>
    kSelectMaterialFrame;
inline constexpr vdk::guest::Entry<0x821CB880, void(uint32_t material)> kRefreshMaterialStages;
inline constexpr vdk::guest::Entry<0x821D6848, void(float value)> kRendererFloatSetter;
// Also SceneBlendGroupCopyB.
inline constexpr vdk::guest::Entry<0x821D6858, void()> kSceneBlendGroupCopyA;
inline constexpr vdk::guest::Entry<0x821D69D8, void()> kSceneBlendGroupCopyB;
inline constexpr vdk::guest::Entry<0x821D67F0, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleTarget;
inline constexpr vdk::guest::Entry<0x821D6808, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleStart;
inline constexpr vdk::guest::Entry<0x821D6820, void(uint32_t vector)> kSetSceneVector;
inline constexpr vdk::guest::Entry<0x821D6B58, void(float x, float y, float z)>
    kStoreSceneFloatTriple;
inline constexpr vdk::guest::Entry<0x821D6B78, void(float x, float y, float z)> kEmptySceneHookA;
inline constexpr vdk::guest::Entry<0x821D6B80, void(float x, float y, float z)> kEmptySceneHookB;
inline constexpr vdk::guest::Entry<0x821D67A0, void(uint8_t flags)> kSetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67C0, void(uint8_t flags)> kSetSceneFlagA;
inline constexpr vdk::guest::Entry<0x821D67D0, uint8_t()> kGetSceneFlagA;

// The first texture stage's coordinate motion: the motion of u and of v, and a mode from the
// material's flag byte (1 for bit 1 or 2, else 2 for bit 4, else 0); the stage is not read.
inline constexpr vdk::guest::Entry<0x821CA880, void(uint32_t material, uint32_t stage,
                                                    uint32_t mode_out, uint32_t u_out,
                                                    uint32_t v_out)>
    kGetMaterialUvMotion;
void GetMaterialUvMotion(uint32_t material, uint32_t stage, uint32_t mode_out, uint32_t u_out,
                         uint32_t v_out);
// The per-stage query: reports success and writes nothing.
uint32_t GetMaterialStageUvMotion(uint32_t material, uint32_t stage, uint32_t u_out,
                                  uint32_t v_out);

// The material's frame number word into the word at out; the first colour (four floats) into
// out; a new material copied from source, stored into the word at out.
inline constexpr vdk::guest::Entry<0x821CA588, void(uint32_t material, uint32_t out)>
    kGetMaterialFrameNumber;
inline constexpr vdk::guest::Entry<0x821CA460, void(uint32_t material, uint32_t out)>
    kGetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CBD60, void(uint32_t out, uint32_t source)> kCopyMaterial;

// Scene flag byte B, and bit 0 of scene flag byte A.
inline constexpr vdk::guest::Entry<0x821D67B0, uint8_t()> kGetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67E0, uint8_t()> kGetSceneFlagABit;

// Adds table noise to the three floats at the address, in place (a running table index, scales
// chosen by a render context flag).
inline constexpr vdk::guest::Entry<0x821D6CA8, void(uint32_t vector)> kAddTableNoiseToVector;
// The second and third colours (four floats each) into out; the layer records from the first to
// the last following their +8 links, both counted (a chain that never reaches the last ends at
// kMaxMaterialLayers, one that leads out of guest memory at the layer there); the settings word.
inline constexpr uint32_t kMaxMaterialLayers = 4096;
void GetMaterialSecondColor(uint32_t material, uint32_t out);
void GetMaterialThirdColor(uint32_t material, uint32_t out);
uint32_t CountMaterialLayers(uint32_t material);
uint32_t GetMaterialSettingsWord(uint32_t material);

// Fills the scene blend tables (renderer start-up).
inline constexpr vdk::guest::Entry<0x821D7250, void()> kInitSceneBlendTables;

// ---- Material stages

// Stores the blend mode byte of texture stage 0..3 of the material and returns 1; any other
// stage returns 0 and changes nothing.
uint32_t SetMaterialStageBlendMode(uint32_t material, int32_t stage, uint8_t mode);

}  // namespace tavo::render::geometry

// ---- Texture packs, memory pools and pixels

namespace tavo::render::geometry {

// The channel pool arena (also the system pools that hold pack descriptors: AllocFromSystemPool,
// ResetSystemPool): pool 0..3 of a 512,000-byte block made on first use. A request takes size
// bytes or gives 0 (also for exactly the room left, or another pool); a reset frees the whole
// pool; a start outside the pools is 0.
uint32_t GetChannelPoolStart(uint32_t pool);
uint32_t AllocFromChannelPool(uint32_t size, uint32_t pool);
void ResetChannelPool(uint32_t pool);
// The texture memory pools (the second arena; ResetTexturePool is also ResetChannelPoolB): pool
// 0..3 of a 0x4500000-byte physical block, alike.
uint32_t GetTexturePoolStart(uint32_t pool);
uint32_t AllocFromTexturePool(uint32_t size, uint32_t pool);
void ResetTexturePool(uint32_t pool);

// Stores 0 in the word at p.
void ClearWordAt(uint32_t p);
// Forgets the GPU object of every recorded texture (its texture word and loaded byte 0), of all
// channels or of one (channels 0 and 1 never), and resets the channel pair's pools of both sets.
void DropAllResourceGpuObjects();
void DropChannelResourceGpuObjects(uint32_t channel);
// Takes every texture named in the kept names out of the allocation list (its resource word 0)
// and empties the names.
void DetachKeptTextures();

// Opens a file to read (the writable drive's copy, the path with its first character 'Z', when
// preferred and present), stores the handle (invalid when nothing opened) and the size; 1 when
// the copy was opened, else 0.
uint32_t OpenFileForRead(uint32_t path, uint32_t handle_out, uint32_t size_out,
                         uint32_t prefer_copy);
// Loads the pack (data file path and its descriptor, the data suffix replaced) into pool 0 and
// binds it; a writable-drive copy whose checksum differs from its listed one is deleted and the
// read-only drive's pack loaded instead. An unreadable pack ends in the fatal data-error screen.
void LoadTexturePack(uint32_t data_path, uint32_t prefer_copy);
// The same through C runtime streams into the channel pair's pools, for the textures of that
// channel (of channels 0 and 1 together, once), without the checksum test.
void LoadTexturePackForChannel(uint32_t data_path, uint32_t channel);
// Writes every listed texture to the pack base name + the data and descriptor suffixes on the
// writable drive (a name on drive D goes to the same path on Z). Also LoadExtraRendererData.
inline constexpr vdk::guest::Entry<0x821CCD00, void(uint32_t base_name)> kWriteTexturePack;
void WriteTexturePack(uint32_t base_name);
// The same for the textures of one channel, to name + the channel's number + the suffixes. Also
// LoadRendererDataPath.
inline constexpr vdk::guest::Entry<0x821CD0F0, void(uint32_t name, uint32_t channel)>
    kDumpChannelTextures;
void DumpChannelTextures(uint32_t name, uint32_t channel);
// Returns -1.
int32_t PackQueryStub();

// Bilinear resize of 3-byte RGB pixels to big-endian 5-6-5 pixels (nothing for an empty source or
// destination).
void ResizeRgb24ToRgb565(uint32_t destination, int32_t destination_width,
                         int32_t destination_height, uint32_t source, int32_t source_width,
                         int32_t source_height);
// 16-bit pixels of the format descriptor to floats 1..3 of 16-byte entries (each channel's byte
// times scale), the last entry repeated after it; nothing for a count below 1.
void UnpackPixels16ToFloat(uint32_t format, uint32_t source, uint32_t destination, int32_t count,
                           float scale);
// Floats 3, 2, 1 of each 16-byte entry to three bytes (the low byte of the float truncated).
void PackFloatPixelsToBgr24(uint32_t source, uint32_t destination, int32_t count);
// height rows of width 16-bit pixels from a contiguous source; the destination's rows are pitch
// pixels apart.
void CopyPixels16(int32_t width, int32_t height, uint32_t destination, int32_t pitch,
                  uint32_t source);
// Nearest-neighbour rescales: 16-bit pixels (pitch in pixels), 3-byte to 4-byte pixels (pitch in
// bytes, byte 3 not written), and 5-6-5 pixels into the rectangle [x0, x1) x [y0, y1) of a 4-byte
// blue, green, red destination (tables kept for the next call of the same sizes). Extents above
// kRescaleTableEntries, and sources without pixels, are refused.
void RescalePixels16(int32_t destination_width, int32_t destination_height, uint32_t destination,
                     int32_t pitch, int32_t source_width, int32_t source_height, uint32_t source);
void RescaleRgb24ToRgbx32(int32_t destination_width, int32_t destination_height,
                          uint32_t destination, int32_t pitch, int32_t source_width,
                          int32_t source_height, uint32_t source);
void RescaleRgb565ToBgrx32(uint32_t source, int32_t source_width, int32_t source_height,
                           uint32_t destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t pitch);

}  // namespace tavo::render::geometry
