// Device creation, reset and release, the display mode, format checks and thread ownership.
#include "vdkruntime/graphics/device.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/graphics/device_list.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/own_entries.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

// Manages each device as a pair: a record in guest memory that holds its state, and a host object
// found by that record's address through the slots of g_devices. CreateDevice checks the
// parameters, fills the record, makes the surfaces, sets the bindings and only then publishes the
// host object in a slot. ReleaseDevice goes the other way and empties the slot before it frees
// anything. ResetDevice keeps both halves and rebuilds their contents. Creation and release hold
// g_devices_mutex, while plain lookups read the slots without it.
constexpr uint32_t kUsageRenderTarget = 1;
constexpr uint32_t kUsageDepthStencil = 2;

std::mutex g_devices_mutex;

// Only the kind field of the format is compared, so formats that differ in their other bits give
// the same answer.
bool IsDepthKind(uint32_t format) {
  const auto kind = static_cast<TexelKind>(kFormatKind.Get(format));
  return kind == TexelKind::kDepth24Stencil8 || kind == TexelKind::kDepth24FloatStencil8;
}

bool IsColorTargetFormat(uint32_t format) {
  const std::optional<TexelBlock> block = BlockOf(format);
  // A block wider than one texel, as block-compressed formats have, cannot be rendered to, and a
  // format BlockOf does not know fails here too.
  return block && block->width == 1 && !IsDepthKind(format);
}

uint32_t AllocateZeroed(uint32_t size) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  return heap != nullptr ? heap->AllocateZeroed(1, size, 128) : 0;
}

void FreeBlock(uint32_t address) {
  if (heap::GuestHeap* heap = heap::ProcessHeap(); heap != nullptr && address != 0)
    heap->Free(address);
}

// Drops the device's reference to one of its surfaces (freed when nobody else holds one).
void DropDeviceSurface(uint32_t surface) {
  if (surface != 0) Release(surface);
}

struct Sizes {
  uint32_t width;
  uint32_t height;
  uint32_t format;
  uint32_t depth_format;  // 0: no automatic depth-stencil surface
};

// The back-buffer sizes the parameters ask for (0 means the display's), or false when they
// cannot be served: sides above the tile memory, an unknown or non-colour format, a depth format
// that is no depth format, or more tiles than the memory has.
bool ReadSizes(uint32_t parameters, Sizes* sizes) {
  if (parameters == 0) return false;
  const GuestPtr<PresentParameters> p(parameters);
  sizes->width = p->back_buffer_width != 0 ? uint32_t{p->back_buffer_width} : kDisplayWidth;
  sizes->height = p->back_buffer_height != 0 ? uint32_t{p->back_buffer_height} : kDisplayHeight;
  sizes->format = p->back_buffer_format != 0 ? uint32_t{p->back_buffer_format} : kFormatArgb8;
  // The format field counts only when the flag is set. A set flag with a format of 0 also gives 0,
  // so the device is accepted without a depth-stencil surface.
  sizes->depth_format = p->auto_depth_stencil != 0 ? uint32_t{p->auto_depth_stencil_format} : 0;
  if (sizes->width > kMaxTextureSize || sizes->height > kMaxTextureSize) return false;
  if (!IsColorTargetFormat(sizes->format)) return false;
  if (sizes->depth_format != 0 && !IsDepthKind(sizes->depth_format)) return false;
  const uint32_t tiles = TilesFor(sizes->width, sizes->height);
  // The depth-stencil surface has the same sides as the back buffer and lies behind it, so it
  // doubles the need: a size of 600 tiles needs 600 alone and 1200 with depth.
  return tiles * (sizes->depth_format != 0 ? 2u : 1u) <= kTileCount;
}

