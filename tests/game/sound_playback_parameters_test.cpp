// Sound parameters and what follows them: the listener set and its notification order, the
// named-object registry (find, create through a type, remove, deletion at exit) and the sum and
// product combiners over input parameters.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/parameters/parameter_combiners_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"

namespace {

namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;
using Strings = std::vector<std::string>;

// Guest places of the cases.
constexpr uint32_t kListenerTable = 0x82C10000;  // slots 0..2 point at the recording doubles
// The three code addresses fill slots 0, 1 and 2 of the listener table, in the order changed,
// destroyed, read. Each gets a recording double in SetUp, and some cases later register another
// one for kChanged.
constexpr uint32_t kChanged = 0x82100400;
constexpr uint32_t kDestroyed = 0x82100404;
constexpr uint32_t kRead = 0x82100408;
// The three listeners lie in ascending address order. The expected call orders below depend on it,
// so changing one address past another changes the results.
constexpr uint32_t kListenerLow = 0x82C10100;
constexpr uint32_t kListenerMid = 0x82C10200;
constexpr uint32_t kListenerHigh = 0x82C10300;
// Text area for names, 0x40 bytes to each. NewParameter fills it from the start and the registry
// cases from 0x800 on, so 32 parameter names fit before the two ranges meet.
constexpr uint32_t kNames = 0x82C11000;
constexpr uint32_t kRef = 0x82C12000;

class SoundParameterTest : public tavo::test::SoundAllocTest {
 protected:
  // The committed range runs from 0x82C10000 to 0x82C1FFFF and holds the guest places of the
  // registry and combiner cases too. It has to come before the first PlantU32 into it.
  void SetUp() override {
    SoundAllocTest::SetUp();
    Commit(0x82C10000, 0x10000);
    PlantU32(kListenerTable, kChanged);
    PlantU32(kListenerTable + 4, kDestroyed);
    PlantU32(kListenerTable + 8, kRead);
    for (uint32_t listener : {kListenerLow, kListenerMid, kListenerHigh}) {
      PlantU32(listener, kListenerTable);
    }
    // The value word at +28 is read while the listener is being called, not afterwards. A recorded
    // line therefore shows what a listener would see at that moment, which lets a case check that
    // the store comes before the notification.
    RegisterDouble<void(uint32_t, uint32_t)>(kChanged, [this](uint32_t l, uint32_t p) {
      calls_.push_back(fmt::format("changed {:X} value {:X}", l, ReadU32(p + 28)));
    });
    // The name is followed through the pointer at +24 during the call, so the text comes out right
    // only while the name buffer still exists.
    RegisterDouble<void(uint32_t, uint32_t)>(kDestroyed, [this](uint32_t l, uint32_t p) {
      calls_.push_back(fmt::format("destroyed {:X} name {}", l, ReadString(ReadU32(p + 24))));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kRead, [this](uint32_t l, uint32_t) { calls_.push_back(fmt::format("read {:X}", l)); });
  }

  // A parameter in a sound block, built by the base constructor with the name.
  uint32_t NewParameter(const std::string& name) {
    // The block is 32 bytes: the table at +0, the listener set's head node at +8 and its count at
    // +16, the name pointer at +24 and the value at +28. Each call writes its text to a place of
    // its own, so an earlier parameter's text is not overwritten.
    const uint32_t block = fw::kSoundAlloc(32);
    const uint32_t text = kNames + 0x40 * names_++;
    PlantString(text, name);
    fw::kSoundParameterConstruct(block, text);
    return block;
  }
  // Flag 1 destroys the parameter and also gives its block back. A case that wants only the
  // destruction calls kSoundParameterDestruct and frees the block itself.
  void DeleteParameter(uint32_t parameter) { fw::kSoundParameterDelete(parameter, 1); }

  Strings calls_;
  int names_ = 0;
};

// Follows one parameter from construction to deletion with the recording doubles of SetUp. calls_
// is cleared between steps so that each expectation covers a single operation.
TEST_F(SoundParameterTest, ListenersAreToldInAscendingAddressOrderOncePerPass) {
  const uint32_t p = NewParameter("volume");
  EXPECT_EQ(ReadU32(p), 0x8200B868u);
  EXPECT_EQ(ReadU32(p + 16), 0u);
  // Registered out of order, one of them twice.
  for (uint32_t listener : {kListenerHigh, kListenerLow, kListenerMid, kListenerLow}) {
    fw::kAddParameterListener(p, listener);
  }
  // Four adds give a count of three, because the second add of kListenerLow finds it already in
  // the set.
  EXPECT_EQ(ReadU32(p + 16), 3u);
  // 0.5f is the word 0x3F000000, which the changed double prints. Had the listeners been told
  // first, the lines would show the word from before the store.
  fw::kSoundParameterSetValue(p, 0.5f);
  EXPECT_EQ(calls_, (Strings{"changed 82C10100 value 3F000000", "changed 82C10200 value 3F000000",
                             "changed 82C10300 value 3F000000"}))
      << "the value is stored before the listeners are told";
  calls_.clear();
  // Asking for the value's address counts as a read: slot 2 of each listener is called, in the
  // same ascending order, and the result is the address of the word inside the parameter.
  EXPECT_EQ(fw::kSoundParameterGetValuePtr(p), p + 28);
  EXPECT_EQ(calls_, (Strings{"read 82C10100", "read 82C10200", "read 82C10300"}));
  calls_.clear();
  fw::kRemoveParameterListener(p, kListenerLow);  // one removal unregisters the double add
  fw::kRemoveParameterListener(p, 0x82C10400);    // never registered: nothing changes
  fw::kNotifyParameterChanged(p);
  EXPECT_EQ(calls_,
            (Strings{"changed 82C10200 value 3F000000", "changed 82C10300 value 3F000000"}));
  calls_.clear();
  // Two listeners are still registered here, so the destructor has to walk the set before it frees
  // the nodes and the name.
  DeleteParameter(p);
  EXPECT_EQ(calls_, (Strings{"destroyed 82C10200 name volume", "destroyed 82C10300 name volume"}))
      << "the name is still intact while the listeners hear of the destruction";
  EXPECT_EQ(live_blocks_, 0) << "name, nodes, head node and the parameter itself are freed";
}

TEST_F(SoundParameterTest, AListenerAddedDuringAPassIsCalledWhenItsAddressComesLater) {
  const uint32_t p = NewParameter("mix");
  fw::kAddParameterListener(p, kListenerMid);
  // Takes the place of the changed double from SetUp for this case. The set changes under the
  // running pass: it starts with kListenerMid alone, whose handler adds 82C10100 and 82C10300. The
  // pass continues upward from 82C10200, so only the second is met.
  RegisterDouble<void(uint32_t, uint32_t)>(kChanged, [this](uint32_t l, uint32_t parameter) {
    calls_.push_back(fmt::format("changed {:X}", l));
    if (l == kListenerMid) {
      fw::kAddParameterListener(parameter, kListenerLow);   // lower: not reached this pass
      fw::kAddParameterListener(parameter, kListenerHigh);  // higher: reached
    }
  });
  fw::kNotifyParameterChanged(p);
  EXPECT_EQ(calls_, (Strings{"changed 82C10200", "changed 82C10300"}));
  DeleteParameter(p);
}

// A handler that unregisters itself or a later listener during the pass: the pass goes on from
// the next listener still registered, and never reads the node that was freed.
TEST_F(SoundParameterTest, AListenerRemovedDuringAPassEndsItsCallsAndThePassGoesOn) {
  // One row for each position of the removed listener relative to kListenerMid, which does the
  // removing. Only the removal of the later one shortens the call list, since the other two have
  // already been called by then.
  struct Case {
    const char* what;
    uint32_t removed;
    Strings calls;
    uint32_t count_after;
  };
  const Case cases[] = {
      {"itself", kListenerMid, {"changed 82C10100", "changed 82C10200", "changed 82C10300"}, 2},
      {"the next one", kListenerHigh, {"changed 82C10100", "changed 82C10200"}, 2},
      {"an earlier one",
       kListenerLow,
       {"changed 82C10100", "changed 82C10200", "changed 82C10300"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in each round, not just the first: deleting the parameter at the end of a round calls
    // the destroyed double for the two listeners left, and those lines would otherwise stand
    // before the next round's.
    calls_.clear();
    const uint32_t p = NewParameter("duck");
    for (uint32_t listener : {kListenerLow, kListenerMid, kListenerHigh}) {
      fw::kAddParameterListener(p, listener);
    }
    // Registered anew in each round because the handler refers to that round's case. With
    // kListenerHigh removed, the pass has no later node to go to and ends after 82C10200.
    RegisterDouble<void(uint32_t, uint32_t)>(kChanged, [&](uint32_t l, uint32_t parameter) {
      calls_.push_back(fmt::format("changed {:X}", l));
      if (l == kListenerMid) fw::kRemoveParameterListener(parameter, c.removed);
    });
    fw::kNotifyParameterChanged(p);
    EXPECT_EQ(calls_, c.calls);
    // Three listeners less the removed one leaves two in each row, whether or not the removed one
    // had been called in this pass.
    EXPECT_EQ(ReadU32(p + 16), c.count_after);
    DeleteParameter(p);
  }
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundParameterTest, AnEmptyNameKeepsTheSharedBufferAndWithoutListenersNobodyIsCalled) {
  const uint32_t p = NewParameter("");
  EXPECT_EQ(ReadU32(p + 24), kEmptyBuffer);
  const int before = live_blocks_;
  // Destroys without freeing, so the block can still be examined. The head pointer at +8 must read
  // zero afterwards, and the block is then returned by kSoundFree.
  fw::kSoundParameterDestruct(p);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(live_blocks_, before - 1) << "only the head node is freed, no name buffer";
  EXPECT_EQ(ReadU32(p + 8), 0u);
  fw::kSoundFree(p);
}

TEST_F(SoundParameterTest, WithoutMemoryForTheHeadNodeTheSetStaysEmptyAndSafe) {
  // The limit is set before the block is taken, so the one permitted allocation goes to the block
  // and the constructor's request for a head node fails. The empty name matters as well, since it
  // asks for no buffer of its own.
  RefuseAllocationsAfter(1);  // the parameter's block, then nothing
  const uint32_t block = fw::kSoundAlloc(32);
  PlantString(kNames, "");
  fw::kSoundParameterConstruct(block, kNames);
  EXPECT_EQ(ReadU32(block + 8), 0u);
  // With no head node the add is dropped without an error. The store that follows must still reach
  // +28 although there is nobody to tell.
  fw::kAddParameterListener(block, kListenerLow);
  fw::kSoundParameterSetValue(block, 2.0f);
  EXPECT_TRUE(calls_.empty());
  EXPECT_FLOAT_EQ(ReadFloat(block + 28), 2.0f);
  // Lifts the limit before the parameter is deleted. The delete then has to cope with a head
  // pointer that is zero.
  RefuseAllocationsAfter(-1);
  fw::kSoundParameterDelete(block, 1);
  EXPECT_EQ(live_blocks_, 0);
}

// A reference holds its kind at +0, a parameter's address at +4 and a word of its own at +8. The
// case covers the local form, the form that reaches a parameter (kind 2), and two kinds for which
// reads give 0 and writes do nothing.
TEST_F(SoundParameterTest, TruthValueReferencesReachWordsAndParameters) {
  const uint32_t p = NewParameter("flag");
  fw::kAddParameterListener(p, kListenerHigh);
  fw::kAddParameterListener(p, kListenerLow);
  const vdk::GuestPtr<fw::ValueRef> ref{kRef};
  fw::kInitLocalValueRef(ref);
  EXPECT_EQ(fw::kGetValueRefBool(ref), 0u);
  // Only the low byte of the argument counts: 0x1FF is stored as 0xFF. Reading the local word back
  // gives 1, so here any nonzero content is reduced to a truth value.
  fw::kSetValueRefBool(ref, 0x1FF);
  EXPECT_EQ(ReadU32(kRef + 8), 0xFFu);
  EXPECT_EQ(fw::kGetValueRefBool(ref), 1u);

  PlantU32(kRef, 2);
  PlantU32(kRef + 4, p);
  // Planted straight into memory so that no listener is called and calls_ holds just what the
  // reference causes.
  PlantU32(p + 28, 0x00AABBCC);
  // The low byte of 0x102 is 0x02 and goes to the byte at p + 28, the highest of the big-endian
  // word, which turns 0x00AABBCC into 0x02AABBCC. The listeners are told as for any other change.
  fw::kSetValueRefBool(ref, 0x102);
  EXPECT_EQ(ReadU32(p + 28), 0x02AABBCCu) << "one byte stored, the rest untouched";
  EXPECT_EQ(calls_, (Strings{"changed 82C10100 value 2AABBCC", "changed 82C10300 value 2AABBCC"}));
  calls_.clear();
  EXPECT_EQ(fw::kGetValueRefBool(ref), 2u) << "the byte as it is, not reduced to 0 or 1";
  EXPECT_EQ(calls_, (Strings{"read 82C10100", "read 82C10300"}));
  calls_.clear();
  // The parameter's address is still at +4 in both rounds, so it is the kind alone that keeps the
  // value from being touched and the listeners from being called.
  for (uint32_t kind : {0u, 3u}) {
    PlantU32(kRef, kind);
    fw::kSetValueRefBool(ref, 1);
    EXPECT_EQ(fw::kGetValueRefBool(ref), 0u);
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU32(p + 28), 0x02AABBCCu);
  DeleteParameter(p);
}

// ---- The named-object registry.

constexpr uint32_t kType = 0x82C13000;  // a type object whose slot 3 makes parameters
// Slot 3 lies at +12 in the type's table, and the registry calls it to make an object when a name
// is created.
constexpr uint32_t kTypeTable = 0x82C13100;
constexpr uint32_t kMakeParameter = 0x82100410;
constexpr uint32_t kObjectTable = 0x82C13200;  // the made parameters' table: slot 0 deletes
// Objects made with this table differ from the others only in their first word, which is enough
// for the registry to treat them as another class.
constexpr uint32_t kOtherTable = 0x82C13280;   // another class with the same slot 0
constexpr uint32_t kDeleteObject = 0x82100414;

// Runs the registry on real parameters made by a double of the type's slot 3. made_table_ and
// refuse_make_ steer what that double does, and deleted_ lists the names of the deleted objects in
// order. Each case ends by destroying the registry or running its exit routine, because SetUp
// builds it again at the same fixed place.
class SoundParameterRegistryTest : public SoundParameterTest {
 protected:
  void SetUp() override {
    SoundParameterTest::SetUp();
    for (uint32_t slot = 0; slot < 2; ++slot) {
      PlantU32(pb::kSoundParameterRegistryTable + 4 * slot, pb::kSoundParameterRegistrySlots[slot]);
    }
    PlantU32(kType, kTypeTable);
    PlantU32(kTypeTable + 12, kMakeParameter);
    PlantU32(kObjectTable, kDeleteObject);
    PlantU32(kOtherTable, kDeleteObject);
    // The parameter constructor writes its own table to +0, so made_table_ is planted after it.
    // From then on a deletion through slot 0 arrives at the recording double below.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kMakeParameter, [this](uint32_t type, uint32_t name, uint32_t initial) -> uint32_t {
          // Zero stands for an object that could not be made. It is returned before any
          // allocation, so nothing is left to clean up.
          if (refuse_make_) return 0u;
          const uint32_t block = fw::kSoundAlloc(32);
          fw::kSoundParameterConstruct(block, name);
          PlantU32(block, made_table_);
          PlantU32(block + 4, type);
          PlantU32(block + 28, initial);
          return block;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteObject, [this](uint32_t o, uint32_t f) {
      // The name is read before the delete is passed on, because the delete frees the buffer it
      // points to.
      deleted_.push_back(ReadString(ReadU32(o + 24)));
      return fw::kSoundParameterDelete(o, f);
    });
    // Comes last, once the registry's table slots and the type are in place. This first call
    // builds the registry.
    registry_ = pb::kGetSoundParameterRegistry();
  }

  // Each use of a name gets a new address, even for equal text. A lookup that compared addresses
  // and not characters would fail in the cases below.
  uint32_t Name(const std::string& text) {
    const uint32_t at = kNames + 0x800 + 0x40 * texts_++;
    PlantString(at, text);
    return at;
  }
  uint32_t Create(const std::string& name) {
    return pb::kNamedObjectCreateSlot(registry_, Name(name), kType, 0);
  }
  uint32_t Find(const std::string& name) { return pb::kNamedObjectFindSlot(registry_, Name(name)); }

  uint32_t registry_ = 0;
  uint32_t made_table_ = kObjectTable;
  bool refuse_make_ = false;
  int texts_ = 0;
  Strings deleted_;
};

// Bit 0 of the word at 0x82887D54 marks the registry as built. Its set begins at +4 with the head
// node, and the count is at +12. An unchanged head after a second call shows that the set was not
// built over.
TEST_F(SoundParameterRegistryTest, IsBuiltOnceAtItsPlaceWithItsTable) {
  EXPECT_EQ(registry_, 0x82887D40u);
  EXPECT_EQ(ReadU32(0x82887D54) & 1, 1u);
  EXPECT_EQ(ReadU32(registry_), 0x8200BF38u);
  EXPECT_EQ(ReadU32(registry_ + 12), 0u);
  const uint32_t head = ReadU32(registry_ + 4);
  EXPECT_EQ(pb::kGetSoundParameterRegistry(), registry_);
  EXPECT_EQ(ReadU32(registry_ + 4), head) << "the second call builds nothing";
  pb::kSoundParameterRegistryDestruct(registry_);
}

TEST_F(SoundParameterRegistryTest, FindsCreatesAndRemovesByExactName) {
  const uint32_t volume = Create("Volume");
  const uint32_t vol = Create("Vol");
  ASSERT_NE(volume, 0u);
  ASSERT_NE(vol, 0u);
  EXPECT_NE(volume, vol) << "a prefix is a name of its own";
  EXPECT_EQ(Find("Volume"), volume);
  EXPECT_EQ(Find("Vol"), vol);
  EXPECT_EQ(Find("volume"), 0u) << "letter case counts";
  EXPECT_EQ(Find("Volumes"), 0u);
  EXPECT_EQ(ReadU32(registry_ + 12), 2u);
  // Removal returns the number of entries taken out and deletes the object too. The repeated call
  // finds nothing, returns 0 and deletes nothing.
  EXPECT_EQ(pb::kSoundParameterRegistryRemove(registry_, Name("Volume")), 1u);
  EXPECT_EQ(deleted_, Strings{"Volume"});
  EXPECT_EQ(Find("Volume"), 0u);
  EXPECT_EQ(pb::kSoundParameterRegistryRemove(registry_, Name("Volume")), 0u);
  EXPECT_EQ(deleted_, Strings{"Volume"});
  // Takes the address of the set inside the registry, hence + 4, and not the registry itself. An
  // unknown name leaves the count alone: two created, one removed, one left.
  EXPECT_EQ(pb::SoundParameterRegistryErase(registry_ + 4, Name("Nothing")), 0u);
  EXPECT_EQ(ReadU32(registry_ + 12), 1u);
  pb::kSoundParameterRegistryDestruct(registry_);
  EXPECT_EQ(live_blocks_, 0);
}

// The type is asked for an object before the name turns out to be taken, so each failed insertion
// has a new object to delete. The two entries in deleted_ are those surplus objects; the recorded
// one stays until the registry is destroyed.
TEST_F(SoundParameterRegistryTest, ATakenNameGivesTheRecordedObjectOfTheSameClassAndLeaksNothing) {
  const uint32_t first = Create("Music");
  const int live = live_blocks_;
  EXPECT_EQ(Create("Music"), first) << "the recorded object answers; the new one is deleted";
  EXPECT_EQ(live_blocks_, live);
  made_table_ = kOtherTable;
  EXPECT_EQ(Create("Music"), 0u) << "an object of another class is no answer";
  EXPECT_EQ(live_blocks_, live);
  EXPECT_EQ(deleted_, (Strings{"Music", "Music"}));
  EXPECT_EQ(Find("Music"), first);
  pb::kSoundParameterRegistryDestruct(registry_);
}

TEST_F(SoundParameterRegistryTest, NoObjectOrNoNodeMeansNothingIsRecorded) {
  refuse_make_ = true;
  EXPECT_EQ(Create("Voice"), 0u);
  refuse_make_ = false;
  // The object is made, then the node cannot be: the object goes again.
  const int live = live_blocks_;
  // Creation takes four allocations here, with the node as the fourth. After the third the object
  // is complete but unrecorded, and unless it were deleted its three blocks would show up in
  // live_blocks_.
  RefuseAllocationsAfter(3);  // the block, its listener head and its name; not the node
  EXPECT_EQ(Create("Voice"), 0u);
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(live_blocks_, live);
  EXPECT_EQ(Find("Voice"), 0u);
  EXPECT_EQ(ReadU32(registry_ + 12), 0u);
  pb::kSoundParameterRegistryDestruct(registry_);
}

// The names are created out of order so that alphabetical deletion can't come from the order of
// creation. Afterwards the head pointer and the count read zero, and no block is left.
TEST_F(SoundParameterRegistryTest, AtExitEveryObjectIsDeletedOnceInNameOrder) {
  for (const char* name : {"delta", "alpha", "charlie", "bravo"})
    Create(name);
  pb::kSoundParameterRegistryAtExit();
  EXPECT_EQ(deleted_, (Strings{"alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(ReadU32(registry_ + 4), 0u);
  EXPECT_EQ(ReadU32(registry_ + 12), 0u);
  EXPECT_EQ(live_blocks_, 0);
}

// ---- Combiners.

constexpr uint32_t kOwner = 0x82C14000;  // receives the combined value through slot 1
constexpr uint32_t kOwnerTable = 0x82C14100;
constexpr uint32_t kOwnerMessage = 0x82100420;
constexpr uint32_t kCombiner = 0x82C15000;
// The image's words in the combiner tables' slots (shared slots hold one address).
constexpr uint32_t kSlotWords[] = {0x82100500, 0x82100504, 0x82100508, 0x8210050C, 0x82100510};
// The sum and product tables hold the same words in slots 0 to 4 and differ in slot 5, at +20. The
// base table gets no slot 5 here.
constexpr uint32_t kSumSlot5 = 0x82100514;
constexpr uint32_t kProductSlot5 = 0x82100518;

// Gives a combiner real parameters as inputs and an owner that writes down each report as "message
// word value". The message is 10 for the sum and 16 for the product, so a report also tells which
// combiner sent it.
class SoundParameterCombinerTest : public SoundParameterTest {
 protected:
  void SetUp() override {
    SoundParameterTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    for (uint32_t table :
         {pb::kCombinerBaseTable, pb::kSumCombinerTable, pb::kProductCombinerTable}) {
      for (uint32_t slot = 0; slot < 5; ++slot)
        PlantU32(table + 4 * slot, kSlotWords[slot]);
    }
    PlantU32(pb::kSumCombinerTable + 20, kSumSlot5);
    PlantU32(pb::kProductCombinerTable + 20, kProductSlot5);
    BindRegisteredSlots();
    PlantU32(kOwner, kOwnerTable);
    PlantU32(kOwnerTable + 4, kOwnerMessage);
    // The record is read during the call: a word at +0 and the combined float at +4. Only the text
    // is kept, so the record need not outlive the call.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kOwnerMessage, [this](uint32_t, uint32_t message, uint32_t record) {
          reports_.push_back(
              fmt::format("{} {} {}", message, ReadU32(record), ReadFloat(record + 4)));
        });
  }
  // The value is planted directly, which is enough for a new parameter that has no listeners yet.
  uint32_t Input(const std::string& name, float value) {
    const uint32_t p = NewParameter(name);
    PlantFloat(p + 28, value);
    return p;
  }

  Strings reports_;
};

// With base 1, the sum is 1 + 0.5 + 0.25 = 1.75 and the product 1 * 0.5 * 0.25 = 0.125. Both
// rounds use the same two inputs and the same combiner place, so the first round must leave the
// inputs as it found them.
TEST_F(SoundParameterCombinerTest, SumAndProductCombineTheBaseWithTheInputsCurrentValues) {
  const uint32_t a = Input("a", 0.5f);
  const uint32_t b = Input("b", 0.25f);
  struct Case {
    std::function<uint32_t(uint32_t, uint32_t)> construct;
    uint32_t table;
    float start;
    std::string report;
  };
  const Case cases[] = {
      {[](uint32_t c, uint32_t o) { return pb::kSumCombinerConstruct(c, o); },
       pb::kSumCombinerTable, 0.0f, "10 2 1.75"},
      {[](uint32_t c, uint32_t o) { return pb::kProductCombinerConstruct(c, o); },
       pb::kProductCombinerTable, 1.0f, "16 2 0.125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    reports_.clear();
    c.construct(kCombiner, kOwner);
    EXPECT_EQ(ReadU32(kCombiner), c.table);
    EXPECT_EQ(ReadU32(kCombiner + 4), kOwner);
    // Both floats start at the value that leaves the combination unchanged, 0 for a sum and 1 for
    // a product.
    EXPECT_EQ(ReadFloat(kCombiner + 24), c.start);
    EXPECT_EQ(ReadFloat(kCombiner + 28), c.start);
    EXPECT_EQ(ReadU8(kCombiner + 32), 0);
    pb::kCombinerAddInputSlot(kCombiner, b, 9.0f);  // the stored value is never used
    pb::kCombinerAddInputSlot(kCombiner, a, 9.0f);
    pb::kCombinerSetBaseValue(kCombiner, 1.0f);
    EXPECT_EQ(reports_.back(), c.report);
    // An input's change reaches the combiner as its listener.
    fw::kSoundParameterSetValue(a, 0.0f);
    // Restores the input to 0.5, which brings the first report back and also prepares the input
    // for the next round.
    fw::kSoundParameterSetValue(a, 0.5f);
    EXPECT_EQ(reports_.back(), c.report);
    EXPECT_EQ(reports_.size(), 5u) << "each add, the base and both changes report once";
    pb::kSoundParameterCombinerDestruct(kCombiner);
    // The destructor leaves the base table behind in the combiner's first word, whichever of the
    // two kinds was built.
    EXPECT_EQ(ReadU32(kCombiner), pb::kCombinerBaseTable);
    EXPECT_EQ(ReadU32(a + 16), 0u) << "the combiner no longer listens";
    EXPECT_EQ(ReadU32(b + 16), 0u);
  }
  DeleteParameter(a);
  DeleteParameter(b);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundParameterCombinerTest, WithoutInputsTheBaseIsReportedAndAnInputIsAddedOnce) {
  pb::kSumCombinerConstruct(kCombiner, kOwner);
  pb::kCombinerSetBaseValue(kCombiner, 3.0f);
  EXPECT_EQ(reports_, Strings{"10 2 3"});
  const uint32_t a = Input("a", 1.0f);
  pb::kCombinerAddInputSlot(kCombiner, a, 1.0f);
  pb::kCombinerAddInputSlot(kCombiner, a, 2.0f);  // already an input: one entry, still recomputed
  // The input set starts at +8 and its count lies 8 bytes further, at +16. The second add changes
  // neither the count nor the sum: 3 + 1 stays 4, and the 2.0 passed in has no effect.
  EXPECT_EQ(ReadU32(kCombiner + 8 + 8), 1u);
  EXPECT_EQ(reports_, (Strings{"10 2 3", "10 2 4", "10 2 4"}));
  pb::kCombinerRemoveInputSlot(kCombiner, 0x82C10500);  // not an input: still recomputes
  EXPECT_EQ(reports_.back(), "10 2 4");
  pb::kCombinerRemoveInputSlot(kCombiner, a);
  EXPECT_EQ(reports_.back(), "10 2 3");
  EXPECT_EQ(ReadU32(a + 16), 0u);
  pb::kSoundParameterCombinerDestruct(kCombiner);
  DeleteParameter(a);
}

// No base is set, so the product's starting 1 applies: 1 * 0.5 * 4 = 2. When b is destroyed its
// listeners hear of it, the combiner drops the entry, and 1 * 0.5 remains.
TEST_F(SoundParameterCombinerTest, AnInputThatIsDestroyedIsDroppedAndTheRestRecombined) {
  pb::kProductCombinerConstruct(kCombiner, kOwner);
  const uint32_t a = Input("a", 0.5f);
  const uint32_t b = Input("b", 4.0f);
  pb::kCombinerAddInputSlot(kCombiner, a, 0.0f);
  pb::kCombinerAddInputSlot(kCombiner, b, 0.0f);
  EXPECT_EQ(reports_.back(), "16 2 2");
  DeleteParameter(b);
  EXPECT_EQ(reports_.back(), "16 2 0.5");
  EXPECT_EQ(ReadU32(kCombiner + 16), 1u);
  pb::kSoundParameterCombinerDestruct(kCombiner);
  DeleteParameter(a);
  EXPECT_EQ(live_blocks_, 0);
}

// Without memory for the input's node the combiner must not stay among the parameter's
// listeners: its destructor unregisters only the inputs it holds, and the parameter would call a
// combiner that is gone.
TEST_F(SoundParameterCombinerTest, AnInputThatCannotBeRecordedLeavesNoRegistration) {
  pb::kSumCombinerConstruct(kCombiner, kOwner);
  const uint32_t a = Input("a", 1.0f);
  // Adding an input first registers the combiner with the parameter and then records the input.
  // One permitted allocation lets the first step succeed and the second fail, so the registration
  // has to be undone.
  RefuseAllocationsAfter(1);  // the listener set's node; not the input's
  pb::kCombinerAddInputSlot(kCombiner, a, 0.0f);
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(ReadU32(kCombiner + 16), 0u) << "no input recorded";
  EXPECT_EQ(ReadU32(a + 16), 0u) << "and the combiner no longer listens to the parameter";
  pb::kSoundParameterCombinerDestruct(kCombiner);
  // Discards what the add and the destruction reported, so that any line appearing after the next
  // store would have to come from the destroyed combiner.
  reports_.clear();
  fw::kSoundParameterSetValue(a, 2.0f);
  EXPECT_TRUE(reports_.empty());
  DeleteParameter(a);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundParameterCombinerTest, DestructionUnregistersFromEveryInputInAscendingOrder) {
  pb::kSumCombinerConstruct(kCombiner, kOwner);
  const uint32_t inputs[] = {Input("x", 1.0f), Input("y", 1.0f), Input("z", 1.0f)};
  for (uint32_t p : inputs)
    pb::kCombinerAddInputSlot(kCombiner, p, 0.0f);
  std::vector<uint32_t> removed;
  // Notes the parameter and then forwards to the function itself, so the listeners really are
  // removed and the counts checked below fall to zero.
  RegisterDouble(fw::kRemoveParameterListener, [&](uint32_t parameter, uint32_t listener) {
    EXPECT_EQ(listener, kCombiner);
    removed.push_back(parameter);
    fw::RemoveParameterListener(parameter, listener);
  });
  pb::kSoundParameterCombinerDestruct(kCombiner);
  std::vector<uint32_t> ascending(std::begin(inputs), std::end(inputs));
  // The order of the input addresses is up to the allocator, so the expected order is found by
  // sorting and not taken from the order of creation.
  std::sort(ascending.begin(), ascending.end());
  EXPECT_EQ(removed, ascending);
  for (uint32_t p : inputs)
    EXPECT_EQ(ReadU32(p + 16), 0u);
  for (uint32_t p : inputs)
    DeleteParameter(p);
}

}  // namespace
