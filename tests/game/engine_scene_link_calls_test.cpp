// Every public call that links, unlinks, reparents or appends a scene node, mixed in random
// sequences over a small pool of nodes: after each call every parent's first child, last child
// and count agree with the sibling links, every child names its parent, and a detached node has
// no parent or previous link (its next link may be the stale one UnlinkNodeKeepNext leaves).
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine/game/world_update/child_nodes_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine_scene_fixture.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "motion/animation/node_pools/node_pools_records.h"
#include "resource/level/level_load_api.h"

namespace tavo::engine::scene::test {
namespace {

constexpr int kPoolNodes = 7;

// One public call: its name, whether it takes the node to the front, and how it is made.
// kind: a link (parent, node), an unlink (node), or an unlink that keeps the next link.
enum class Kind { kLink, kUnlink, kUnlinkKeepNext };
struct Call {
  std::string name;
  Kind kind;
  bool first;
  std::function<void(uint32_t parent, uint32_t node)> make;
};

std::vector<Call> PublicCalls() {
  using Entry2 = uint32_t(uint32_t, uint32_t);
  std::vector<Call> calls = {
      {"LinkNodeAsLastChild", Kind::kLink, false,
       [](uint32_t p, uint32_t n) { kLinkNodeAsLastChild(NodePtr(p), NodePtr(n)); }},
      {"LinkNodeAsFirstChild", Kind::kLink, true,
       [](uint32_t p, uint32_t n) { kLinkNodeAsFirstChild(NodePtr(p), NodePtr(n)); }},
      {"ReparentNode last", Kind::kLink, false,
       [](uint32_t p, uint32_t n) { kReparentNode(NodePtr(n), NodePtr(p), 0); }},
      {"ReparentNode first", Kind::kLink, true,
       [](uint32_t p, uint32_t n) { kReparentNode(NodePtr(n), NodePtr(p), 1); }},
      {"UnlinkNode", Kind::kUnlink, false,
       [](uint32_t, uint32_t n) { kUnlinkNode(NodePtr(n)); }},
      {"UnlinkNodeKeepNext", Kind::kUnlinkKeepNext, false,
       [](uint32_t, uint32_t n) { kUnlinkNodeKeepNext(NodePtr(n)); }},
      {"objects AppendChildNode", Kind::kLink, false,
       [](uint32_t p, uint32_t n) { objects::kAppendChildNode(NodePtr(p), NodePtr(n)); }},
      {"objects PrependChildNode", Kind::kLink, true,
       [](uint32_t p, uint32_t n) { objects::kPrependChildNode(NodePtr(p), NodePtr(n)); }},
      {"objects LinkNodeFirstChild", Kind::kLink, true,
       [](uint32_t p, uint32_t n) { objects::kLinkNodeFirstChild(NodePtr(p), NodePtr(n)); }},
      {"animation AppendChildSceneNode", Kind::kLink, false,
       [](uint32_t p, uint32_t n) { motion::animation::kAppendChildSceneNode(p, n); }},
      {"level AppendChildNode", Kind::kLink, false,
       [](uint32_t p, uint32_t n) {
         resource::level::AppendChildNode(NodePtr(p), NodePtr(n));
       }},
  };
  // The entries with identical code, each called at its own address.
  for (const uint32_t entry : {0x821029F8u, 0x821039C8u, 0x8210E1E8u, 0x82100998u, 0x8211F3F0u,
                               0x82126E38u, 0x82128658u, 0x82128728u})
    calls.push_back({"append at " + std::to_string(entry), Kind::kLink, false,
                     [entry](uint32_t p, uint32_t n) { vdk::guest::Call<Entry2>(entry, p, n); }});
  for (const uint32_t entry : {0x82102AC8u, 0x8210E2B8u})
    calls.push_back({"prepend at " + std::to_string(entry), Kind::kLink, true,
                     [entry](uint32_t p, uint32_t n) { vdk::guest::Call<Entry2>(entry, p, n); }});
  return calls;
}

class SceneLinkCalls : public SceneTest {
 protected:
  // The links as the invariants of the tree ask, read from guest memory alone.
  ::testing::AssertionResult LinksAgree(const std::vector<uint32_t>& pool,
                                        const std::set<uint32_t>& kept_next) const {
    const std::set<uint32_t> in_pool(pool.begin(), pool.end());
    for (const uint32_t p : pool) {
      const uint32_t count = ReadU32(p + kCount);
      uint32_t previous = 0;
      uint32_t length = 0;
      for (uint32_t c = ReadU32(p + kFirst); c != 0; c = ReadU32(c + kNext)) {
        if (in_pool.count(c) == 0 || ++length > pool.size())
          return ::testing::AssertionFailure()
                 << "children of " << std::hex << p << " leave the pool or loop";
        if (ReadU32(c + kParent) != p)
          return ::testing::AssertionFailure() << "parent of " << std::hex << c;
        if (ReadU32(c + kPrev) != previous)
          return ::testing::AssertionFailure() << "previous of " << std::hex << c;
        previous = c;
      }
      if (ReadU32(p + kLast) != previous)
        return ::testing::AssertionFailure() << "last child of " << std::hex << p;
      if (count != length)
        return ::testing::AssertionFailure()
               << "count of " << std::hex << p << ": " << std::dec << count << " for " << length;
    }
    for (const uint32_t n : pool) {
      const uint32_t p = ReadU32(n + kParent);
      if (p != 0) {
        bool listed = false;
        for (uint32_t c = ReadU32(p + kFirst), k = 0; c != 0 && k <= pool.size();
             c = ReadU32(c + kNext), ++k)
          listed = listed || c == n;
        if (!listed)
          return ::testing::AssertionFailure()
                 << std::hex << n << " names parent " << p << " that does not list it";
      } else if (ReadU32(n + kPrev) != 0 ||
                 (ReadU32(n + kNext) != 0 && kept_next.count(n) == 0)) {
        return ::testing::AssertionFailure() << "detached " << std::hex << n << " keeps links";
      }
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult MatchesModel(const LinkModel& model,
                                          const std::vector<uint32_t>& pool) const {
    for (const uint32_t p : pool) {
      std::vector<uint32_t> listed;
      for (uint32_t c = ReadU32(p + kFirst); c != 0 && listed.size() <= pool.size();
           c = ReadU32(c + kNext))
        listed.push_back(c);
      const std::list<uint32_t>& expected = model.children.at(p);
      if (listed != std::vector<uint32_t>(expected.begin(), expected.end()))
        return ::testing::AssertionFailure() << "children of " << std::hex << p;
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(SceneLinkCalls, RandomSequencesOfEveryPublicCallKeepTheLinksAgreeing) {
  const std::vector<Call> calls = PublicCalls();
  for (const uint32_t seed : {1u, 2u, 3u, 113u, 2027u, 20260101u}) {
    std::vector<uint32_t> pool;
    LinkModel model;
    for (int i = 0; i < kPoolNodes; ++i) {
      pool.push_back(NewNode());
      model.Add(pool.back());
    }
    uint32_t state = seed;
    const auto random = [&state](uint32_t below) {
      state = state * 1664525u + 1013904223u;  // a fixed generator: the same sequence everywhere
      return (state >> 8) % below;
    };
    for (int step = 0; step < 1500; ++step) {
      const Call& call = calls[random(static_cast<uint32_t>(calls.size()))];
      const uint32_t p = pool[random(kPoolNodes)];
      const uint32_t n = pool[random(kPoolNodes)];
      const uint32_t next_before = ReadU32(n + kNext);
      call.make(p, n);
      switch (call.kind) {
        case Kind::kLink:
          model.Link(p, n, call.first);
          break;
        case Kind::kUnlink:
          model.Detach(n);
          break;
        case Kind::kUnlinkKeepNext:
          model.Detach(n);
          model.kept_next.insert(n);
          EXPECT_EQ(ReadU32(n + kNext), next_before) << "the next link is kept";
          break;
      }
      ASSERT_TRUE(LinksAgree(pool, model.kept_next))
          << "seed " << seed << " step " << step << " after " << call.name;
      ASSERT_TRUE(MatchesModel(model, pool))
          << "seed " << seed << " step " << step << " after " << call.name;
    }
  }
}

// A node taken out with its next link kept, then appended elsewhere by the world sequencing:
// the list it left keeps its links, and the calls after it neither loop nor write through a 0.
TEST_F(SceneLinkCalls, AnAppendAfterUnlinkKeepNextLeavesTheOldListWhole) {
  const uint32_t p = NewNode(), q = NewNode(), a = NewNode(), b = NewNode(), c = NewNode(),
                 x = NewNode();
  for (const uint32_t n : {a, b, c})
    kLinkNodeAsLastChild(N(p), N(n));
  kUnlinkNodeKeepNext(N(b));
  EXPECT_EQ(game::kAppendChildNode(q, b), 1u);
  kUnlinkNode(N(c));
  EXPECT_EQ(ReadU32(p + kFirst), a);
  EXPECT_EQ(ReadU32(p + kLast), a);
  EXPECT_EQ(ReadU32(p + kCount), 1u);
  EXPECT_EQ(ReadU32(a + kNext), 0u);
  kLinkNodeAsFirstChild(N(p), N(c));
  kLinkNodeAsLastChild(N(p), N(x));
  EXPECT_EQ(ReadU32(c + kNext), a);
  EXPECT_EQ(ReadU32(a + kNext), x);
  EXPECT_EQ(ReadU32(x + kNext), 0u);
  EXPECT_EQ(ReadU32(p + kLast), x);
  EXPECT_EQ(ReadU32(p + kCount), 3u);
  EXPECT_TRUE(LinksAgree({p, q, a, b, c, x}, {}));
}

// A node whose links name neighbours that do not link back (as level data may hold them): moving
// or unlinking it rewrites neither neighbour, so the list they belong to stays whole.
TEST_F(SceneLinkCalls, NeighboursThatDoNotLinkBackAreLeftAsTheyAre) {
  const struct {
    const char* what;
    bool stale_previous;  // the stray node's previous link names a, else its next link names b
    bool unlink;          // unlinked, else linked under q
  } cases[] = {
      {"a previous link, unlinked", true, true},
      {"a previous link, moved", true, false},
      {"a next link, unlinked", false, true},
      {"a next link, moved", false, false},
  };
  for (const auto& c : cases) {
    const uint32_t p = NewNode(), q = NewNode(), a = NewNode(), b = NewNode(), x = NewNode();
    kLinkNodeAsLastChild(N(p), N(a));
    kLinkNodeAsLastChild(N(p), N(b));
    PlantU32(x + (c.stale_previous ? kPrev : kNext), c.stale_previous ? a : b);
    if (c.unlink) {
      kUnlinkNode(N(x));
    } else {
      kLinkNodeAsLastChild(N(q), N(x));
    }
    EXPECT_EQ(ReadU32(a + kNext), b) << c.what;
    EXPECT_EQ(ReadU32(b + kPrev), a) << c.what;
    EXPECT_EQ(ReadU32(p + kFirst), a) << c.what;
    EXPECT_EQ(ReadU32(p + kLast), b) << c.what;
    EXPECT_EQ(ReadU32(p + kCount), 2u) << c.what;
    EXPECT_TRUE(LinksAgree({p, q, a, b, x}, {})) << c.what;
  }
}

// A 0 parent or node is refused by the scene's link calls (nothing is written at low addresses).
TEST_F(SceneLinkCalls, AZeroParentOrNodeIsRefused) {
  const uint32_t p = NewNode(), a = NewNode();
  kLinkNodeAsLastChild(N(p), N(a));
  const std::vector<uint8_t> before = ReadBytes(p, 128);
  kLinkNodeAsLastChild(N(0), N(a));
  kLinkNodeAsFirstChild(N(0), N(a));
  kReparentNode(N(a), N(0), 1);
  kLinkNodeAsLastChild(N(p), N(0));
  EXPECT_EQ(ReadBytes(p, 128), before);
  EXPECT_EQ(ReadU32(a + kParent), p);
}

}  // namespace
}  // namespace tavo::engine::scene::test
