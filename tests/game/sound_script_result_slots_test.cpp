// The result binders: per binder and argument, the answer, the slot left and the read position;
// the reading binders' current values with their read notifications; and places outside their
// areas refused.
#include <gtest/gtest.h>

#include "sound/script/cursor/result_slots_api.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound_script_argument_fixture.h"

namespace sound_script_test {
namespace {

using namespace tavo::sound::script;

enum Binder {
  kInt,
  kIntRead,
  kFloat,
  kFloatRead,
  kBool,
  kString,
  kStringRead,
  kHandle,
  kShort,
  kId,
  kByte,
  kByteRead
};

constexpr uint32_t kAny = 0xDEADBEEF;  // the parameter field is not looked at

// Scene of the fixture; in addition locals +0 may be overwritten per row (ref_kind, ref_pointer).
struct Row {
  const char* name;
  Binder binder;
  uint32_t code, operand;
  bool bound;
  uint8_t kind;
  uint32_t parameter;  // kAny: not checked
  uint32_t place;
  uint32_t position;
};

class ScriptBindersTest : public ScriptArgumentTest {
 protected:
  void SetUp() override {
    ScriptArgumentTest::SetUp();
    PlantScene();
  }

  // Binds a fresh slot (kind 0, cursor, place 0, parameter kAny) with the binder.
  bool Bind(Binder binder, ResultSlot& slot, uint32_t& current) {
    slot = ResultSlot{0, cursor(), kAny, 0};
    int32_t i = 0;
    uint8_t b = 0;
    switch (binder) {
      case kInt:
        return BindIntResult(slot);
      case kIntRead: {
        const bool bound = BindIntResultAndRead(slot, i);
        current = static_cast<uint32_t>(i);
        return bound;
      }
      case kFloat:
        return BindFloatResult(slot);
      case kFloatRead:
        return BindFloatResultAndRead(slot, current);
      case kBool:
        return BindBoolResult(slot);
      case kString:
        return BindStringResult(slot);
      case kStringRead:
        return BindStringResultAndRead(slot, current);
      case kHandle: {
        HandleResultSlot handle{0, cursor(), kAny, 0, 7};
        const bool bound = BindHandleResult(handle);
        slot = ResultSlot{handle.kind, cursor(), handle.parameter, handle.place};
        return bound;
      }
      case kShort:
        return BindShortResult(slot);
      case kId:
        return BindId64Result(slot);
      case kByte:
        return BindByteResult(slot);
      case kByteRead: {
        const bool bound = BindByteResultAndRead(slot, b);
        current = b;
        return bound;
      }
    }
    return false;
  }
};

TEST_F(ScriptBindersTest, EachBinderFollowsItsRules) {
  const uint32_t top = kStack + kStackTop;
  const Row rows[] = {
      {"int data var", kInt, kArgDataVar, 12, true, 0, kAny, kData + 12, 8},
      {"int stack var", kInt, kArgStackVar, 4, true, 0, kAny, top - 4, 8},
      {"int data const", kInt, kArgDataConst, 0, false, 0, kAny, 0, 0},
      {"string data const", kString, kArgDataConst, 0, false, 0, kAny, 0, 8},
      {"short data const", kShort, kArgDataConst, 0, false, 0, kAny, 0, 8},
      {"int inline", kInt, kArgInt, 5, false, 0, kAny, 0, 0},
      {"int unknown code", kInt, 42, 5, false, 0, kAny, 0, 0},
      {"int named int", kInt, kArgNamed1, 4, true, 1, integer_, 0, 8},
      {"int named float", kInt, kArgNamed1, 6, false, 1, 0, 0, 8},
      {"int unknown name", kInt, kArgNamed1, 12, false, 1, 0, 0, 8},
      {"float named float", kFloat, kArgNamed1, 6, true, 1, float_, 0, 8},
      {"bool named truth", kBool, kArgNamed1, 16, true, 1, truth_, 0, 8},
      {"byte named byte", kByte, kArgNamed1, 14, true, 1, byte_, 0, 8},
      {"byte named truth", kByte, kArgNamed1, 16, false, 1, 0, 0, 8},
      {"string named string", kString, kArgNamed2, 18, true, 1, string_, 0, 8},
      {"handle named handle", kHandle, kArgNamed2, 8, true, 1, handle_, 0, 8},
      {"handle named int", kHandle, kArgNamed1, 4, false, 0, kAny, 0, 8},
      {"id named id", kId, kArgNamed2, 10, true, 1, id_, 0, 8},
      {"short named", kShort, kArgNamed1, 4, false, 0, kAny, 0, 8},
      {"int ref place", kInt, kArgLocalRef, 0, true, 0, kAny, kData, 8},
      {"bool ref truth parameter", kBool, kArgLocalRef, 16, true, 1, truth_, 0, 8},
      {"byte ref truth parameter", kByte, kArgLocalRef, 16, false, 0, truth_, 0, 8},
      {"handle ref truth parameter", kHandle, kArgLocalRef, 16, false, 0, kAny, 0, 8},
      {"short ref parameter", kShort, kArgLocalRef, 16, false, 0, kAny, 0, 8},
      {"int local ref const", kInt, kArgLocalRefConst, 16, false, 0, kAny, 0, 0},
      {"string stack var", kString, kArgStackVar, 8, true, 0, kAny, kStack, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(ScriptCode().Arg(row.code, row.operand));
    ResultSlot slot;
    uint32_t current = 0;
    EXPECT_EQ(Bind(row.binder, slot, current), row.bound);
    EXPECT_EQ(slot.kind, row.kind);
    if (row.parameter != kAny) {
      EXPECT_EQ(slot.parameter, row.parameter);
    }
    EXPECT_EQ(slot.place, row.place);
    EXPECT_EQ(Position(), row.position);
  }
}

// Every type code (1 to 19 and one outside) against every binder: only 7, 9, 11, 13 and 15 can
// name a destination; a refused code leaves the read position on the argument, except for the
// string and 16-bit binders, which pass it. Names: "x" (unknown); locals +0: a place reference
// to the data area, whose first word is no string object.
TEST_F(ScriptBindersTest, EveryTypeCodeThroughEveryBinder) {
  const struct {
    Binder binder;
    uint32_t refused_position;
    bool place_reference_binds;
  } binders[] = {{kInt, 0, true},         {kIntRead, 0, true}, {kFloat, 0, true},
                 {kFloatRead, 0, true},   {kBool, 0, true},    {kString, 8, false},
                 {kStringRead, 8, false}, {kHandle, 0, true},  {kShort, 8, true},
                 {kId, 0, true},          {kByte, 0, true},    {kByteRead, 0, true}};
  for (const auto& b : binders) {
    for (uint32_t code : {1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u,
                          11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 77u}) {
      SCOPED_TRACE(testing::Message() << "binder " << b.binder << " code " << code);
      Load(ScriptCode().Arg(code, code == 9 || code == 11 ? 12 : 0).Int(0));
      ResultSlot slot;
      uint32_t current = 0;
      const bool bound = Bind(b.binder, slot, current);
      switch (code) {
        case 7:
        case 13:
          EXPECT_TRUE(bound);
          EXPECT_EQ(Position(), 8u);
          break;
        case 9:
        case 11:
          EXPECT_FALSE(bound);
          EXPECT_EQ(Position(), 8u);
          break;
        case 15:
          EXPECT_EQ(bound, b.place_reference_binds);
          EXPECT_EQ(Position(), 8u);
          break;
        default:
          EXPECT_FALSE(bound);
          EXPECT_EQ(Position(), b.refused_position);
          EXPECT_EQ(slot.place, 0u);
          break;
      }
    }
  }
}

TEST_F(ScriptBindersTest, NullScopesAndNullPlaces) {
  ResultSlot slot;
  uint32_t current = 0;
  cursor()->first_scope = 0;
  Load(ScriptCode().Arg(kArgNamed1, 4));
  EXPECT_FALSE(Bind(kInt, slot, current));
  EXPECT_EQ(slot.kind, 0);
  EXPECT_EQ(slot.place, 0u);
  EXPECT_EQ(Position(), 8u);

  PlantU32(kLocals + 4, 0);  // reference kind 1 with a null pointer
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(Bind(kInt, slot, current));
  EXPECT_EQ(slot.kind, 0);
  EXPECT_EQ(slot.place, 0u);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(Bind(kByteRead, slot, current));
  EXPECT_EQ(current, 32u);

  cursor()->data_area = 0;  // no data area: the byte binder refuses, the float binder binds none
  Load(ScriptCode().Arg(kArgDataVar, 0));
  EXPECT_FALSE(Bind(kByte, slot, current));
  Load(ScriptCode().Arg(kArgDataVar, 0));
  EXPECT_TRUE(Bind(kFloat, slot, current));
  EXPECT_EQ(slot.place, 0u);
  WriteFloatResult(slot, 2.0f);  // stores nothing
}

TEST_F(ScriptBindersTest, ReferencesOfAnotherKind) {
  PlantU32(kLocals + 0, 9);
  const struct {
    Binder binder;
    uint32_t position;
  } cases[] = {{kInt, 8},        {kIntRead, 0},  {kFloatRead, 0}, {kString, 8},
               {kStringRead, 0}, {kByteRead, 0}, {kBool, 8},      {kId, 8}};
  for (const auto& c : cases) {
    Load(ScriptCode().Arg(kArgLocalRef, 0));
    ResultSlot slot;
    uint32_t current = 0;
    EXPECT_FALSE(Bind(c.binder, slot, current)) << c.binder;
    EXPECT_EQ(Position(), c.position) << c.binder;
  }
}

TEST_F(ScriptBindersTest, ReadingBindersGiveTheCurrentValueAfterOneReadNotification) {
  ResultSlot slot;
  uint32_t current = 0;
  PlantU32(kLocals + 0, 2);
  PlantU32(kLocals + 4, integer_);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_TRUE(Bind(kIntRead, slot, current));
  EXPECT_EQ(slot.kind, 1);
  EXPECT_EQ(current, 77u);
  EXPECT_EQ(notices_, (std::vector<Notice>{{'r', integer_, 77}}));

  notices_.clear();
  PlantU32(kLocals + 4, byte_);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_TRUE(Bind(kByteRead, slot, current));
  EXPECT_EQ(current, 0x21u);
  WriteByteResult(slot, 0x22);
  EXPECT_EQ(notices_, (std::vector<Notice>{{'r', byte_, 0x21000000}, {'c', byte_, 0x22000000}}));

  Load(ScriptCode().Arg(kArgNamed1, 6));
  EXPECT_TRUE(Bind(kFloatRead, slot, current));
  EXPECT_EQ(current, 0x40490FDBu);

  Load(ScriptCode().Arg(kArgDataVar, 4));  // holds the string object "hello"
  EXPECT_TRUE(Bind(kStringRead, slot, current));
  EXPECT_EQ(ReadString(current), "hello");
  Load(ScriptCode().Arg(kArgDataVar, 8));  // holds 1: no string object
  EXPECT_TRUE(Bind(kStringRead, slot, current));
  EXPECT_EQ(ReadString(current), "");
  Load(ScriptCode().Arg(kArgNamed2, 18));
  EXPECT_TRUE(Bind(kStringRead, slot, current));
  EXPECT_EQ(ReadString(current), "str");
}

TEST_F(ScriptBindersTest, AStringReferenceBindsOnlyAPlaceHoldingAStringObject) {
  ResultSlot slot;
  uint32_t current = 0;
  PlantU32(kLocals + 4, kData + 8);  // kind 1 to a place holding 1
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(Bind(kString, slot, current));
  EXPECT_EQ(slot.place, kData + 8);
  WriteStringResult(slot, kPool);  // nothing to assign to
  EXPECT_EQ(ReadU32(kData + 8), 1u);
  PlantU32(kLocals + 4, kData + 4);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_TRUE(Bind(kString, slot, current));
}

// Destinations a hostile script names outside their areas: refused, nothing bound.
TEST_F(ScriptBindersTest, PlacesOutsideTheirAreasAreRefused) {
  const struct {
    const char* name;
    Binder binder;
    uint32_t code, operand;
  } cases[] = {
      {"int past the data area", kInt, kArgDataVar, kDataSize - 3},
      {"id past the data area", kId, kArgDataVar, kDataSize - 4},
      {"float wrapping", kFloat, kArgDataVar, 0xFFFFFFFC},
      {"byte above the stack", kByte, kArgStackVar, kStackTop - kStackSize},
      {"int below the stack", kInt, kArgStackVar, kStackTop + 4},
      {"short past the locals", kShort, kArgLocalRef, kLocalsSize - 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(ScriptCode().Arg(c.code, c.operand));
    ResultSlot slot;
    uint32_t current = 0;
    EXPECT_FALSE(Bind(c.binder, slot, current));
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(slot.place, 0u);
    EXPECT_EQ(Position(), 8u);
  }
}

TEST_F(ScriptBindersTest, ScriptWrittenLocalsBindOnlyIssuedReferences) {
  cursor()->locals_from_script = 1;
  PlantU32(kLocals + 0, 2);
  PlantU32(kLocals + 4, kArea + 0x7000);  // a forged parameter
  PlantU32(kArea + 0x7004, Type(kIntT));
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  ResultSlot slot;
  uint32_t current = 0;
  EXPECT_FALSE(Bind(kInt, slot, current));
  WriteIntResult(slot, 5);
  EXPECT_EQ(ReadU32(kArea + 0x7000 + 28), 0u);
  EXPECT_TRUE(notices_.empty());

  // The null reference a refused push leaves is still a place reference naming nothing: the
  // reading binder passes it rather than rewinding.
  PlantU32(kLocals + 0, 1);
  PlantU32(kLocals + 4, 0);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(Bind(kIntRead, slot, current));
  EXPECT_EQ(Position(), 8u);
}

// A parameter reference of the wrong type: the float binder leaves the kind and place the slot
// had (a reused slot keeps its place), the 8-bit binder clears them first; both keep the pointer.
TEST_F(ScriptBindersTest, ARefusedParameterReferenceLeavesOrClearsThePlacePerBinder) {
  const struct {
    const char* name;
    bool (*bind)(ResultSlot&);
    uint32_t place_after;
  } cases[] = {{"float", BindFloatResult, kData + 4}, {"byte", BindByteResult, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(ScriptCode().Arg(kArgLocalRef, 16));  // {2, truth parameter}
    ResultSlot slot{0, cursor(), 0, kData + 4};
    EXPECT_FALSE(c.bind(slot));
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(slot.place, c.place_after);
    EXPECT_EQ(slot.parameter, truth_);
    EXPECT_EQ(Position(), 8u);
  }
}

}  // namespace
}  // namespace sound_script_test
