// A file analysed from inside a binary block whose end the file's high-water mark has already
// reached: the rest of the block is not skipped again and its close count not read again.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/lines/binary_lines.h"
#include "script/parser/recovery/level_stack.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

using IncludedFileTest = StreamTest;

TEST_F(IncludedFileTest, ABlockTheHighWaterMarkHasReachedIsNotPassedAgain) {
  PlantFile("inc.txt", "");
  // The block starts at byte 8 and holds 10 bytes (its end, 18, is its close count 0xFF); 3 of
  // them are read. Marks at the block's end and beyond it.
  for (const uint32_t high_water : {18u, 30u}) {
    SCOPED_TRACE(high_water);
    const uint32_t file =
        OpenFile("outer" + std::to_string(high_water) + ".bin",
                 Binary(Bytes({'c', 'c', 'c', 's', 's', 's', 's', 's', 's', 0xFF, 'n'})));
    uint32_t level = 0;
    ASSERT_TRUE(Guarded([&] { level = PushParseLevel().address(); }));
    PlantU32(level + kLevelFileOffset, file);
    PlantU32(level + kLevelBytePositionOffset, 8);
    ReadStreamBytes(StreamPtr(file), 3, Scratch(4));
    PlantU32(StreamOf(file) + kStreamBlockSize, 10);
    PlantU32(StreamOf(file) + kStreamConsumed, 3);
    PlantU32(StreamOf(file) + kStreamPendingCloses, 0xFFFFFFFF);
    PlantU32(file + kFileHighWaterPositionOffset, high_water);
    ASSERT_TRUE(Guarded([&] { AnalyseIncludedFile(Str(GamePath("inc.txt"))); }));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ReadU32(file + kFileHighWaterPositionOffset), high_water);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(StreamOf(file) + kStreamPendingCloses)), -1)
        << "the close count was read again";
    EXPECT_EQ(ReadU32(level + kLevelBytePositionOffset), 8u);
    EXPECT_EQ(Consumed(file), 3u);
    EXPECT_EQ(Avail(file), 0);
    EXPECT_EQ(vdk::files::Lseek(Handle(file), 0, vdk::files::kSeekCur), 11);  // P + C
    Guarded([] { PopParseLevel(); });
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
