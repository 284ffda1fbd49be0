// Per-thread call scopes: the innermost scope's words and text, pops, a thread's own list made
// from the template, lists of other threads, a thread's list dropped when it ends, and the
// root-level getters without a root.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/strings/text/framework_string.h"
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>

namespace {

namespace cm = tavo::online::connection_manager;

constexpr uint32_t kRegistry = 0x82710000;  // 32 bytes
constexpr uint32_t kMapCount = kRegistry + 28;
constexpr uint32_t kTemplateCount = kRegistry + 16;
constexpr uint32_t kText = 0x82710100;   // a FrameworkString
constexpr uint32_t kChars = 0x82710110;  // its characters
constexpr uint32_t kOut = 0x82710200;    // the getters' out-string
constexpr uint32_t kTemplateList = 0x82710300;
constexpr uint32_t kTemplateScope = 0x82710320;  // 16 bytes
constexpr uint32_t kTemplateChars = 0x82710340;

struct Scope {
  uint32_t first, second, fourth;
  std::string text;
};

class OnlineThreadScopesTest : public OnlineTest {
 protected:
  void Push(uint32_t first, uint32_t second, const std::string& text, uint32_t fourth) {
    PlantString(kChars, text);
    PlantU32(kText, kChars);
    cm::PushThreadScope(kRegistry, first, second, fourth, kText);
  }
  // What the getters answer on the calling thread.
  Scope Current() {
    Scope scope{cm::CurrentScopeFirst(kRegistry), cm::CurrentScopeSecond(kRegistry),
                cm::CurrentScopeFourth(kRegistry), ""};
    EXPECT_EQ(cm::CurrentScopeText(kOut, kRegistry), kOut);
    scope.text = ReadU32(kOut) == 0 ? "<null>" : ReadString(ReadU32(kOut));
    tavo::online::strings::StringDestroy(kOut);
    return scope;
  }
  void ExpectScope(const Scope& expected) {
    const Scope seen = Current();
    EXPECT_EQ(seen.first, expected.first);
    EXPECT_EQ(seen.second, expected.second);
    EXPECT_EQ(seen.fourth, expected.fourth);
    EXPECT_EQ(seen.text, expected.text);
  }
  // The template list at kTemplateList: one scope {10, 20, "t", 30}. 0 when refused.
  uint32_t MakeTemplate() {
    if (!tavo::online::collections::ContainerListInit(kTemplateList)) return 0;
    PlantString(kTemplateChars, "t");
    PlantU32(kTemplateScope, 10);
    PlantU32(kTemplateScope + 4, 20);
    PlantU32(kTemplateScope + 8, kTemplateChars);
    PlantU32(kTemplateScope + 12, 30);
    return tavo::online::collections::ContainerListInsert(kTemplateList, ReadU32(kTemplateList),
                                                          kTemplateScope, 16);
  }
  void TearDown() override {
    EXPECT_TRUE(tavo::online::core_runtime::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineThreadScopesTest, PushesNestAndPopsUnwindToTheEmptyScope) {
  cm::CreateDefaultThreadScopeRegistry(kRegistry);
  EXPECT_EQ(ReadU32(kRegistry), cm::ThreadScopeRegistryTable());
  EXPECT_EQ(ReadU32(kMapCount), 1u);  // the constructing thread's list
  ExpectScope({0, 0, 0, ""});

  Push(1, 2, "a", 3);
  Push(4, 5, "b", 6);
  ExpectScope({4, 5, 6, "b"});
  cm::PopThreadScope(kRegistry);
  ExpectScope({1, 2, 3, "a"});
  cm::PopThreadScope(kRegistry);
  ExpectScope({0, 0, 0, ""});
  // A pop without a push leaves the list as it was.
  cm::PopThreadScope(kRegistry);
  ExpectScope({0, 0, 0, ""});
  const uint32_t list = cm::GetThreadScopeList(kRegistry);
  EXPECT_EQ(ReadU32(list + 4), 0u);

  // The pushed text is a copy: changing the caller's text changes no scope.
  Push(7, 8, "c", 9);
  PlantString(kChars, "z");
  ExpectScope({7, 8, 9, "c"});
  // A null text is kept as a null text; the getter answers the empty text for it.
  PlantU32(kText, 0);
  cm::PushThreadScope(kRegistry, 1, 1, 1, kText);
  ExpectScope({1, 1, 1, ""});
  // Every scope still pushed gives its text back with the registry.
  std::vector<uint32_t> texts;
  for (uint32_t node = ReadU32(ReadU32(list)); node != ReadU32(list); node = ReadU32(node))
    if (ReadU32(node + 16) != 0) texts.push_back(ReadU32(node + 16));
  ASSERT_EQ(texts.size(), 1u);  // {7, 8, 9, "c"}; the null text has none
  // The text's block: its count word before the characters, the allocation header before that.
  const uint32_t block = tavo::online::core_runtime::BlockFromUserPointer(texts[0] - 4);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(block));
  cm::DestroyThreadScopeRegistry(kRegistry);  // gives back every scope still pushed
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(block));
  // A destroyed registry (no map, no lock) holds nothing and takes nothing.
  Push(1, 2, "late", 3);
  ExpectScope({0, 0, 0, ""});
  EXPECT_EQ(cm::GetThreadScopeList(kRegistry), 0u);
}

TEST_F(OnlineThreadScopesTest, AForgedCountEndsTheListsTeardownAtItsLastScope) {
  cm::CreateDefaultThreadScopeRegistry(kRegistry);
  Push(1, 2, "a", 3);
  Push(4, 5, "b", 6);
  const uint32_t list = cm::GetThreadScopeList(kRegistry);
  PlantU32(list + 4, 0xFFFFFFFF);  // the list's count
  cm::ForgetCurrentThreadScope(kRegistry);  // both scopes and the list given back, then it stops
  EXPECT_EQ(ReadU32(kMapCount), 0u);
  // An empty list whose count claims five scopes: there is no front to read or pop.
  const uint32_t empty = cm::GetThreadScopeList(kRegistry);
  PlantU32(empty + 4, 5);
  cm::PopThreadScope(kRegistry);
  EXPECT_EQ(ReadU32(empty + 4), 5u);
  EXPECT_EQ(ReadU32(ReadU32(empty)), ReadU32(empty));  // the head still links to itself
  EXPECT_EQ(cm::CurrentScopeFirst(kRegistry), 0u);
  PlantU32(empty + 4, 0);
  cm::DestroyThreadScopeRegistry(kRegistry);
}

TEST_F(OnlineThreadScopesTest, EachThreadHasItsOwnListMadeFromTheTemplate) {
  ASSERT_NE(MakeTemplate(), 0u);
  EXPECT_EQ(cm::ConstructThreadScopeRegistry(kRegistry, kTemplateList), kRegistry);
  EXPECT_EQ(ReadU32(kTemplateCount), 1u);
  ExpectScope({10, 20, 30, "t"});
  // The template is copied when the list is made, not on each lookup.
  EXPECT_EQ(ReadU32(cm::GetThreadScopeList(kRegistry) + 4), 1u);
  Push(1, 2, "main", 3);

  Scope other_first{}, other_after_push{};
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    other_first = Current();
    Push(5, 6, "other", 7);
    other_after_push = Current();
    cm::PopThreadScope(kRegistry);
    cm::PopThreadScope(kRegistry);  // the template's copy
    cm::PopThreadScope(kRegistry);
  });
  other.join();
  EXPECT_EQ(other_first.first, 10u);
  EXPECT_EQ(other_first.text, "t");
  EXPECT_EQ(other_after_push.first, 5u);
  EXPECT_EQ(other_after_push.text, "other");
  EXPECT_EQ(ReadU32(kMapCount), 2u);
  // Nothing the other thread did reached this thread's list, nor the template.
  ExpectScope({1, 2, 3, "main"});
  EXPECT_EQ(ReadU32(kTemplateCount), 1u);
  // The template's text is the registry's own copy.
  const uint32_t registry_template_head = ReadU32(kRegistry + 12);
  const uint32_t first_node = ReadU32(registry_template_head);
  EXPECT_NE(ReadU32(first_node + 8 + 8), kTemplateChars);
  cm::DestroyThreadScopeRegistry(kRegistry);
  tavo::online::collections::ContainerListDestroy(kTemplateList);
}

