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
// Captures the save thumbnail (1 on success, 0 on failure) and releases the captured textures.
inline constexpr vdk::guest::Entry<0x821C53F8, uint32_t()> kCreateAuxiliaryTextures;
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

// ---- Level render data, attachments and the save thumbnail ------------------------------------

// The level's render data: built from the level's resource list (from the level's cache files
// when they are there; written to them in the level-data build mode) and released at the
// unload; the flagged release of the level-data loader's table.
inline constexpr vdk::guest::Entry<0x821C3F60, void()> kSetUpLevelRenderData;
inline constexpr vdk::guest::Entry<0x821C44D0, void()> kTearDownLevelRenderData;
inline constexpr vdk::guest::Entry<0x821C48E0, void()> kReleaseFlaggedLevelAttachments;
void SetUpLevelRenderData();
void TearDownLevelRenderData();
void ReleaseFlaggedLevelAttachments();
void LoadLevelResourceMarks(uint32_t path);
void SaveLevelResourceMarks(uint32_t path);
// Flags the resource (and sets blend mode 9 on the stages) by the names of its materials'
// textures; the class of one texture name: 0 to 3.
void MarkSpecialTextureStages(uint32_t resource);
uint32_t ClassifyTextureName(uint32_t texture);
// The build-in-phase-2 byte of the first list entry equal to resource, 0 when none.
uint8_t GetLevelResourceFlag(uint32_t resource);

// Kind-keyed attachment lists: the entry of a kind (0 when none) and the entry of a key.
uint32_t FindAttachmentOfKind(int16_t kind, uint32_t resource);
uint32_t GetAttachmentOfKind13(uint32_t resource);
uint32_t GetAttachmentOfKind1(uint32_t resource);
uint32_t FindEntryByKey16(int16_t key, uint32_t table);
// The resource of the first enabled part of the object a handle (type 2) names; 0 when none.
uint32_t GetFirstPartResource(uint32_t handle);
// An attachment callback: (binding slot, scene node or 0, resource, entry) -> nonzero when handled.
using AttachmentCallback = uint8_t (*)(uint32_t slot, uint32_t node, uint32_t resource,
                                       uint32_t entry);
// Each visits the kind-1 attachments of the enabled parts and returns how many the callback
// handled.
uint32_t ForEachPartAttachment(uint32_t node, uint32_t render_object, AttachmentCallback callback);
uint32_t ForEachChildAttachment(uint32_t node, AttachmentCallback callback);
uint32_t ForEachListedModelAttachment(uint32_t first_item, AttachmentCallback callback);
uint32_t ForEachListedNodeAttachment(uint32_t first_item, AttachmentCallback callback);
void BindSceneAttachments(uint32_t root_node);
void UnbindSceneAttachments(uint32_t root_node);
void BindListedAttachments(uint32_t first_item);
void UnbindListedAttachments(uint32_t first_item);
void BindNodeListAttachments(uint32_t first_item);
uint8_t CreateAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry);
uint8_t ReleaseAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry);

// The save thumbnail's capture: the screen copy scaled into a new width x height texture of the
// capture format (crop: the display's aspect ratio, centred); 1 on success, 0 on failure.
uint32_t CaptureFrameToTexture(uint32_t width, uint32_t height, uint32_t texture_out,
                               uint32_t surface_out, uint32_t crop);
uint32_t CaptureSaveThumbnail();
void ReleaseAuxiliaryTextures();

// The loading screen's images: image set (0 to 4; any other is refused) with its rectangle, and
// the three textures from the data root (path: the selected image; 0 does nothing).
void LoadLoadingScreenImageSet(uint32_t set);
void LoadLoadingScreenTextures(uint32_t path);

}  // namespace tavo::render::core
