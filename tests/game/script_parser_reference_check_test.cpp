// The reference check's test opening of a file the parser has no record for: an error raised while
// the file's head is read leaves no handle open and no block of the check's record behind.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/references/check.h"
#include "script_parser_analysis_fixture.h"

namespace tavo::script::parser::test {
namespace {

TEST_F(AnalysisTest, AHeadRefusedDuringTheTestOpeningLeavesNothingOpen) {
  // A binary head whose dictionary count (0x8000) is refused while the file is opened.
  PlantFile("bad.scb", std::string("TVSCRB") + std::string("\x80\x00", 2));
  const uint32_t blocks = vdk::heap::ProcessHeap()->Stats().live_blocks;
  EXPECT_EQ(CheckScriptReference(Str(GamePath("bad.scb"))), 0u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].code, 49u);
  EXPECT_EQ(FileRecord(GamePath("bad.scb")), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, blocks)
      << "the check's stream was not released";
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo::script::parser::test
