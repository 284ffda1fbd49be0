// The thirty-method service's method table: every row as the service's protocol states it (in
// forms in wire order, result kind, out forms), the method and reply words, and the fixed and
// least sizes of requests and replies that follow from the value forms.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "online/remote_calls/remote_calls_api.h"

namespace {

namespace rc = tavo::online::remote_calls;
using rc::ValueForm;

// The labels are the vocabulary of kRows, so renaming one here means renaming it in those rows as
// well.
const char* FormName(ValueForm form) {
  switch (form) {
    case ValueForm::kByte: return "byte";
    case ValueForm::kU32: return "u32";
    case ValueForm::kU64: return "u64";
    case ValueForm::kBool: return "bool";
    case ValueForm::kString: return "string";
    case ValueForm::kObject: return "object";
    case ValueForm::kTwoWordRecord: return "pair";
    case ValueForm::kMethod7Record: return "record";
    case ValueForm::kU32List: return "u32 list";
    case ValueForm::kHolderList: return "object list";
    case ValueForm::kIdStringList: return "entry list";
  }
  // Reached only by a value outside the cases above; no expected row contains "?", so such a form
  // shows up as a row mismatch.
  return "?";
}

// Joins the first `count` forms in wire order, so the caller's count decides how far the array is
// read. An empty list becomes "-", which keeps all three columns of a row present.
std::string Forms(const ValueForm* forms, uint32_t count) {
  if (count == 0) return "-";
  std::string text;
  // The std::string around the name is what makes the + a concatenation, since the separator alone
  // is a plain character pointer.
  for (uint32_t i = 0; i < count; ++i) text += (i ? ", " : "") + std::string(FormName(forms[i]));
  return text;
}

// "in | kind | out", the service's method table row by row.
constexpr const char* kRows[30] = {
    "string, string, u32, string | R | -",
    "u32 | V | -",
    "u32, u64, string | R | -",
    "string | B | -",
    "u32 | B | -",
    "u32 | V | string",
    "- | R | record",
    "- | B | object",
    "u32 | B | object",
    "u32 list | B | object list",
    "string | R | -",
    "string | R | -",
    "object, object | R | -",
    "u32, string, pair | V | entry list",
    "u32, u64, string | V | -",
    "u32, u64, string | V | -",
    "string | V | -",
    "u32 | V | string",
    "u32 | V | u64, u64, u64",
    "- | B | -",
    "string, string, u32, string, object, object | V | -",
    "- | V | record, object, object",
    "string, string, object, object | V | -",
    "string, string, string | V | -",
    "u32, string, pair | V | entry list",
    "string, string, u32, string, object | V | u32",
    "string, string, u32, string, object | V | u32",
    "byte, string, string, u32, string, u64 | R | -",
    "u32 | B | -",
    "- | B | -",
};

TEST(OnlineService30MethodTableTest, EveryRowIsTheServicesProtocol) {
  for (uint32_t n = 1; n <= 30; ++n) {
    const rc::Service30Method* method = rc::FindService30Method(n);
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(method, nullptr) << n;
    EXPECT_EQ(method->number, n);
    EXPECT_EQ(method->operation_after_dispatcher, n);
    // Any return form other than kResult and kBool is shown as 'V', so a further form would need
    // its own letter to be told apart here.
    const char kind = method->returns == rc::ReturnForm::kResult ? 'R'
                      : method->returns == rc::ReturnForm::kBool ? 'B'
                                                                 : 'V';
    // Method 6, for example, gives "u32 | V | string", which is compared with kRows[5].
    const std::string row = Forms(method->in.data(), method->in_count) + " | " + kind + " | " +
                            Forms(method->out.data(), method->out_count);
    EXPECT_EQ(row, kRows[n - 1]) << "method " << n;
  }
}

TEST(OnlineService30MethodTableTest, MethodAndReplyWords) {
  struct Case {
    uint32_t word;
    bool found;
    uint32_t method;
  };
  // Only the lower sixteen bits count: 0x1001E gives 30 and 0xFFFF0000 gives 0. The conversion
  // does no range check, so 31 comes back as 31 and it is the lookup that finds no row for it.
  const Case cases[] = {{0, false, 0},         {31, false, 31},      {1, true, 1},
                        {30, true, 30},        {0x1001E, true, 30},  {0x1000A, true, 10},
                        {0x10004, true, 4},    {0xFFFF0000, false, 0}};
  for (const Case& c : cases) {
    const uint32_t method = rc::Service30MethodOfWord(c.word);
    EXPECT_EQ(method, c.method) << std::hex << c.word;
    EXPECT_EQ(rc::FindService30Method(method) != nullptr, c.found) << std::hex << c.word;
  }
  EXPECT_EQ(rc::Service30ReplyWord(1), 0x8001u);
  EXPECT_EQ(rc::Service30ReplyWord(10), 0x800Au);
  EXPECT_EQ(rc::Service30ReplyWord(30), 0x801Eu);
  struct Reply {
    uint32_t word;
    uint32_t method;
  };
  // Here the whole word has to match: 0x18001 gives 0 although its lower half is the reply word of
  // method 1. Zero stands for no method, as numbering starts at 1.
  const Reply replies[] = {{0x8000, 0}, {0x8001, 1},  {0x800E, 14}, {0x801E, 30},
                           {0x801F, 0}, {0x0001, 0},  {0x18001, 0}, {0xFFFFFFFF, 0}};
  for (const Reply& r : replies) {
    EXPECT_EQ(rc::Service30MethodOfReplyWord(r.word), r.method) << std::hex << r.word;
  }
}

TEST(OnlineService30MethodTableTest, SizesFollowFromTheValueForms) {
  // Reply bodies: method 2 is its word alone (02 80 00 00), method 30 its word and the bool
  // byte, method 19 its word and three u64 (28 bytes), methods 26 and 27 their word and a u32.
  struct Case {
    uint32_t method;
    uint32_t least_request;
    uint32_t least_reply;
  };
  // Each sum starts with the four-byte word, then a string adds at least 2, a list its 4-byte
  // count and an object nothing. Method 26 thus needs 4 + 2 + 2 + 4 + 2 = 14 bytes with its object
  // uncounted. The record's 40 is two u32, three u64 and four empty strings: 8 + 24 + 8.
  const Case cases[] = {
      {1, 4 + 2 + 2 + 4 + 2, 8},  {2, 8, 4},        {3, 4 + 4 + 8 + 2, 8},
      {7, 4, 4 + 4 + 40},          {10, 8, 4 + 1 + 4}, {14, 4 + 4 + 2 + 8, 8},
      {19, 8, 28},                 {20, 4, 5},        {22, 4, 4 + 40},
      {26, 4 + 2 + 2 + 4 + 2, 8},  {28, 4 + 1 + 2 + 2 + 4 + 2 + 8, 8}, {30, 4, 5},
  };
  for (const Case& c : cases) {
    const rc::Service30Method& method = rc::kService30Methods.at(c.method - 1);
    EXPECT_EQ(rc::LeastRequestSize(method), c.least_request) << c.method;
    EXPECT_EQ(rc::LeastReplySize(method), c.least_reply) << c.method;
  }
  EXPECT_EQ(rc::FixedWireSize(ValueForm::kTwoWordRecord), 8u);
  // Zero means the form has no fixed size, not that it takes no bytes; an empty string still adds
  // 2 to the least sizes above.
  EXPECT_EQ(rc::FixedWireSize(ValueForm::kString), 0u);
  EXPECT_EQ(rc::LeastListElementSize(ValueForm::kU32List), 4u);
  // An entry is a u32 and a string, so 4 + 2 when the text is empty; a count of 3 therefore needs
  // at least 18 more bytes.
  EXPECT_EQ(rc::LeastListElementSize(ValueForm::kIdStringList), 6u);
}

}  // namespace
