// Render-state and sampler-state setters and getters. A setter writes the state's bits into the
// device record and sets its pending bit; the draw-time flush takes the value from there. Sampler
// addressing, filters and walk flags live in the sampler's fetch constant; the other sampler
// states in the record's sampler-state rows (marked through the sampler's fetch pending bit, and
// the row noted as changed on the live device for the flush).
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

// Where a sampler state lives in the fetch constant: the word and the field's low bit and width.
struct FetchField {
  uint32_t word;
  uint32_t low;
  uint32_t mask;  // of the value, before the shift
};

bool FetchFieldOf(uint32_t code, FetchField* field) {
  switch (code) {
    case ss::kAddressU:
      *field = {0, 10, 0x7};
      return true;
    case ss::kAddressV:
      *field = {0, 13, 0x7};
      return true;
    case ss::kAddressW:
      *field = {0, 16, 0x7};
      return true;
    case ss::kMagFilter:
      *field = {3, 19, 0x3};
      return true;
    case ss::kMinFilter:
      *field = {3, 21, 0x3};
      return true;
    case ss::kMipFilter:
      *field = {3, 23, 0x3};
      return true;
    case ss::kWalkFlagA:
      *field = {4, 10, 0x1};
      return true;
    case ss::kWalkFlagB:
      *field = {4, 11, 0x1};
      return true;
    default:
      return false;
  }
}

static_assert(fetch::kAddressU.kMask == 0x7u << 10 && fetch::kMipFilter.kMask == 0x3u << 23);

bool SamplerCallIsValid(uint32_t device, uint32_t sampler, uint32_t code, const char* what) {
  if (device != 0 && sampler < kSamplerCount && IsSamplerStateCode(code)) return true;
  VDK_LOG_WARN(GraphicsLog(), "{} refused: device {:08X}, sampler {}, state {}", what, device,
               sampler, code);
  return false;
}

}  // namespace

void SetRenderState(uint32_t device, uint32_t code, uint32_t value) {
  if (device == 0 || !IsRenderStateCode(code)) {
    VDK_LOG_WARN(GraphicsLog(), "SetRenderState refused: device {:08X}, state {}", device, code);
    return;
  }
  DeviceRecord& record = RecordAt(device);
  record.render_states[code / 4] = value & RenderStateMask(code);
  MarkRenderState(record, code);
}

uint32_t GetRenderState(uint32_t device, uint32_t code) {
  if (device == 0 || !IsRenderStateCode(code)) {
    VDK_LOG_WARN(GraphicsLog(), "GetRenderState refused: device {:08X}, state {}", device, code);
    return 0;
  }
  return RecordAt(device).render_states[code / 4];
}

void SetSamplerState(uint32_t device, uint32_t sampler, uint32_t code, uint32_t value) {
  if (!SamplerCallIsValid(device, sampler, code, "SetSamplerState")) return;
  DeviceRecord& record = RecordAt(device);
  FetchField field{};
  if (FetchFieldOf(code, &field)) {
    be_u32& word = record.fetch[sampler].words[field.word];
    word = (word & ~(field.mask << field.low)) | ((value & field.mask) << field.low);
  } else {
    record.sampler_states[sampler][code / 4] = value & SamplerStateMask(code);
    if (HostDevice* host = FindDevice(device)) host->sampler_rows_pending |= uint32_t{1} << sampler;
  }
  MarkFetch(record, sampler);
}

uint32_t GetSamplerState(uint32_t device, uint32_t sampler, uint32_t code) {
  if (!SamplerCallIsValid(device, sampler, code, "GetSamplerState")) return 0;
  const DeviceRecord& record = RecordAt(device);
  FetchField field{};
  if (FetchFieldOf(code, &field))
    return (record.fetch[sampler].words[field.word] >> field.low) & field.mask;
  return record.sampler_states[sampler][code / 4];
}

}  // namespace vdk::graphics
