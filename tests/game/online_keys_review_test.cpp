// Review cases for the keys, address texts, link queues, byte arrays and the sorted id table:
// texts without a terminator inside guest memory, links that cycle or lead out of guest memory,
// forged sizes and counts. Nothing may write outside the records given, loop or crash.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_link_queue_fixture.h"
#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_trees.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/text/builder.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/network/socket_receive.h"
#include "online/shared_objects/network/sorted_id_table.h"
#include "online/strings/crypto/registered_keys.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;
namespace net = vdk::net;

// A page of its own with nothing committed after it: texts that run to its end have no
// terminator inside guest memory.
constexpr uint32_t kPage = 0x70000000;
// The first address past the page: a text placed to finish here has its last character at
// 0x70000FFF, and reading one byte further leaves committed memory.
constexpr uint32_t kPageEnd = kPage + 0x1000;
constexpr uint32_t kUncommitted = 0x10000000;

// 16 hex digits give an id of 8 bytes, and the 32 digits below give a key of 16 bytes.
constexpr const char* kId = "0123456789ABCDEF";
constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";

// --- Key texts -----------------------------------------------------------------------------

class OnlineKeysReviewTextTest : public OnlineNetTest {
 protected:
  static constexpr uint32_t kIdText = 0x82600000;
  static constexpr uint32_t kKeyText = 0x82600040;
  void SetUp() override {
    OnlineNetTest::SetUp();
    Commit(kPage, 0x1000);
  }
  // The register, count and unregister calls take no table, so the pairs sit in state that
  // outlives a test. Emptying it here lets the next test count from zero even when this one
  // stopped at a failed assertion.
  void TearDown() override {
    st::SetKeyRegistrationSwitch(1);
    st::UnregisterAllKeyPairs();
    OnlineNetTest::TearDown();
  }
  // The characters without their terminator, ending at the page's last byte.
  uint32_t AtPageEnd(const std::string& text) {
    // For example, 16 digits start at 0x70000FF0 and end at 0x70000FFF. The text must not exceed
    // 0x1000 characters, or it would start below the page.
    const uint32_t at = kPageEnd - static_cast<uint32_t>(text.size());
    for (uint32_t i = 0; i < text.size(); ++i)
      PlantU8(at + i, static_cast<uint8_t>(text[i]));
    return at;
  }
};

// One row of the refusal table. The texts matter only for places 0 and 3; for 1 and 2 the address
// alone decides. The expected value serves both as the return value and as the number of pairs
// held afterwards.
struct PlacedTexts {
  const char* name;
  int id_place;  // 0 the planted text, 1 null, 2 uncommitted, 3 at the page end unterminated
  int key_place;
  const char* id;
  const char* key;
  uint32_t expected;
};

TEST_F(OnlineKeysReviewTextTest, TextsOutsideOrRunningOffGuestMemoryAreRefused) {
  const PlacedTexts cases[] = {
      {"null id", 1, 0, kId, kKey, 0},
      {"null key", 0, 1, kId, kKey, 0},
      {"uncommitted id", 2, 0, kId, kKey, 0},
      {"uncommitted key", 0, 2, kId, kKey, 0},
      {"id of 16 digits at the end of memory", 3, 0, kId, kKey, 0},
      {"key of 32 digits at the end of memory", 0, 3, kId, kKey, 0},
      {"id of 15 digits at the end of memory", 3, 0, "0123456789ABCDE", kKey, 0},
      {"both sound", 0, 0, kId, kKey, 1},
  };
  for (const PlacedTexts& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the guest address to pass for one text, planting the characters on the way where the
    // place needs them. A row uses the page end for one text at most, since two texts there would
    // overwrite each other.
    auto place = [&](int how, uint32_t planted, const char* text) -> uint32_t {
      switch (how) {
        case 1: return 0;
        case 2: return kUncommitted;
        case 3: return AtPageEnd(text);
        default: PlantString(planted, text); return planted;
      }
    };
    const uint32_t id = place(c.id_place, kIdText, c.id);
    const uint32_t key = place(c.key_place, kKeyText, c.key);
    EXPECT_EQ(st::RegisterKeyPairFromHex(id, key), c.expected);
    // A refused pair must be missing from the list kept by the strings code and from the network
    // library's own count, so both are checked beside the return value.
    EXPECT_EQ(st::RegisteredKeyPairCount(), c.expected);
    EXPECT_EQ(net::RegisteredKeyCount(), c.expected);
    // Each row starts with no pairs, which is what lets the counts be compared with 0 or 1.
    st::UnregisterAllKeyPairs();
  }
}

