// Array arguments of kind r: each pair of a script reference and its option letters analyses the
// reference with the flags the last letter selects (f forces, n does not), and each element is the
// analysis's result.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/lines/arguments.h"
#include "script_parser_analysis_fixture.h"

namespace tavo::script::parser::test {
namespace {

using namespace std::string_literals;

// The five values of a section entry (SectionEntry +738), which an analysis returns.
constexpr uint32_t kEntryValues = 738;

class FileListTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    PlantFile("a.scr", "{Level:a\n  Name (\"1\")\n}\n");
    PlantFile("b.scr", "{Level:b\n  Name (\"2\")\n}\n");
    AddType("Level", 1, "L");
  }
  // A stored list (texts each ended by 0, the list by an empty text) in guest memory.
  uint32_t List(const std::string& bytes) {
    const uint32_t address = Scratch(static_cast<uint32_t>(bytes.size()) + 1);
    PlantBytes(address, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return address;
  }
  uint32_t EntryValues(const std::string& reference) {
    const uint32_t entry = LookupSectionEntry(Str(reference), 0).address();
    return entry == 0 ? 0 : entry + kEntryValues;
  }
};

TEST_F(FileListTest, TheLastOptionLetterDecidesWhetherTheAnalysisIsForced) {
  const std::string a = GamePath("a.scr^Level:a"), b = GamePath("b.scr^Level:b");
  Analyse(a);
  Analyse(b);
  ASSERT_TRUE(errors_.empty());
  trace_.clear();
  // a with fn: not forced, found analysed before; b with Nf: forced, walked again.
  const uint32_t header = List("ar\0\0"s);
  const uint32_t arguments = List(a + "\0fn\0"s + b + "\0Nf\0\0"s);
  const uint32_t array = Scratch(12);
  ConvertArguments(header, arguments, array);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(trace_, (std::vector<Event>{{"L", kAlready, "a", {}},
                                        {"L", kBegins, "b", {}},
                                        {"L", kEntry, "Name", {"2"}},
                                        {"L", kEnds, "b", {}}}));
  // Two files; the elements are the analyses' results, in pair order.
  EXPECT_EQ(ReadU32(ReadU32(array)), 2u);
  const uint32_t data = ReadU32(array + 4);
  EXPECT_EQ(ReadU32(data), EntryValues(a));
  EXPECT_EQ(ReadU32(data + 4), EntryValues(b));
  EXPECT_NE(ReadU32(data), 0u);
  EXPECT_EQ(ReadU32(array + 8), 0u);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavo::script::parser::test