// The record's tables, state values, fetch constants and viewport as after creation, with every
// pending bit set so the first draw settles all of it.
void WriteInitialState(DeviceRecord& record, const Sizes& sizes) {
  for (uint32_t i = 0; i < kRenderStateCount; ++i) {
    const uint32_t code = 4 * i;
    // Each state starts with the setter at its own index, and an entry of the known setters with
    // the same code replaces it. Codes step by 4, so index 5 is looked up as code 20.
    uint32_t setter = own::kRenderStateSetters.Address(i);
    for (const KnownSetter& known : kKnownRenderStateSetters) {
      if (known.code == code) setter = known.address;
    }
    record.render_state_setters[i] = setter;
    record.render_state_getters[i] = own::kRenderStateGetters.Address(i);
    record.render_states[i] = RenderStateDefault(code);
  }
  for (uint32_t i = 0; i < kSamplerStateCount; ++i) {
    record.sampler_state_setters[i] = own::kSamplerStateSetters.Address(i);
    record.sampler_state_getters[i] = own::kSamplerStateGetters.Address(i);
  }
  for (uint32_t slot = 0; slot < kFetchConstantCount; ++slot) {
    for (be_u32& word : record.fetch[slot].words)
      word = 0;
    // Slots from kSamplerCount on keep an all-zero first word; only the sampler slots are marked
    // as textures.
    if (slot < kSamplerCount)
      record.fetch[slot].words[0] = fetch::kKind.With(0, fetch::kKindTexture);
  }
  for (auto& row : record.sampler_states) {
    for (be_u32& value : row)
      value = 0;
  }
  std::memset(&record.vertex_constants, 0, sizeof(record.vertex_constants));
  std::memset(&record.pixel_constants, 0, sizeof(record.pixel_constants));
  record.viewport.x = 0;
  record.viewport.y = 0;
  record.viewport.width = sizes.width;
  record.viewport.height = sizes.height;
  record.viewport.min_z = 0.0f;
  record.viewport.max_z = 1.0f;
  // All 64 bits are set even where a table has fewer groups, because Flush skips the render-state
  // and fetch groups that lie past the end of their tables.
  record.vertex_constant_pending = ~uint64_t{0};
  record.pixel_constant_pending = ~uint64_t{0};
  record.render_state_pending = ~uint64_t{0};
  record.fetch_pending = ~uint64_t{0};
  record.display_width = kDisplayWidth;
  record.display_height = kDisplayHeight;
  record.refresh_rate = kRefreshRate;
  record.back_buffer_format = sizes.format;
}

// The host bindings as after creation: the back buffer and the depth-stencil surface bound.
void ResetBindings(HostDevice& host, const DeviceRecord& record) {
  // The surfaces and the viewport are read back from the record, so WriteInitialState and
  // CreateSurfaces must have run before this.
  host.bound = BoundState{};
  // Must be cleared together with the stream bindings, since a draw hashes the streams these bits
  // name.
  host.used_streams = 0;
  // WriteInitialState has zeroed the sampler-state rows, and Flush copies a row only when its bit
  // here is set as well as the fetch bit of its slot.
  host.sampler_rows_pending = ~uint32_t{0};
  host.bound.render_targets[0] = record.back_buffer;
  host.bound.depth_stencil = record.depth_stencil;
  host.bound.viewport = {record.viewport.x,      record.viewport.y,     record.viewport.width,
                         record.viewport.height, record.viewport.min_z, record.viewport.max_z};
  // Recording a later draw compares only marked words, so a change left unmarked here would be
  // missing from the log.
  MarkAllBound(host);
}

// On failure the surfaces made so far stay in the record, and the caller must run DropSurfaces to
// release them. Both addresses must be 0 or already dropped on entry, since they are overwritten
// without a release.
bool CreateSurfaces(DeviceRecord& record, const Sizes& sizes) {
  record.back_buffer = CreateTileSurface(false, sizes.width, sizes.height, sizes.format, 0, 0);
  if (record.back_buffer == 0) return false;
  record.depth_stencil = 0;
  if (sizes.depth_format != 0) {
    // The last argument places this surface right after the back buffer's tiles, which start at 0;
    // ReadSizes has checked that both fit.
    record.depth_stencil = CreateTileSurface(true, sizes.width, sizes.height, sizes.depth_format, 0,
                                             TilesFor(sizes.width, sizes.height));
    if (record.depth_stencil == 0) return false;
  }
  return true;
}

void DropSurfaces(DeviceRecord& record) {
  DropDeviceSurface(record.back_buffer);
  DropDeviceSurface(record.depth_stencil);
  // Zeroing the addresses makes a second call harmless, such as the release of a device whose
  // reset failed.
  record.back_buffer = 0;
  record.depth_stencil = 0;
}