TEST_F(OnlineThreadScopesTest, AThreadsListIsDroppedWhenItEndsOrIsForgotten) {
  cm::CreateDefaultThreadScopeRegistry(kRegistry);
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    Push(5, 6, "other", 7);
    EXPECT_EQ(ReadU32(kMapCount), 2u);
    // The thread-exit walk of the tracked objects (a framework thread's last step).
    tavo::online::core_runtime::NotifyTrackedObjectsThreadFinished(
        tavo::online::core_runtime::GetTrackedObjectList());
    EXPECT_EQ(ReadU32(kMapCount), 1u);
  });
  other.join();
  Push(1, 2, "main", 3);
  cm::ForgetCurrentThreadScope(kRegistry);
  EXPECT_EQ(ReadU32(kMapCount), 0u);
  cm::ForgetCurrentThreadScope(kRegistry);  // nothing left to forget
  // The next use makes the list again, from the (empty) template.
  ExpectScope({0, 0, 0, ""});
  EXPECT_EQ(ReadU32(kMapCount), 1u);
  EXPECT_EQ(cm::DeleteThreadScopeRegistry(kRegistry, 0), kRegistry);
  EXPECT_EQ(ReadU32(kRegistry + 20), 0u);  // the lock's section given back
}

TEST_F(OnlineThreadScopesTest, TheCallScopeGettersWithoutARootAnswerNothing) {
  EXPECT_EQ(cm::GetCallScopeFirst(), 0u);
  EXPECT_EQ(cm::GetCallScopeSecond(), 0u);
  EXPECT_EQ(cm::GetCallScopeText(kOut), kOut);
  ASSERT_NE(ReadU32(kOut), 0u);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "");
}

