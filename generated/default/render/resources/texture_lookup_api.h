// The texture records, the render allocation list and the texture names: what the renderer core,
// the material code, the scene driver and the font code call directly to read and set a record's
// fields, record the textures they make, free them by channel, find a loaded texture again by
// name, load and unload a level's textures and fill a texture's pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/pointer.h>

#include "render/resources/resources_records.h"

namespace tavo::render::resources {

using TexturePtr = vdk::GuestPtr<TextureRecord>;

// ---- The texture record's accessors ------------------------------------------------------------

// The current and full sizes (16-bit, zero-extended); GetTextureSize writes the current height and
// width as words, height first.
uint32_t GetTextureHeight(TexturePtr record);
uint32_t GetTextureWidth(TexturePtr record);
uint32_t GetTextureFullHeight(TexturePtr record);
uint32_t GetTextureFullWidth(TexturePtr record);
void GetTextureSize(TexturePtr record, vdk::GuestPtr<vdk::be_u32> height_out,
                    vdk::GuestPtr<vdk::be_u32> width_out);
// The flags word; the second pair is the font code's, alike.
uint32_t GetTextureFlags(TexturePtr record);
void SetTextureFlags(TexturePtr record, uint32_t value);
uint32_t GetTextureFlagsWord(TexturePtr record);
void SetTextureFlagsWord(TexturePtr record, uint32_t value);
// Usage bits 0 (a) and 1 (b) of the usage byte, the other bits kept; the whole byte.
void SetTextureUsageBits(TexturePtr record, uint32_t a, uint32_t b);
void GetTextureUsageBits(TexturePtr record, vdk::GuestPtr<vdk::be_u32> a_out,
                         vdk::GuestPtr<vdk::be_u32> b_out);
uint32_t GetTextureFlagByte(TexturePtr record);
void SetTextureFlagByte(TexturePtr record, uint32_t value);
// The switch byte: set to 1 for any non-zero value; read out as a word.
void GetTextureSwitch(TexturePtr record, vdk::GuestPtr<vdk::be_u32> out);
void SetTextureSwitch(TexturePtr record, uint32_t value);
uint32_t GetTextureKind(TexturePtr record);
void SetTextureKind(TexturePtr record, uint32_t value);
uint32_t GetTextureAuxByte(TexturePtr record);
void SetTextureAuxByte(TexturePtr record, uint32_t value);
uint32_t GetTextureWordA(TexturePtr record);
void SetTextureWordA(TexturePtr record, uint32_t value);
uint32_t GetTextureWordC(TexturePtr record);
void SetTextureWordC(TexturePtr record, uint32_t value);
uint32_t GetTextureWordD(TexturePtr record);
void SetTextureWordD(TexturePtr record, uint32_t value);
// 1 when words B and D are both non-zero.
uint32_t AreTextureWordsBDSet(TexturePtr record);
// The name with its terminator into the record, or out of it; at most 261 characters are kept
// (a longer name is cut), and the copy out is always terminated.
void SetTextureName(TexturePtr record, uint32_t name);
void GetTextureName(TexturePtr record, uint32_t out);

// ---- The render allocation list ----------------------------------------------------------------

// Appends the record under CurrentRenderChannel at the fill index and moves the index to the next
// free entry (searching on to the last entry, then again from the first); with no free entry left
// every further append overwrites the last entry.
void TrackRenderAllocation(uint32_t record);
// A full list keeps its entries and refuses the record (reported with this code).
inline constexpr uint32_t kTextureProblemListFull = 1;
// Frees every entry whose channel word is the channel's low byte (the fill index stays); the
// second form every entry not of channel 0.
void FreeChannelAllocations(uint32_t channel);
void FreeNonPersistentAllocations();
// The index of the first entry in use holding the resource; 1024 when none does.
uint32_t FindTrackedResourceIndex(uint32_t resource);
// The texture handle of the entry's record; 0 for an index past the list or an entry without one.
uint32_t GetTrackedTextureHandle(uint32_t index);
// The largest 6 x full width x full height over the entries in use (of every channel, or of the
// channel's low byte); 0 when none. Capped at 0x7FFFFFFF.
uint32_t LargestTextureBufferSize();
uint32_t LargestChannelTextureBufferSize(uint32_t channel);
// The current size of every listed record set back to its full size.
void RestoreTextureSizes();
// The memory of the record's texture counted for the format code: 1 byte a texel for 8, 2 for
// 565, 888, 1555, 4444 and 8888, times the current size when the record has levels, else 0; an
// unknown code is reported and counts 0. The sums add it over the listed records.
uint32_t TextureMemorySize(TexturePtr record, uint32_t format);
uint32_t TotalTextureMemory();
uint32_t ChannelTextureMemory(uint32_t channel);
// Hands a line with the code, the message and the record's name to the error facility's print
// hook; nothing is printed in this build.
void ReportTextureProblem(TexturePtr record, uint32_t code, std::string_view message);
// The sizes a snapshot of the listed textures takes, counted over the live entries' records: their
// first levels' pixels at 32 bits each (CountSnapshotSize), or every mip level's
// (CountSnapshotSizeB). A total past 32 bits gives 0xFFFFFFFF, which no allocation meets.
uint32_t CountSnapshotSize();
uint32_t CountSnapshotSizeB();

// ---- Texture names -----------------------------------------------------------------------------

// The descriptor of a name: the text after the first occurrence of the game's data path and the
// separator after it (the whole name when the path does not occur), lower-cased, every '/' made
// '\'. Writes at most capacity bytes, terminator included; a descriptor that does not fit is
// written empty.
void BuildTextureDescriptor(uint32_t out, uint32_t name, uint32_t capacity = kTextureNameBytes);
// 1 when the name's extension is one of the three texture extensions, with its type bit added to
// *flags; 0 otherwise. A name of the alias extension is rewritten in place to the DDS extension.
uint32_t GetTextureFileType(uint32_t name, vdk::GuestPtr<vdk::be_u32> flags);
// The first record of the allocation list (in index order, free entries and the channel of memory
// phase 2 skipped) whose name is the descriptor, or the descriptor with its alias and DDS
// extensions exchanged; 0 when none, and for a descriptor longer than a record's name.
uint32_t FindLoadedTexture(uint32_t descriptor);

// ---- Level textures ----------------------------------------------------------------------------

// With texture packs selected (the pack switch set, the loose switch clear) the level's pack is
// handed to the material code when it exists; otherwise every listed record without a texture is
// loaded from its file (the texture directory and its name), failures reported and tried again by
// the next pass.
void LoadLevelTextures();
// The variant pack of the current level (variant: the low byte), variants 4 and 6, 5 and 7
// standing in for each other; the pack word says whether one was found.
void LoadLevelTexturePack(uint32_t variant);
// Unless packs are selected, only within a channel release: the samplers' textures unbound, then
// the whole pack dropped, or the textures of every listed record outside channel 0 released.
void UnloadLevelTextures();
// The same, dropping only the pack textures of the channel (low byte); without a pack nothing.
void UnloadLevelTexturePack(uint32_t channel);

// ---- Pixel upload and format masks -------------------------------------------------------------

// Copies the pixels of the source (its third word: their address; 0 gives 0) into level 0 of the
// texture at the size of the level given, converted in place to the device's byte order: 888
// pixels widened to four bytes, 8888 pixels reversed. The buffer must hold width x height x 4
// bytes. 1 once handed over, whatever the load gave.
uint32_t UploadPixelsToTexture(uint32_t source, uint32_t texture, uint32_t format_code,
                               uint32_t level);
// The red, green, blue and alpha masks of the 32-bit A8R8G8B8 and the 16-bit R5G6B5, A1R5G5B5 and
// A4R4G4B4 formats; for another format nothing is written.
void GetFormatChannelMasks(uint32_t format, vdk::GuestPtr<vdk::be_u32> red_out,
                           vdk::GuestPtr<vdk::be_u32> green_out,
                           vdk::GuestPtr<vdk::be_u32> blue_out,
                           vdk::GuestPtr<vdk::be_u32> alpha_out);

}  // namespace tavo::render::resources
