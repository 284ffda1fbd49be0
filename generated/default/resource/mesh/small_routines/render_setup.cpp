// Sampler-state entries applied to and read back from the device through its per-state setter
// and getter tables, the default table of 24 entries, and the current render set-up entry.
#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/device/device_records.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/small_routines/render_setup_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;

// {state, value, sampler} of the default table, in the order applied.
constexpr uint32_t kDefaultEntries[kDefaultSamplerEntries][3] = {
    {2, 4, 0},  {2, 4, 1},  {3, 2, 0}, {3, 2, 1}, {1, 0, 0},  {1, 0, 1},  {4, 4, 0},  {4, 4, 1},
    {5, 2, 0},  {5, 2, 1},  {6, 0, 0}, {6, 0, 1}, {20, 1, 0}, {20, 1, 1}, {16, 1, 0}, {16, 1, 1},
    {24, 2, 0}, {24, 2, 1}, {0, 0, 0}, {0, 0, 1}, {4, 0, 0},  {4, 0, 1},  {24, 2, 0}, {24, 2, 1},
};

// The device record when the entry names a table slot of it, else null.
vdk::GuestPtr<g::DeviceRecord> DeviceFor(uint32_t state) {
  if (state == 0 || !g::IsSamplerStateCode(state)) return vdk::GuestPtr<g::DeviceRecord>(0);
  return vdk::GuestPtr<g::DeviceRecord>(*render::core::kRenderDevice);
}

}  // namespace

void ApplySamplerEntry(vdk::GuestPtr<SamplerStateEntry> entry) {
  vdk::guest::Enter<"ApplySamplerEntry">();
  const uint32_t state = entry->state;
  const vdk::GuestPtr<g::DeviceRecord> device = DeviceFor(state);
  if (!device) return;
  const uint32_t setter = device->sampler_state_setters[state / 4];
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(setter, device.address(), entry->sampler,
                                                       entry->value);
}

void ReadSamplerEntry(vdk::GuestPtr<SamplerStateEntry> entry) {
  vdk::guest::Enter<"ReadSamplerEntry">();
  const uint32_t state = entry->state;
  const vdk::GuestPtr<g::DeviceRecord> device = DeviceFor(state);
  if (!device) return;
  const uint32_t getter = device->sampler_state_getters[state / 4];
  entry->value =
      vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(getter, device.address(), entry->sampler);
}

void ApplyDefaultSamplerTable() {
  vdk::guest::Enter<"ApplyDefaultSamplerTable">();
  SamplerTableWords& words = *kSamplerTable;
  if ((words.guard & 1u) == 0) {
    if (words.table == 0)
      words.table = vdk::crt::Malloc(sizeof(SamplerStateEntry) * kDefaultSamplerEntries);
    if (words.table == 0) return;
    const vdk::GuestPtr<SamplerStateEntry> table(words.table);
    for (uint32_t i = 0; i < kDefaultSamplerEntries; ++i) {
      table[static_cast<int32_t>(i)].state = kDefaultEntries[i][0];
      table[static_cast<int32_t>(i)].value = kDefaultEntries[i][1];
      table[static_cast<int32_t>(i)].sampler = kDefaultEntries[i][2];
    }
    words.guard = words.guard | 1u;
  }
  const vdk::GuestPtr<SamplerStateEntry> table(words.table);
  for (uint32_t i = 0; i < kDefaultSamplerEntries; ++i)
    ApplySamplerEntry(table + i);
}

void ApplyCurrentRenderSetup() {
  BeginShadowDepthPassOnInstance();
}

}  // namespace tavo::resource::mesh
