// A function registered at several guest entries appears in the game's mapping table once per
// address, each with the same host function.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <image_info.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/own_entries.h>

namespace {

// Addresses the function table serves beyond the end of the code, where no game function lies,
// in the part of that range no block of our own entries takes.
inline constexpr vdk::guest::EntrySet<0x82832000, 0x82832010, 0x82832020> kProbeEntries;
static_assert(0x82832000 >= vdk::own::kNextFree && 0x82832020 < vdk::own::kRangeEnd);

void SharedProbe() {
  vdk::guest::Enter(kProbeEntries);
}
VDK_GUEST_FUNCTION(kProbeEntries, SharedProbe);

TEST(ImageInfoEntrySetTest, TheMappingTableListsEachAddressOfASet) {
  std::vector<uint64_t> found;
  for (const vdk::PPCFuncMapping* m = tavo::ImageInfo().func_mappings; m->guest != 0; ++m) {
    if (m->host == vdk::guest::HostFunction<&SharedProbe>()) found.push_back(m->guest);
  }
  EXPECT_EQ(found, (std::vector<uint64_t>{0x82832000, 0x82832010, 0x82832020}));
}

}  // namespace