// The upper end of the guest thread's stack serves as its id. A host thread that is no guest
// thread gets 0, the value that also means no owner.
uint32_t CurrentThreadId() {
  const runtime::GuestThread* thread = runtime::GuestThread::Current();
  return thread != nullptr ? thread->stack_high() : 0;
}

}  // namespace

// A filled slot owns its host object: CreateDevice gives up its unique_ptr to the slot and
// ReleaseDevice takes the object back into one.
std::array<std::atomic<HostDevice*>, kMaxDevices> g_devices{};

LogCategoryId GraphicsLog() {
  static const LogCategoryId id = RegisterLogCategory("graphics");
  return id;
}

uint32_t CreateDevice(uint32_t /*adapter*/, uint32_t /*device_type*/, uint32_t /*focus_window*/,
                      uint32_t /*behaviour_flags*/, uint32_t parameters, uint32_t device_out) {
  if (device_out == 0) return status::kInvalidCall;
  // Cleared first, so every later failure leaves the caller with a null device.
  guest::At<be_u32>(device_out) = 0;
  Sizes sizes{};
  if (!ReadSizes(parameters, &sizes)) {
    VDK_LOG_WARN(GraphicsLog(), "CreateDevice refused: parameters {:08X}", parameters);
    return status::kInvalidCall;
  }
  // Held from the search to the store, so two threads creating devices cannot pick the same free
  // slot.
  std::lock_guard lock(g_devices_mutex);
  std::atomic<HostDevice*>* free_slot = nullptr;
  for (std::atomic<HostDevice*>& slot : g_devices) {
    if (slot.load() == nullptr) {
      free_slot = &slot;
      break;
    }
  }
  if (free_slot == nullptr) return status::kNotAvailable;
  const uint32_t address = AllocateZeroed(sizeof(DeviceRecord));
  if (address == 0) return status::kOutOfMemory;
  DeviceRecord& record = *GuestPtr<DeviceRecord>(address);
  WriteInitialState(record, sizes);
  if (!CreateSurfaces(record, sizes)) {
    DropSurfaces(record);
    FreeBlock(address);
    return status::kOutOfMemory;
  }
  record.magic = kDeviceMagic;
  record.reference_count = 1;
  auto host = std::make_unique<HostDevice>();
  host->address = address;
  ResetBindings(*host, record);
  SetSurfaceLockTileMemory(&host->tiles);
  // The release store pairs with the acquire load in FindDevice: a thread that sees the pointer
  // also sees the address, bindings and record written before it.
  free_slot->store(host.release(), std::memory_order_release);
  guest::At<be_u32>(device_out) = address;
  return status::kOk;
}

uint32_t ResetDevice(uint32_t device, uint32_t parameters) {
  HostDevice* host = FindDevice(device);
  Sizes sizes{};
  // Both checks come before anything is dropped, so a refused reset leaves the device as it was.
  if (host == nullptr || !ReadSizes(parameters, &sizes)) return status::kInvalidCall;
  DeviceRecord& record = *RecordOf(*host);
  const uint32_t frames = record.frame_counter;
  const uint32_t owner = record.owner_thread;
  DropSurfaces(record);
  // The magic and the reference count are not touched, so references taken before the reset still
  // count and the device keeps its address.
  WriteInitialState(record, sizes);
  record.frame_counter = frames;
  record.owner_thread = owner;
  if (!CreateSurfaces(record, sizes)) {
    DropSurfaces(record);
    return status::kOutOfMemory;
  }
  ResetBindings(*host, record);
  return status::kOk;
}

uint32_t AddRefDevice(uint32_t device) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr) return 0;
  DeviceRecord& record = *RecordOf(*host);
  record.reference_count = record.reference_count + 1;
  return record.reference_count;
}

