// SoundString: exactly sized buffers or the shared empty buffer, assignment that may read its own
// text, the name order, formatted assignment through the 512-byte buffer, and refused memory.
#include <string>
#include <vector>

#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "sound_memory_fixture.h"

namespace tavo::sound::framework {
namespace {

using SoundStringTest = SoundMemoryTest;

// The words and the planted texts lie 0x1000 apart, so short texts at kText cannot run into either
// string word.
constexpr uint32_t kWord = SoundMemoryTest::kScratch;
constexpr uint32_t kOther = SoundMemoryTest::kScratch + 0x1000;
constexpr uint32_t kText = SoundMemoryTest::kScratch + 0x2000;

TEST_F(SoundStringTest, EmptyTextsShareTheEmptyBufferAndOthersOwnExactBlocks) {
  const SoundStringPtr empty = MakeString(kWord, "");
  EXPECT_EQ(empty->text, kEmptyBuffer);
  kSoundStringRelease(empty);  // frees nothing (a bad free would be reported)

  const SoundStringPtr abc = MakeString(kOther, "abc");
  ASSERT_NE(abc->text, kEmptyBuffer);
  EXPECT_TRUE(IsLive(abc->text));
  EXPECT_EQ(ReadBytes(abc->text, 4), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
  // The address is kept because the later check needs the block itself, whatever the word holds
  // after the release.
  const uint32_t block = abc->text;
  kSoundStringRelease(abc);
  EXPECT_FALSE(IsLive(block));
  EXPECT_EQ(abc->text, block);  // the word itself is not cleared
}

TEST_F(SoundStringTest, CopiesMakeTheirOwnBlockAndANullWordCopiesAsEmpty) {
  const SoundStringPtr source = MakeString(kWord, "name");
  const SoundStringPtr copy(kOther);
  kSoundStringCopy(copy, source);
  // Separate blocks are what make it valid to release both strings below; a shared block would be
  // freed twice.
  EXPECT_NE(copy->text, source->text);
  EXPECT_EQ(Text(copy), "name");
  kSoundStringRelease(copy);
  kSoundStringRelease(source);

  // The copy's word still holds the address of its released block here. kSoundStringCopy therefore
  // has to treat its target as raw storage, while kSoundStringAssignString, called next, finds a
  // proper string to replace.
  PlantU32(kWord, 0);
  kSoundStringCopy(copy, source);
  EXPECT_EQ(copy->text, kEmptyBuffer);
  kSoundStringAssignString(copy, source);
  EXPECT_EQ(copy->text, kEmptyBuffer);
}

TEST_F(SoundStringTest, AssignmentMayReadTheStringsOwnText) {
  const SoundStringPtr string = MakeString(kWord, "abcdef");
  const uint32_t old = string->text;
  // The source lies inside the block that is being replaced, so the new text must be copied out
  // before the old block is freed. Two characters into "abcdef" starts "cdef".
  kSoundStringAssign(string, old + 2);
  EXPECT_EQ(Text(string), "cdef");
  EXPECT_FALSE(IsLive(old));
  // Reads from the string's own block again: one past the start of "cdef", three characters, gives
  // "def".
  SoundStringAssignCounted(string, string->text + 1, 3);
  EXPECT_EQ(Text(string), "def");
  kSoundStringRelease(string);
}

TEST_F(SoundStringTest, AssigningAnEmptyValueReleasesTheOldBlock) {
  const SoundStringPtr string = MakeString(kWord, "old");
  const SoundStringPtr empty = MakeString(kOther, "");
  // Runs the three assignment forms through one loop; the lambdas capture nothing, so they convert
  // to plain function pointers.
  struct Step {
    const char* name;
    void (*assign)(SoundStringPtr target, SoundStringPtr empty);
  };
  const Step steps[] = {
      {"text", [](SoundStringPtr t, SoundStringPtr e) { kSoundStringAssign(t, e->text); }},
      {"string", [](SoundStringPtr t, SoundStringPtr e) { kSoundStringAssignString(t, e); }},
      {"counted",
       [](SoundStringPtr t, SoundStringPtr e) { SoundStringAssignCounted(t, e->text, 0); }},
  };
  for (const Step& step : steps) {
    PlantString(kText, "old");
    // Each step leaves the string on the shared buffer, so it needs a new owned block before the
    // next form can show that it frees one.
    kSoundStringAssign(string, kText);
    const uint32_t old = string->text;
    step.assign(string, empty);
    EXPECT_EQ(string->text, kEmptyBuffer) << step.name;
    EXPECT_FALSE(IsLive(old)) << step.name;
  }
}

TEST_F(SoundStringTest, LongTextsAreCopiedWholeWithTheirTerminator) {
  // 70,000 characters: a 16-bit count would copy 4,464 bytes and no terminator.
  const std::string text(70000, 'x');
  PlantString(kScratch + 0x10000, text);
  const SoundStringPtr source = kSoundStringFromCString(SoundStringPtr(kWord), kScratch + 0x10000);
  const SoundStringPtr copy(kOther);
  kSoundStringCopy(copy, source);
  // The limit of 80000 lies above the length, so a copy without its terminator could read on and
  // fail the comparison.
  EXPECT_EQ(ReadString(copy->text, 80000), text);
  // The short text makes the copy differ from its source, so the assignment that follows has to
  // bring in the long text again.
  PlantString(kText, "short");
  kSoundStringAssign(copy, kText);
  kSoundStringAssignString(copy, source);
  EXPECT_EQ(ReadString(copy->text, 80000), text);
  kSoundStringRelease(copy);
  kSoundStringRelease(source);
}

TEST_F(SoundStringTest, RefusedMemoryLeavesEveryOperationWithTheEmptyString) {
  // Made before the refusal starts, so that there is an owned block for the last assignment to
  // give back.
  const SoundStringPtr held = MakeString(kOther, "held");
  const uint32_t held_block = held->text;
  RefuseSoundAlloc();
  PlantString(kText, "text");
  const SoundStringPtr string(kWord);
  kSoundStringFromCString(string, kText);
  EXPECT_EQ(string->text, kEmptyBuffer);
  kSoundStringCopy(string, held);
  EXPECT_EQ(string->text, kEmptyBuffer);
  kSoundStringAssign(string, kText);
  EXPECT_EQ(string->text, kEmptyBuffer);
  SoundStringAssignCounted(string, kText, 4);
  EXPECT_EQ(string->text, kEmptyBuffer);
  // Assigns the string to itself with no memory to be had: the copy is refused and the old text is
  // released all the same.
  kSoundStringAssignString(held, held);
  EXPECT_EQ(held->text, kEmptyBuffer);
  EXPECT_FALSE(IsLive(held_block));  // the old text is still given back
  // Five operations made one refused request each, and each asked for four characters plus a
  // terminator, which is 5 bytes.
  EXPECT_EQ(refused_, 5);
  EXPECT_EQ(refused_size_, 5u);
}

TEST_F(SoundStringTest, ACountWhoseBlockSizeWrapsGivesTheEmptyString) {
  // length + 1 is 0 in 32 bits: no zero-byte block holding an unterminated text.
  const SoundStringPtr string = MakeString(kWord, "old");
  const uint32_t old = string->text;
  SoundStringAssignCounted(string, kText, 0xFFFFFFFF);
  EXPECT_EQ(string->text, kEmptyBuffer);
  EXPECT_FALSE(IsLive(old));
}

TEST_F(SoundStringTest, TheSharedEmptyBufferIsNeverFreed) {
  // The buffer is image data: the memory manager must never be handed it.
  std::vector<uint32_t> freed;
  // Takes the place of the free function, so it notes the address and then passes the block on.
  // SoundMemoryFree takes the address of a guest word that holds the block, hence the stack copy.
  RegisterDouble(kSoundFree, [&freed](uint32_t block) {
    freed.push_back(block);
    vdk::guest::StackLocal<vdk::be_u32> copy;
    *copy = block;
    engine::memory::SoundMemoryFree(copy.ptr());
  });
  const SoundStringPtr string = MakeString(kWord, "");
  const SoundStringPtr empty = MakeString(kOther, "");
  PlantString(kText, "");
  kSoundStringRelease(string);
  kSoundStringAssign(string, kText);
  kSoundStringAssignString(string, empty);
  SoundStringAssignCounted(string, kText, 0);
  SoundStringFormat(string, kText, vdk::guest::VarArgs::FromHost({}));
  // The word still points at the shared buffer after each release, so destroying and then deleting
  // the same string is valid here. Flag 0 matters as well: the word lies in scratch memory and is
  // no heap block.
  SoundStringDestroy(0, string);
  SoundStringDelete(string, 0);
  EXPECT_EQ(string->text, kEmptyBuffer);
  EXPECT_EQ(freed, std::vector<uint32_t>{});
}

TEST_F(SoundStringTest, InitEmptyDoesNotLookAtTheOldValue) {
  const SoundStringPtr string = MakeString(kWord, "kept");
  const uint32_t block = string->text;
  // Initialising writes the word without releasing, so it fits only storage that owns no text. The
  // block made above stays live and the test has to free it.
  SoundStringInitEmpty(string);
  EXPECT_EQ(string->text, kEmptyBuffer);
  EXPECT_TRUE(IsLive(block));
  kSoundFree(block);
}

TEST_F(SoundStringTest, DeleteFreesTheObjectOnlyWithBitZero) {
  // The value 3 shows that bit 0 is tested alone: a comparison of the whole flag word with 1 would
  // keep that object.
  for (const uint32_t flags : {0u, 1u, 3u}) {
    const uint32_t object = vdk::crt::OperatorNew(4);
    // The fresh object holds no usable text yet, so it is built as an empty string before anything
    // is assigned to it.
    const SoundStringPtr string = kSoundStringFromCString(SoundStringPtr(object), kEmptyBuffer);
    PlantString(kText, "abc");
    kSoundStringAssign(string, kText);
    const uint32_t block = string->text;
    // The address comes back even when the object's memory has just been freed, so it serves for
    // comparison only.
    EXPECT_EQ(SoundStringDelete(string, flags).address(), object);
    EXPECT_FALSE(IsLive(block)) << flags;
    EXPECT_EQ(IsLive(object), (flags & 1) == 0) << flags;
    if ((flags & 1) == 0) vdk::crt::OperatorDelete(object);
  }
}

TEST_F(SoundStringTest, NamesOrderAsUnsignedBytes) {
  struct Case {
    std::string first;
    std::string second;
    bool less;
  };
  // The pair 0x7F and 0x80 settles the signedness: as signed bytes 0x80 would be -128 and sort
  // first. "Z" (0x5A) before "a" (0x61) shows that case is not folded.
  const Case cases[] = {
      {"a", "b", true},        {"b", "a", false}, {"ab", "abc", true}, {"abc", "ab", false},
      {"same", "same", false}, {"", "a", true},   {"", "", false},     {"\x7F", "\x80", true},
      {"\x80", "\x7F", false}, {"Z", "a", true},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.first);
    PlantString(kText + 0x100, c.second);
    EXPECT_EQ(SoundNameLess(0, kText, kText + 0x100), c.less) << c.first << " < " << c.second;
  }
}

class SoundStringFormatTest : public SoundStringTest {
 protected:
  // The format is planted at kText itself, so text arguments have to lie elsewhere; the tests put
  // them at kText + 0x200 or + 0x800.
  void Format(SoundStringPtr string, std::string_view format,
              std::initializer_list<vdk::guest::VarArg> args) {
    PlantString(kText, format);
    SoundStringFormat(string, kText, vdk::guest::VarArgs::FromHost(args));
  }
};

TEST_F(SoundStringFormatTest, FormatsThroughTheSharedBuffer) {
  PlantString(kText + 0x200, "xy");
  const SoundStringPtr string = MakeString(kWord, "old");
  const uint32_t old = string->text;
  Format(string, "%d-%s", {7, kText + 0x200});
  EXPECT_EQ(Text(string), "7-xy");
  EXPECT_FALSE(IsLive(old));
  EXPECT_EQ(ReadString(kSoundFormatBuffer), "7-xy");

  // The same through a guest argument list: 8-byte slots, a word in the second half.
  constexpr uint32_t kList = kText + 0x400;
  // Guest memory is big-endian, so a 64-bit 42 leaves 0 in the first word of the slot and 42 in
  // the second.
  PlantU64(kList, 42);
  PlantU64(kList + 8, kText + 0x200);
  PlantString(kText, "<%u:%s>");
  SoundStringFormatV(string, kText, kList);
  EXPECT_EQ(Text(string), "<42:xy>");
  kSoundStringRelease(string);
}

TEST_F(SoundStringFormatTest, AnEmptyResultTakesTheSharedBuffer) {
  const SoundStringPtr string = MakeString(kWord, "old");
  const uint32_t old = string->text;
  Format(string, "%s", {kEmptyBuffer});
  EXPECT_EQ(string->text, kEmptyBuffer);
  EXPECT_FALSE(IsLive(old));
}

TEST_F(SoundStringFormatTest, TextsOf512OrMoreLeaveTheStringAsItWas) {
  const SoundStringPtr string = MakeString(kWord, "old");
  // 511 characters and a terminator fill the 512-byte buffer exactly, which makes this the longest
  // result that is taken.
  const std::string fits(511, 'f');
  PlantString(kText + 0x800, fits);
  Format(string, "%s", {kText + 0x800});
  EXPECT_EQ(Text(string), fits);
  // From 512 on, the terminator no longer fits. The string keeps the 511 characters of the last
  // good call and is neither cut short nor emptied.
  for (const size_t length : {512u, 513u, 2000u}) {
    PlantString(kText + 0x800, std::string(length, 'g'));
    Format(string, "%s", {kText + 0x800});
    EXPECT_EQ(Text(string), fits) << length;
  }
  const uint32_t before = string->text;
  // A null format counts as a failed one: the comparison of the text word shows that the block was
  // not even replaced.
  SoundStringFormat(string, 0, vdk::guest::VarArgs::FromHost({}));
  SoundStringFormatV(string, 0, 0);
  EXPECT_EQ(string->text, before);
  kSoundStringRelease(string);
}

}  // namespace
}  // namespace tavo::sound::framework
