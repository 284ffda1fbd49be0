// The object model's small accessors that their families register through one macro each (the
// emitter integer queries, the descriptor byte setters, the target flag tests and sets) answer at
// their guest entries, where the sound engine's query table and the image's callers reach them.
#include <cstdint>

#include <gtest/gtest.h>
#include <vdk/guest/registry.h>

namespace {

TEST(ObjectAccessorEntries, EveryMacroRegisteredAccessorAnswersAtItsAddress) {
  const uint32_t entries[] = {
      // Emitter integer queries: position x, y, z; velocity x, y, z; X axis x, y, z; Y axis x, y, z.
      0x8211E428, 0x8211E498, 0x8211E508, 0x8211E6B0, 0x8211E720, 0x8211E790, 0x8211E900,
      0x8211E970, 0x8211E9E0, 0x8211EB50, 0x8211EBC0, 0x8211EC30, 0x8211ECA0,
      // Descriptor byte setters: counter, counter maximum, +0x10, object kind, +0x2A, +0x2B, +0x37.
      0x821248B8, 0x821248C0, 0x821248F8, 0x82124900, 0x82124920, 0x82124930, 0x82124938,
      // Target flag tests (0x01, 0x04, 0x08, 0x20, 0x40) and sets (0x02, 0x08, 0x20, 0x40).
      0x82121E38, 0x82121E58, 0x82121E68, 0x82121E78, 0x82121E88, 0x82121EC8, 0x82121F28,
      0x82121F58, 0x82121F88,
      // The device library's render-state setters the stencil presets call.
      0x82309600, 0x82309710, 0x82309830, 0x823098C0, 0x82309DE0, 0x82309E48, 0x82309EC0,
      0x82309EF0, 0x82309F28, 0x82309F60, 0x8230A060,
  };
  for (const uint32_t address : entries)
    EXPECT_NE(vdk::guest::Registry::Global().Find(address), nullptr) << std::hex << address;
}

}  // namespace