uint32_t ReleaseDevice(uint32_t device) {
  // Declared outside the locked block so that the host object, with its log and tile memory, is
  // destroyed only after the mutex is released.
  std::unique_ptr<HostDevice> gone;
  {
    std::lock_guard lock(g_devices_mutex);
    HostDevice* host = FindDevice(device);
    if (host == nullptr) {
      VDK_LOG_WARN(GraphicsLog(), "Release of {:08X}, which is no live device", device);
      return 0;
    }
    DeviceRecord& record = *RecordOf(*host);
    const uint32_t count = record.reference_count - 1;
    record.reference_count = count;
    // With a count of 2 the call returns 1 and frees nothing; only the step from 1 to 0 goes on to
    // the teardown.
    if (count != 0) return count;
    // From here on FindDevice no longer finds the device.
    for (std::atomic<HostDevice*>& slot : g_devices) {
      if (slot.load() == host) slot.store(nullptr, std::memory_order_release);
    }
    gone.reset(host);
    SetSurfaceLockTileMemory(nullptr);
    // Reads the surface addresses from the record, so it must come before FreeBlock.
    DropSurfaces(record);
    record.magic = 0;
  }
  FreeBlock(device);
  return 0;
}

uint32_t GetDisplayMode(uint32_t device, uint32_t mode_out) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || mode_out == 0) return status::kInvalidCall;
  const GuestPtr<DisplayModeRecord> mode(mode_out);
  mode->width = kDisplayWidth;
  mode->height = kDisplayHeight;
  mode->refresh_rate = kRefreshRate;
  // The size and rate are fixed, but the format is the one chosen by the latest creation or reset.
  mode->format = RecordOf(*host)->back_buffer_format;
  return status::kOk;
}

uint32_t CheckDeviceFormat(uint32_t /*adapter*/, uint32_t /*device_type*/,
                           uint32_t /*adapter_format*/, uint32_t usage, uint32_t /*resource_type*/,
                           uint32_t format) {
  if (!BlockOf(format)) return status::kNotAvailable;
  // The two usage bits are tested separately, and no format is both depth and colour, so a usage
  // of 3 is refused for every format. A usage with neither bit accepts any format BlockOf knows.
  if ((usage & kUsageDepthStencil) != 0 && !IsDepthKind(format)) return status::kNotAvailable;
  if ((usage & kUsageRenderTarget) != 0 && !IsColorTargetFormat(format))
    return status::kNotAvailable;
  return status::kOk;
}

void AcquireThreadOwnership(uint32_t device) {
  // Replaces whatever owner is recorded without comparing it with the calling thread.
  if (HostDevice* host = FindDevice(device)) RecordOf(*host)->owner_thread = CurrentThreadId();
}

void ReleaseThreadOwnership(uint32_t device) {
  if (HostDevice* host = FindDevice(device)) RecordOf(*host)->owner_thread = 0;
}

uint32_t OwnerThread(uint32_t device) {
  HostDevice* host = FindDevice(device);
  return host != nullptr ? uint32_t{RecordOf(*host)->owner_thread} : 0;
}

uint32_t GetBackBuffer(uint32_t device, uint32_t index, uint32_t /*type*/, uint32_t surface_out) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || surface_out == 0 || index != 0) return status::kInvalidCall;
  const uint32_t surface = RecordOf(*host)->back_buffer;
  // The caller receives a reference of its own and must release it; the device keeps the one it
  // holds.
  AddRef(surface);
  guest::At<be_u32>(surface_out) = surface;
  return status::kOk;
}

// A snapshot in slot order, taken without the lock, so a device in it may be released by the time
// the caller uses its address.
std::vector<uint32_t> LiveDevices() {
  std::vector<uint32_t> devices;
  for (const std::atomic<HostDevice*>& slot : g_devices) {
    const HostDevice* host = slot.load(std::memory_order_acquire);
    if (host != nullptr) devices.push_back(host->address);
  }
  return devices;
}

// The pointer leads into the host object and is valid only until the device's last release.
FrameLog* DeviceLog(uint32_t device) {
  HostDevice* host = FindDevice(device);
  return host != nullptr ? &host->log : nullptr;
}

const BoundState* DeviceBoundState(uint32_t device) {
  HostDevice* host = FindDevice(device);
  return host != nullptr ? &host->bound : nullptr;
}

void SetRecording(uint32_t device, bool on) {
  // While this is off, draws still flush state but log nothing. Constants flushed in that time are
  // noted as stale, and the first recorded flush then compares every group with what the log
  // holds.
  if (HostDevice* host = FindDevice(device)) host->recording = on;
}

// The count runs on across ResetDevice, which does not clear it.
uint64_t ResolveCopies(uint32_t device) {
  const HostDevice* host = FindDevice(device);
  return host != nullptr ? host->resolve_copies : 0;
}

}  // namespace vdk::graphics
