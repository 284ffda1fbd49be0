// Keyed parameters: the shared binder and the mesh's group 1.
#include <array>
#include <bit>

#include <vdk/guest/guest.h>

#include "resource/mesh/mesh_record/mesh_record_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

constexpr uint32_t kMeshGroup = 1;
constexpr uint32_t kMeshParameterCount = 7;
// Key 0x10007: group mask 1 in the high half, parameter number 7 in the low half.
constexpr uint32_t kKeyFlag = ParameterKey(kMeshGroup, 7);

}  // namespace

bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given, uint32_t given_count,
                     uint32_t group) {
  vdk::guest::Enter<"BindKeyedValues">();
  const vdk::GuestPtr<KeyedBinding> table(wanted);
  const vdk::GuestPtr<KeyedValue> list(given);
  uint32_t found = 0;
  for (uint32_t g = 0; g < given_count; ++g) {
    const KeyedValue& entry = list[g];
    const uint32_t key = entry.key;
    // Lists may mix the groups of several levels, so entries of other groups are passed over
    // without counting as an error.
    if ((key >> 16) != group) continue;
    for (uint32_t w = 0; w < wanted_count; ++w) {
      // The first wanted entry with the key takes the value and ends the search. If the list gives
      // a key twice, the later value overwrites the earlier one.
      if (table[w].key != key) continue;
      // The value moves as its word.
      At<vdk::be_u32>(table[w].field) = entry.value;
      if (w < 32) found |= 1u << w;
      break;
    }
  }
  // Compares the highest bound position with the table length and does not look for gaps. With
  // seven wanted keys, binding just the last sets found to 0x40, width 7, and gives true; binding
  // the first six gives 0x3F, width 6, and false.
  return static_cast<uint32_t>(std::bit_width(found)) == wanted_count;
}

uint32_t ApplyMeshParameters(uint32_t mesh, uint32_t list, uint32_t count) {
  vdk::guest::Enter<"ApplyMeshParameters">();
  vdk::guest::StackLocal<std::array<KeyedBinding, kMeshParameterCount>> table;
  // The binder writes through guest addresses, so parameter 7 needs a word in guest memory before
  // it can be turned into a bit.
  vdk::guest::StackLocal<vdk::be_u32> flag;
  const auto field = [mesh](size_t offset) { return mesh + static_cast<uint32_t>(offset); };
  // Position i receives parameter i + 1, so the order of this list is what ties each key to its
  // field.
  const uint32_t fields[kMeshParameterCount] = {
      field(offsetof(RenderMesh, vertex_stride)), field(offsetof(RenderMesh, index_size)),
      field(offsetof(RenderMesh, vertex_shader)), field(offsetof(RenderMesh, pixel_shader)),
      field(offsetof(RenderMesh, parameter_5)),   field(offsetof(RenderMesh, parameter_6)),
      flag.address()};
  for (uint32_t i = 0; i < kMeshParameterCount; ++i) {
    (*table)[i].key = ParameterKey(kMeshGroup, i + 1);
    (*table)[i].field = fields[i];
  }
  const bool bound = BindKeyedValues(table.address(), kMeshParameterCount, list, count, kMeshGroup);
  // A true result means the seventh entry was bound, so flag has been written by now. On false the
  // described bit is not set, though fields whose keys were found already hold their new values.
  if (bound) {
    RenderMesh& m = At<RenderMesh>(mesh);
    const uint8_t low = m.flags & static_cast<uint8_t>(~kFlagByteHigh);
    // Exactly 1 sets bit 7 and any other value clears it; the lower seven bits are kept.
    m.flags = static_cast<uint8_t>(low | (*flag == 1 ? kFlagByteHigh : 0));
    m.described_flags = m.described_flags | kDescribedMesh;
  }
  return bound ? 1 : 0;
}

uint32_t QueryMeshParameter(uint32_t mesh, uint32_t entry) {
  vdk::guest::Enter<"QueryMeshParameter">();
  KeyedValue& e = At<KeyedValue>(entry);
  // Other keys leave the entry's value untouched, and the answer is 1 all the same.
  if (e.key == kKeyFlag) e.value = (At<RenderMesh>(mesh).flags & kFlagByteHigh) != 0 ? 1 : 0;
  return 1;
}

VDK_GUEST_SLOT(kRenderMesh1Slots, kSlotSetParameters, ApplyMeshParameters);

}  // namespace tavo::resource::mesh