TEST_F(OnlineKeysReviewTextTest, AKeyWhoseTerminatorIsTheLastByteOfMemoryIsRead) {
  PlantString(kIdText, kId);
  // The 32 digits and the NUL take 33 bytes from 0x70000FDF, so the terminator sits at 0x70000FFF.
  // This is the accepted neighbour of the refused case in which the same digits end at the page
  // end without one.
  const uint32_t key = AtPageEnd(std::string(kKey) + '\0');
  EXPECT_EQ(st::RegisterKeyPairFromHex(kIdText, key), 1u);
  ASSERT_EQ(st::RegisteredKeyPairCount(), 1u);
  // The sixteenth byte comes from the last two digits, "FF", which shows that the key was read to
  // its end.
  EXPECT_EQ(ReadU8(st::FirstRegisteredKey() + 15), 0xFFu);
}

TEST_F(OnlineKeysReviewTextTest, ALongRunOfDigitsIsRefusedAfterItsFirstCharacters) {
  // 4,096 digits filling the page: refused after the seventeenth character.
  const uint32_t id = AtPageEnd(std::string(0x1000, 'A'));
  PlantString(kKeyText, kKey);
  EXPECT_EQ(st::RegisterKeyPairFromHex(id, kKeyText), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
}

// Only the eight digits before the NUL count, so the id is too short, even though the memory
// behind it holds enough further digits to make up sixteen.
TEST_F(OnlineKeysReviewTextTest, AnEmbeddedTerminatorEndsTheText) {
  PlantString(kIdText, kId);
  PlantU8(kIdText + 8, 0);  // "01234567", then a NUL and the rest of the digits
  PlantString(kKeyText, kKey);
  EXPECT_EQ(st::RegisterKeyPairFromHex(kIdText, kKeyText), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
}

// --- Endpoint address texts ----------------------------------------------------------------

class OnlineKeysReviewAddressTest : public OnlineTest {
 protected:
  static constexpr uint32_t kAddress = 0x82600000;  // 76 bytes
  static constexpr uint32_t kBlock = 0x82600100;
  static constexpr uint32_t kName = 0x82600200;
  static constexpr uint32_t kTexts = 0x82601000;
  // Offsets of the three maps and of the built text's address in the address record. The first map
  // holds numbers, the other two hold addresses of texts.
  static constexpr uint32_t kValues = 8, kParameters = 28, kExtra = 48, kText = 68;
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kPage, 0x1000);
    for (uint32_t b = 0; b < 76; b += 4)
      PlantU32(kAddress + b, 0);
    for (uint32_t b = 0; b < 128; b += 4)
      PlantU32(kBlock + b, 0);
    PlantU16(kBlock, 2);
    PlantU32(kAddress, kBlock);
    for (const uint32_t map : {kValues, kParameters, kExtra})
      ASSERT_TRUE(col::ContainerTreeInit(kAddress + map));
  }
  // The maps are destroyed through the same heads and links the tests damage, so a test that
  // forges one has to put the old words back before it ends.
  void TearDown() override {
    col::SetOptionalString(kAddress, 0);
    for (const uint32_t map : {kValues, kParameters, kExtra})
      col::NameMapDestroy(kAddress + map);
    OnlineTest::TearDown();
  }
  // Hands out a fresh address for each text, so a later text never overwrites one a map may still
  // point to: "1" takes two bytes at the start and the next text begins at +2.
  uint32_t Text(const std::string& text) {
    const uint32_t at = kTexts + next_;
    PlantString(at, text);
    next_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  // The insert takes the address of a cell that holds the address of the key's characters, hence
  // the detour through kName. The value is a number for kValues and a text address for the other
  // two maps.
  void Put(uint32_t map, const std::string& key, uint32_t value) {
    PlantU32(kName, Text(key));
    col::NameMapInsert(kAddress + map, kName, value);
  }
  std::string Built() {
    so::BuildEndpointAddressText(kAddress);
    // The build stores the address of its result in the record, so that word is read only after
    // the call. The limit of 4096 lies well above the 1,023 characters expected at most, so a
    // longer text would show.
    return ReadString(ReadU32(kAddress + kText), 4096);
  }
  // The leftmost node of a map.
  uint32_t FirstNode(uint32_t map) { return ReadU32(ReadU32(kAddress + map)); }
  uint32_t next_ = 0;
};

TEST_F(OnlineKeysReviewAddressTest, ForgedMapsAndBlocksRenderWhatGuestMemoryHolds) {
  Put(kParameters, "a", Text("1"));
  Put(kParameters, "b", Text("2"));
  // The block is readable here but its port and address are 0, and neither gives an item.
  EXPECT_EQ(Built(), "a=1;b=2");
  // A count far beyond the two nodes: still the two elements.
  PlantU32(kAddress + kParameters + 4, 0xFFFFFFFF);
  // The count does not drive the walk: it stops after the two linked nodes although the count
  // claims over four billion.
  EXPECT_EQ(Built(), "a=1;b=2");
  PlantU32(kAddress + kParameters + 4, 2);
  // A socket-address block outside guest memory: no address or port item.
  PlantU32(kAddress, kUncommitted);
  EXPECT_EQ(Built(), "a=1;b=2");
  PlantU32(kAddress, kBlock);
  // A map head outside guest memory renders nothing of that map.
  const uint32_t head = ReadU32(kAddress + kValues);
  PlantU32(kAddress + kValues, kUncommitted);
  // A count other than 0 goes with the bad head, because a map with a count of 0 is left out
  // anyway and the head would not be put to the test.
  PlantU32(kAddress + kValues + 4, 3);
  EXPECT_EQ(Built(), "a=1;b=2");
  PlantU32(kAddress + kValues, head);
  PlantU32(kAddress + kValues + 4, 0);
}

TEST_F(OnlineKeysReviewAddressTest, AMapWhoseNodeLinksBackToItselfEndsItsWalk) {
  Put(kParameters, "a", Text("1"));
  Put(kParameters, "b", Text("2"));
  Put(kParameters, "c", Text("3"));
  const uint32_t first = FirstNode(kParameters);
  // A node keeps its left child at +0 and its right child at +8; both are saved so that the tree
  // can be repaired before it is destroyed.
  const uint32_t left = ReadU32(first), right = ReadU32(first + 8);
  // The successor of a node with a right child is the leftmost node below that child. With the
  // left link cleared, the descent from the node into itself stops at once and yields the same
  // node again.
  PlantU32(first, 0);
  PlantU32(first + 8, first);  // its right child is itself: its successor is itself
  const std::string text = Built();
  // The walk could repeat "a=1" without end, so what is checked is that the text stays within
  // 1,023 characters and still starts with the first element.
  EXPECT_LE(text.size(), 1023u);
  EXPECT_EQ(text.substr(0, 3), "a=1");
  PlantU32(first, left);
  PlantU32(first + 8, right);
}

TEST_F(OnlineKeysReviewAddressTest, KeyAndValueTextsWithoutTerminatorStopAtTheEndOfMemory) {
  const std::string run(0x800, 'k');
  const uint32_t unterminated = kPageEnd - static_cast<uint32_t>(run.size());
  for (uint32_t i = 0; i < run.size(); ++i)
    PlantU8(unterminated + i, 'k');
  Put(kParameters, "k", unterminated);
  const uint32_t element = FirstNode(kParameters) + 16;  // {key characters, value}
  const uint32_t key = ReadU32(element);
  // The key pointer is exchanged after the insert, so the run without a terminator is met as a key
  // only while the text is built.
  PlantU32(element, unterminated);
  const std::string text = Built();
  // The inserted key goes back before the checks, so teardown finds the element as the map made
  // it.
  PlantU32(element, key);
  EXPECT_EQ(text.size(), 1023u);  // the key's 2,048 characters fill the text and are cut
  EXPECT_EQ(text.find_first_not_of('k'), std::string::npos);
  // A value outside guest memory is an empty text.
  Put(kExtra, "x", kUncommitted);
  // A count of 0 hides the parameter map although its node is still linked. The text then holds
  // the extra map alone, with its "#" even when nothing comes before it.
  PlantU32(kAddress + kParameters + 4, 0);
  EXPECT_EQ(Built(), "#x=");
  PlantU32(kAddress + kParameters + 4, 1);
}

TEST_F(OnlineKeysReviewAddressTest, ThePortItemFollowsTheAddressItemAfterASeparator) {
  PlantU16(kBlock + 2, 3074);
  PlantU32(kBlock + 4, 0xC0A80001);
  PlantU32(kAddress + 4, 4);  // no prefix for kind 4
  // The number is stored as the 32-bit pattern 0xFFFFFFFB and has to be rendered as signed, "-5".
  Put(kValues, "n", static_cast<uint32_t>(-5));
  Put(kParameters, "s", Text("t"));
  Put(kExtra, "e", Text("f"));
  Put(kExtra, "g", Text("h"));
  // The order is fixed by the kind of item and not by insertion: address, port, parameters,
  // values, then the extras after "#". "n" was inserted before "s" and still follows it.
  // 0xC0A80001 reads byte by byte as 192, 168, 0 and 1.
  EXPECT_EQ(Built(), "address=192.168.0.1;port=3074;s=t;n=-5#e=f;g=h");
}

// Texts set from elsewhere that do not lie in guest memory compare as empty texts.
TEST_F(OnlineKeysReviewAddressTest, TextsOutsideGuestMemoryCompareAsEmpty) {
  constexpr uint32_t kOther = 0x82600400;
  for (uint32_t b = 0; b < 76; b += 4)
    PlantU32(kOther + b, 0);
  PlantU32(kOther + kText, kUncommitted);
  PlantU8(kOther + kText + 5, 1);  // a text is held: not built again
  // Gives this address the text "a=1", so that it differs from the empty text the other one counts
  // as.
  Put(kParameters, "a", Text("1"));
  EXPECT_EQ(so::EndpointAddressEquals(kAddress, kOther), 0u);
  EXPECT_EQ(so::EndpointAddressDiffers(kAddress, kOther), 1u);
  PlantU32(kOther + kText, kPageEnd);
  constexpr uint32_t kThird = 0x82600500;
  for (uint32_t b = 0; b < 76; b += 4)
    PlantU32(kThird + b, 0);
  PlantU32(kThird + kText, kUncommitted + 0x100);
  PlantU8(kThird + kText + 5, 1);
  // The two records hold different pointers, both outside guest memory. They are equal because
  // each counts as an empty text, so the pointers themselves are not compared.
  EXPECT_EQ(so::EndpointAddressEquals(kOther, kThird), 1u);
}

class OnlineKeysReviewRecordTextTest : public OnlineTest {
 protected:
  static constexpr uint32_t kBuilder = 0x82600000;
  static constexpr uint32_t kRecord = 0x82600200;
  void TearDown() override {
    fn::TextBuilderDestroy(kBuilder);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineKeysReviewRecordTextTest, APeerOutsideGuestMemoryIsDescribedByItsPointerAlone) {
  fn::TextBuilderInit(kBuilder);
  // Filling the record with ones makes the one-byte kind and state print as 255 and the signed
  // pending count as -1. The peer pointer at +16 is then replaced by one that cannot be read.
  for (uint32_t b = 0; b < 60; b += 4)
    PlantU32(kRecord + b, 0xFFFFFFFF);
  PlantU32(kRecord + 16, kUncommitted);
  so::AppendNetworkRecordText(kBuilder, kRecord);
  const std::string text = ReadString(fn::TextBuilderText(kBuilder), 2000);
  EXPECT_NE(text.find(" kind 255 state 255 "), std::string::npos) << text;
  // "link" follows directly after the pointer, so nothing read through the peer appears between
  // them.
  EXPECT_NE(text.find(" peer 0x10000000 link "), std::string::npos) << text;
  EXPECT_NE(text.find(" (-1 pending)"), std::string::npos) << text;
}

// --- Link queues ---------------------------------------------------------------------------

class OnlineKeysReviewLinkQueueTest : public OnlineLinkQueueTest {
 protected:
  // Queue offsets of the list head's address, the node count and the 64-bit time at which the link
  // is free, followed by the offset of the due time within a node.
  static constexpr uint32_t kHead = 4, kCount = 8, kFreeAt = 16, kNodeDue = 48;
  void SetUp() override {
    OnlineLinkQueueTest::SetUp();
    Commit(kPage, 0x1000);
  }
  // Follows the next links at +0 from the head until they lead back to it. The cap of 16 nodes
  // keeps a damaged list from hanging the test, and also means that a longer queue is returned
  // only in part.
  std::vector<uint64_t> DueTimes() {
    std::vector<uint64_t> out;
    const uint32_t head = ReadU32(kQueue + kHead);
    uint32_t node = ReadU32(head);
    for (uint32_t n = 0; node != head && n < 16; ++n, node = ReadU32(node))
      out.push_back(ReadU64(node + kNodeDue));
    return out;
  }
};

TEST_F(OnlineKeysReviewLinkQueueTest, ConditionsOutsideGuestMemoryQueueNothing) {
  // The last address lies in committed memory, but only its first four bytes do, so a conditions
  // record there runs off the page.
  for (const uint32_t conditions : {0u, kUncommitted, kPageEnd - 4}) {
    SCOPED_TRACE(conditions);
    se::ConstructBandwidthQueue(kQueue, conditions, 10);
    se::BandwidthQueueSubmit(kQueue, kItem, 1000);
    EXPECT_EQ(ReadU32(kQueue + kCount), 0u);
    // The link's free time is still the 10 given at construction, so the refused packet used no
    // transmission time.
    EXPECT_EQ(ReadU64(kQueue + kFreeAt), 10u);
    se::BandwidthQueueDestroy(kQueue);
    se::ConstructLatencyLossQueue(kQueue, conditions);
    se::LossLatencyQueueSubmit(kQueue, kItem, 1000);
    EXPECT_EQ(ReadU32(kQueue + kCount), 0u);
    se::LossLatencyQueueDestroy(kQueue);
    // One reference is the test's own; a queued node would have added another.
    EXPECT_EQ(References(), 1u);
  }
}

// A packet starts at the later of its submit time and the link's free time, and that start is its
// due time. The link is then busy for size * 8 * 1000 / bit rate milliseconds: 100 bytes at 8,000
// bits per second take 100 ms, so a start at 1050 gives a free time of 1150. Unlimited bandwidth
// adds nothing, and on the fastest link the division rounds down to 0.
TEST_F(OnlineKeysReviewLinkQueueTest, TransmissionTimesTable) {
  struct Case {
    const char* name;
    uint32_t bit_rate, size, capacity;
    // "start" is the free time handed to the constructor, which stands for a link still busy with
    // earlier packets.
    uint64_t start, submit, free_at, due;
    uint32_t size_after;
  };
  const Case cases[] = {
      {"idle link", 8000, 100, 1024, 0, 1000, 1100, 1000, 100},
      {"busy link", 8000, 100, 1024, 1050, 1000, 1150, 1050, 100},
      {"size above the capacity is cut and stored", 8000, 5000, 200, 0, 1000, 1200, 1000, 200},
      {"unlimited", se::kUnlimitedBandwidth, 100, 1024, 0, 1000, 1000, 1000, 100},
      {"unlimited keeps the later free-at", se::kUnlimitedBandwidth, 100, 1024, 3000, 1000, 3000,
       3000, 100},
      // 1,000,000 bytes at 8,000 bits per second: 1,000 s (a 32-bit product would wrap).
      {"large datagram", 8000, 1000000, 1000000, 0, 0, 1000000, 0, 1000000},
      {"one bit per second", 1, 1, 1, 0, 0, 8000, 0, 1},
      {"fastest link", 0xFFFFFFFE, 1024, 1024, 7, 7, 7, 7, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantConditions(c.bit_rate, 0, 0, 0.0f);
    PlantPooledBuffer(kBuffer, kData, c.size, c.capacity);
    se::ConstructBandwidthQueue(kQueue, kConditions, c.start);
    se::BandwidthQueueSubmit(kQueue, kItem, c.submit);
    EXPECT_EQ(ReadU64(kQueue + kFreeAt), c.free_at);
    EXPECT_EQ(DueTimes(), std::vector<uint64_t>{c.due});
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), c.size_after);
    se::BandwidthQueueDestroy(kQueue);
    EXPECT_EQ(References(), 1u);
  }
}

// The due time is the submit time plus a signed latency, held at 0 from below: 40 - 100 gives 0
// and does not wrap to a time near 2^64. The largest latency is added in 64 bits, to a time that
// 32 bits could not hold.
TEST_F(OnlineKeysReviewLinkQueueTest, LatenciesTable) {
  struct Case {
    const char* name;
    int32_t latency;
    uint64_t submit, due;
  };
  const Case cases[] = {
      {"positive", 100, 5000, 5100},
      {"negative", -100, 5000, 4900},
      {"negative past the time", -100, 40, 0},
      {"most negative", INT32_MIN, 5000, 0},
      {"largest", INT32_MAX, 0xFFFFFFFF00000000ull, 0xFFFFFFFF00000000ull + INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantConditions(se::kUnlimitedBandwidth, c.latency, 0, 0.0f);
    se::ConstructLatencyLossQueue(kQueue, kConditions);
    se::LossLatencyQueueSubmit(kQueue, kItem, c.submit);
    EXPECT_EQ(DueTimes(), std::vector<uint64_t>{c.due});
    se::LossLatencyQueueDestroy(kQueue);
  }
}

TEST_F(OnlineKeysReviewLinkQueueTest, JitterStaysBelowItsRangeAndLossOfOneDropsAll) {
  // Latency 100 and a jitter range of 20 put the due times of packets submitted at 5000 between
  // 5100 and 5119.
  PlantConditions(se::kUnlimitedBandwidth, 100, 20, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  for (int i = 0; i < 10; ++i)
    se::LossLatencyQueueSubmit(kQueue, kItem, 5000);
  const std::vector<uint64_t> due = DueTimes();
  ASSERT_EQ(due.size(), 10u);
  for (size_t i = 0; i < due.size(); ++i) {
    EXPECT_GE(due[i], 5100u);
    EXPECT_LT(due[i], 5120u);
    if (i != 0) {
      EXPECT_LE(due[i - 1], due[i]);  // earliest first
    }
  }
  // Ten queued nodes hold one reference each, and the test holds the eleventh.
  EXPECT_EQ(References(), 11u);
  // The queue works from the conditions at the time of each submit, so rewriting them affects a
  // queue already built. With a loss of 1 the next ten packets are dropped and the count stays at
  // 10.
  PlantConditions(se::kUnlimitedBandwidth, 100, 0xFFFFFFFF, 1.0f);
  for (int i = 0; i < 10; ++i)
    se::LossLatencyQueueSubmit(kQueue, kItem, 5000);
  EXPECT_EQ(ReadU32(kQueue + kCount), 10u);
  se::LossLatencyQueueDestroy(kQueue);
  EXPECT_EQ(References(), 1u);
}

// A jitter range of 1 adds nothing (the draw lies below 1); a range of 2 adds 0 or 1.
TEST_F(OnlineKeysReviewLinkQueueTest, AJitterRangeOf1AddsNothing) {
  for (const uint32_t range : {1u, 2u}) {
    SCOPED_TRACE(range);
    PlantConditions(se::kUnlimitedBandwidth, 10, range, 0.0f);
    se::ConstructLatencyLossQueue(kQueue, kConditions);
    std::vector<uint64_t> due;
    for (int i = 0; i < 64; ++i) {
      se::LossLatencyQueueSubmit(kQueue, kItem, 1000);
      // The head's link at +4 leads backwards to the last node, which has the latest due time so
      // far. DueTimes would return only 16 of the 64 nodes.
      due.push_back(ReadU64(ReadU32(ReadU32(kQueue + kHead) + 4) + kNodeDue));  // the last node
    }
    for (const uint64_t d : due) {
      EXPECT_GE(d, 1010u);
      EXPECT_LT(d, 1010u + range);
    }
    se::LossLatencyQueueDestroy(kQueue);
    EXPECT_EQ(References(), 1u);
  }
}

TEST_F(OnlineKeysReviewLinkQueueTest, DestroyingAQueueWhoseListCyclesEnds) {
  PlantConditions(se::kUnlimitedBandwidth, 0, 0, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  se::LossLatencyQueueSubmit(kQueue, kItem, 1);
  se::LossLatencyQueueSubmit(kQueue, kItem, 2);
  const uint32_t head = ReadU32(kQueue + kHead);
  // The head's next node is the first packet, and that node's next is the second.
  const uint32_t second = ReadU32(ReadU32(head));
  PlantU32(second, second);  // the last node's next is itself
  // With this count, neither the number of nodes nor a return to the head can end the walk soon.
  PlantU32(kQueue + kCount, 0xFFFFFFFF);
  expect_no_heap_reports_ = false;  // the damaged nodes are left where they are
  se::LossLatencyQueueDestroy(kQueue);
  // The queue's first word holds the table of the delayed packet queue at the end, so the
  // destructor got past the damaged list.
  EXPECT_EQ(ReadU32(kQueue), se::DelayedPacketQueueTable());
  // How many of the two nodes give up their reference is left open. The test's own must survive,
  // which leaves between 1 and 3.
  EXPECT_LE(References(), 3u);
  EXPECT_GE(References(), 1u);
}

// --- Socket receive start ------------------------------------------------------------------

class OnlineKeysReviewReceiveTest : public OnlineTest {
 protected:
  static constexpr uint32_t kSocket = 0x82600000;  // a datagram socket object, 288 bytes
  static constexpr uint32_t kReceiving = 165, kReceiveOperation = 172;
};

TEST_F(OnlineKeysReviewReceiveTest, AReceiveOperationOutsideGuestMemoryLeavesTheSocketUnarmed) {
  Commit(kPage, 0x1000);
  // Three ways to be unreadable: not committed at all, starting 20 bytes before the page end and
  // running over it, and so close to the top of the address space that adding a field offset can
  // wrap past zero.
  for (const uint32_t operation : {kUncommitted, kPageEnd - 20, 0xFFFFFFF0u}) {
    SCOPED_TRACE(operation);
    for (uint32_t b = 0; b < 288; b += 4)
      PlantU32(kSocket + b, 0);
    PlantU32(kSocket + kReceiveOperation, operation);
    EXPECT_FALSE(so::SocketStartReceive(kSocket, 1024));
    // The receiving flag must stay clear, or the socket would count as waiting for data with no
    // operation under way.
    EXPECT_EQ(ReadU8(kSocket + kReceiving), 0u);
  }
}

// --- Byte arrays ---------------------------------------------------------------------------

class OnlineKeysReviewByteArrayTest : public OnlineTest {
 protected:
  static constexpr uint32_t kArray = 0x82600000;  // table, count, first, last, end
  static constexpr uint32_t kString = 0x82600040;
  static constexpr uint32_t kFirst = 8, kLast = 12, kEnd = 16;
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kPage, 0x1000);
  }
};

TEST_F(OnlineKeysReviewByteArrayTest, HexTextRunningToTheEndOfMemoryStopsThere) {
  // 4,095 characters and no terminator: 2,047 bytes, the last odd character ignored.
  const uint32_t at = kPageEnd - 0xFFF;
  for (uint32_t i = 0; i < 0xFFF; ++i)
    PlantU8(at + i, 'f');
  // The function takes the address of a string cell, and the cell holds the address of the
  // characters.
  PlantU32(kString, at);
  core::ByteArrayFromHexText(kArray, kString);
  EXPECT_EQ(ReadU32(kArray + kLast) - ReadU32(kArray + kFirst), 2047u);
  EXPECT_EQ(ReadU8(ReadU32(kArray + kFirst) + 2046), 0xFFu);
  core::ByteArrayDestroy(kArray);
  // Characters outside guest memory, or a string that is null or outside guest memory: an empty
  // array.
  PlantU32(kString, kUncommitted);
  // The last address leaves only two bytes of the four-byte cell inside the page. The first uses a
  // readable cell whose characters are not readable.
  for (const uint32_t string : {kString, 0u, kUncommitted, kPageEnd - 2}) {
    SCOPED_TRACE(string);
    core::ByteArrayFromHexText(kArray, string);
    EXPECT_EQ(ReadU32(kArray + kFirst), 0u);
    // Even without usable text the array is fully constructed, with a count of 1 and no storage,
    // so it can be destroyed like any other.
    EXPECT_EQ(ReadU32(kArray + 4), 1u);
    core::ByteArrayDestroy(kArray);
  }
}

// Bytes a resize adds within the storage are 0, whatever the storage held past the old length.
TEST_F(OnlineKeysReviewByteArrayTest, AResizeInPlaceAddsZeroBytesOverAnOldTail) {
  // The storage comes from the framework allocator because destroying the array at the end gives
  // it back there.
  const uint32_t storage = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  ASSERT_NE(storage, 0u);
  for (uint32_t i = 0; i < 8; ++i)
    PlantU8(storage + i, static_cast<uint8_t>(0xE0 + i));
  PlantU32(kArray, core::ByteArrayTable());
  PlantU32(kArray + 4, 1);
  PlantU32(kArray + kFirst, storage);
  // The length is 2 and the capacity 8, so growing to 8 just fits and the storage keeps its
  // address. Bytes 2 to 7 still hold 0xE2 to 0xE7 and must become 0.
  PlantU32(kArray + kLast, storage + 2);
  PlantU32(kArray + kEnd, storage + 8);
  EXPECT_EQ(core::ByteArrayResize(kArray, 8), storage);
  EXPECT_EQ(ReadBytes(storage, 8), (std::vector<uint8_t>{0xE0, 0xE1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadU32(kArray + kLast), storage + 8);
  core::ByteArrayDestroy(kArray);
}

TEST_F(OnlineKeysReviewByteArrayTest, ForgedStorageWordsAreNeitherWrittenNorGivenBack) {
  struct Case {
    const char* name;
    uint32_t first, last, end;
  };
  // In the second row, end minus first is -16, which as an unsigned 32-bit number would pass for a
  // capacity of almost 4 GiB.
  const Case cases[] = {
      {"storage outside guest memory", kUncommitted, kUncommitted + 8, kUncommitted + 16},
      {"end below first", 0x82601000, 0x82601008, 0x82600FF0},
      {"end far past guest memory", 0x82601000, 0x82601000, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kArray, core::ByteArrayTable());
    PlantU32(kArray + 4, 1);
    PlantU32(kArray + kFirst, c.first);
    PlantU32(kArray + kLast, c.last);
    PlantU32(kArray + kEnd, c.end);
    // A marker at the address the second row names as its end, to reveal a write there. The arrays
    // are not destroyed in this test, since their storage never came from the allocator.
    PlantU32(0x82600FF0, 0x5A5A5A5A);
    EXPECT_EQ(core::ByteArrayResize(kArray, 32), 0u);
    EXPECT_EQ(ReadU32(kArray + kFirst), c.first);
    EXPECT_EQ(ReadU32(kArray + kLast), c.last);
    EXPECT_EQ(ReadU32(kArray + kEnd), c.end);
    EXPECT_EQ(ReadU32(0x82600FF0), 0x5A5A5A5Au);
  }
}

// --- Sorted id table -----------------------------------------------------------------------

class OnlineKeysReviewIdTableTest : public OnlineTest {
 protected:
  static constexpr uint32_t kTable = 0x82600000;  // first, last, end of storage
  static constexpr uint32_t kEntry = 0x82600020;
  static constexpr uint32_t kGuard = 0x82600100;
};

TEST_F(OnlineKeysReviewIdTableTest, AForgedTableIsLeftAsItIs) {
  struct Case {
    const char* name;
    uint32_t first, last, end;
  };
  // The first two rows put the three pointers out of order inside readable memory, where a size
  // taken by subtraction would wrap. The last claims 16 bytes of entries with a null start.
  const Case cases[] = {
      {"first above last", kGuard + 16, kGuard, kGuard + 32},
      {"last above end", kGuard, kGuard + 32, kGuard + 16},
      {"storage outside guest memory", kUncommitted, kUncommitted + 8, kUncommitted + 64},
      {"no storage but a last", 0, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kTable, c.first);
    PlantU32(kTable + 4, c.last);
    PlantU32(kTable + 8, c.end);
    // The marked 48 bytes reach 16 past the highest forged pointer, kGuard + 32, so entries moved
    // or written through the forged pointers would show.
    for (uint32_t b = 0; b < 48; b += 4)
      PlantU32(kGuard + b, 0xA5A5A5A5);
    PlantU16(kEntry, 7);
    PlantU32(kEntry + 4, 0x70);
    // The insert returns a position and whether an entry was added. Only the second is checked,
    // together with the unchanged table words and guard bytes.
    const auto [position, inserted] = so::SortedIdTableInsert(kTable, kEntry);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(ReadU32(kTable), c.first);
    EXPECT_EQ(ReadU32(kTable + 4), c.last);
    EXPECT_EQ(ReadU32(kTable + 8), c.end);
    for (uint32_t b = 0; b < 48; b += 4)
      EXPECT_EQ(ReadU32(kGuard + b), 0xA5A5A5A5u) << b;
    (void)position;
  }
}

}  // namespace
