// The block-set value classes' hand-over: the eight blocks in their order to the calling thread's
// instance's registry, nothing without a registry, nothing for set B.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/client_proxies/block_sets/value_class_blocks.h"
#include "online/online_methods.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_block_sink.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;

// The test builds a real registry here and then exchanges its class word for a table at
// kSinkClass, so that each block handed to the registry lands in a double that notes it down.
constexpr uint32_t kSink = 0x82600000;
constexpr uint32_t kSinkClass = 0x82600100;  // six slots: 5 the accept double
constexpr uint32_t kAccept =
    tavo::online::MethodRun(52, tavo::online::MethodGroup::kCollectionsAndValues).Address(49);

// Records what reaches the accept slot, in order of arrival.
class OnlineValueClassBlocksTest : public OnlineTest {
 protected:
  // The defaulted comparison lets whole vectors be compared, so order, addresses, lengths and the
  // number of calls are checked in one go.
  struct Submitted {
    uint32_t block, length;
    bool operator==(const Submitted&) const = default;
  };
  void SetUp() override {
    OnlineTest::SetUp();
    // The first argument, the sink, is ignored; only the block's address and length are kept.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kAccept, [this](uint32_t, uint32_t block, uint32_t length) {
          submitted_.push_back({block, length});
        });
    // Slot 5 lies at byte 5 * 4 = 20 of the table.
    PlantU32(kSinkClass + 20, kAccept);
  }
  std::vector<Submitted> submitted_;
};

TEST_F(OnlineValueClassBlocksTest, AValueClassHandsOverEightBlocksInOrder) {
  // Has to run before the registry is constructed, as it covers a thread's instance without one.
  cp::HandOverBlockSetBlocks(2);
  EXPECT_TRUE(submitted_.empty());  // no registry

  pt::ConstructDataBlockSink(kSink);
  // Set after construction, which writes the registry's own class word.
  PlantU32(kSink, kSinkClass);
  struct Case {
    uint32_t set;
    uint32_t own_length;  // 0: nothing handed over
  };
  // Sets 0 to 4 in turn; set 1 is the one that hands over nothing.
  for (const Case& c :
       {Case{0, 1377}, Case{1, 0}, Case{2, 4995}, Case{3, 3849}, Case{4, 3244}}) {
    SCOPED_TRACE(c.set);
    submitted_.clear();
    cp::HandOverBlockSetBlocks(c.set);
    if (c.own_length == 0) {
      EXPECT_TRUE(submitted_.empty());
      continue;
    }
    const uint32_t a = pt::BuiltinBlockA(), b = pt::BuiltinBlockB(), p = pt::ProtocolDataBlock();
    const uint32_t own = cp::BlockSetOwnBlock(c.set);
    ASSERT_NE(own, 0u);
    // Block a is expected five times. Those repeats are part of the sequence, so handing over each
    // distinct block just once would fail here.
    EXPECT_EQ(submitted_, (std::vector<Submitted>{{a, 1295},
                                                  {a, 1295},
                                                  {a, 1295},
                                                  {p, 2743},
                                                  {a, 1295},
                                                  {b, 495},
                                                  {a, 1295},
                                                  {own, c.own_length}}));
    // The own block is text of that many characters.
    std::string text;
    // Counts up to the zero byte, so the length handed over does not include the terminator.
    for (uint32_t i = 0; ReadU8(own + i) != 0; ++i)
      text.push_back(char(ReadU8(own + i)));
    EXPECT_EQ(text.size(), c.own_length);
  }
  pt::DestroyDataBlockSink(kSink);
}

}  // namespace