TEST_F(OnlineThreadScopesTest, ATemplateWhoseLinksLoopIsCopiedOnlyOnce) {
  // A template of one scope {10, 20, "t", 30} whose node links back to itself and whose count
  // claims 1,000 scopes.
  ASSERT_NE(MakeTemplate(), 0u);
  const uint32_t head = ReadU32(kTemplateList);
  const uint32_t node = ReadU32(head);
  PlantU32(node, node);               // next: itself
  PlantU32(kTemplateList + 4, 1000);  // the count
  EXPECT_EQ(cm::ConstructThreadScopeRegistry(kRegistry, kTemplateList), kRegistry);
  // The walk ends where the links come back: one copy in the registry's template, one in the
  // calling thread's list.
  EXPECT_EQ(ReadU32(kTemplateCount), 1u);
  EXPECT_EQ(ReadU32(cm::GetThreadScopeList(kRegistry) + 4), 1u);
  ExpectScope({10, 20, 30, "t"});
  cm::DestroyThreadScopeRegistry(kRegistry);
  PlantU32(node, head);
  PlantU32(kTemplateList + 4, 1);
  tavo::online::collections::ContainerListDestroy(kTemplateList);
}

TEST_F(OnlineThreadScopesTest, ATextThatDoesNotEndInGuestMemoryIsPushedAsTheNullText) {
  cm::CreateDefaultThreadScopeRegistry(kRegistry);
  // A page of its own, with nothing committed after it.
  constexpr uint32_t kPage = 0x70000000;
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage, 1));
  Commit(kPage, 4096);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage + 4096, 1));
  for (uint32_t k = 0; k < 8; ++k)
    PlantU8(kPage + 4096 - 8 + k, 'z');
  struct Case {
    uint32_t string;  // the FrameworkString's address
    uint32_t chars;   // its characters
    const char* text;
  };
  const Case cases[] = {
      {kText, kPage + 4096 - 8, ""},          // runs to the end of committed memory unterminated
      {kText, kPage + 4096 - 7, ""},
      {kText, 0xFFFFFFF0, ""},                // characters outside guest memory
      {0xFFFFFFFE, 0, ""},                    // the string itself outside guest memory
  };
  uint32_t first = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(first);
    if (c.string == kText) PlantU32(kText, c.chars);
    cm::PushThreadScope(kRegistry, first, 2, 3, c.string);
    ExpectScope({first, 2, 3, c.text});
    ++first;
  }
  // Characters whose NUL is the last committed byte are copied whole.
  PlantU8(kPage + 4095, 0);
  PlantU32(kText, kPage + 4096 - 8);
  cm::PushThreadScope(kRegistry, 9, 2, 3, kText);
  ExpectScope({9, 2, 3, "zzzzzzz"});
  cm::DestroyThreadScopeRegistry(kRegistry);
}

TEST_F(OnlineThreadScopesTest, ThreadsPushingAtOnceEachSeeOnlyTheirOwnScopes) {
  cm::CreateDefaultThreadScopeRegistry(kRegistry);
  constexpr uint32_t kThreads = 4;
  constexpr uint32_t kRounds = 200;
  std::atomic<uint32_t> ready{0};
  std::vector<std::future<uint32_t>> wrong;
  for (uint32_t t = 1; t <= kThreads; ++t) {
    wrong.push_back(std::async(std::launch::async, [&ready, t] {
      vdk::runtime::GuestThreadScope guest;
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      uint32_t mismatches = 0;
      for (uint32_t round = 0; round < kRounds; ++round) {
        cm::PushThreadScope(kRegistry, t, round, t * 1000 + round, 0);
        cm::PushThreadScope(kRegistry, t, round + 1, 0, 0);
        if (cm::CurrentScopeSecond(kRegistry) != round + 1) ++mismatches;
        cm::PopThreadScope(kRegistry);
        if (cm::CurrentScopeFirst(kRegistry) != t ||
            cm::CurrentScopeFourth(kRegistry) != t * 1000 + round)
          ++mismatches;
        cm::PopThreadScope(kRegistry);
        if (cm::CurrentScopeFirst(kRegistry) != 0) ++mismatches;
      }
      // The thread's list goes with it (the thread-exit operation).
      cm::ForgetCurrentThreadScope(kRegistry);
      return mismatches;
    }));
  }
  for (auto& result : wrong) {
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0u);
  }
  EXPECT_EQ(ReadU32(kMapCount), 1u);  // the constructing thread's list alone
  ExpectScope({0, 0, 0, ""});
  cm::DestroyThreadScopeRegistry(kRegistry);
}

}  // namespace
