// The console image's shared constants: each name at the address its readers use, no two names
// sharing a byte, all in the image's read-only data, each read from guest memory as its type.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>
#include <image_constants.h>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "support/guest_test.h"

namespace tavo {
namespace {

// Holds the header's shared constants against tables of literal addresses, first at compile time
// and then through guest memory. The constexpr functions walk the tables and feed static_asserts,
// so a wrong address, an overlap or a repeated name stops the build. The run-time tests then plant
// values at the literal addresses and read them back through the header's names, which shows that
// the names reach guest memory and hold no copies. A new constant needs a row in the table of its
// type to be covered by these checks.
template <typename T>
struct ConstantRow {
  // Points at the header's own pointer object, so reading a value takes two dereferences: the
  // first gives the guest pointer, the second the number in guest memory. Comparing addresses
  // needs just the first and therefore works at compile time.
  const vdk::GuestPtr<T>* constant;  // the header's
  // Written out as a literal instead of being taken from the header, so that a changed header
  // address disagrees with it. The read test also plants its values here.
  uint32_t expected;                 // where the readers find it
  // Typed by hand beside the pointer. It labels failures and is what NoSharedNames compares, so a
  // row copied without changing its name is caught.
  std::string_view name;
};
using FloatRow = ConstantRow<vdk::be_f32>;
using DoubleRow = ConstantRow<vdk::be_f64>;

// The array's length comes from the rows, and the overlap and name checks size their own arrays
// from it, so adding a row needs no count to be updated. The position of a row does not matter to
// those checks, because they sort copies. The address is given twice in effect, once in the header
// and once here, and both must be changed together if a constant moves.
constexpr std::array kFloats = std::to_array<FloatRow>({
    {&image::kOne, 0x82005388, "kOne"},
    {&image::kTwo, 0x8200538C, "kTwo"},
    {&image::kZero, 0x82005390, "kZero"},
    {&image::kImageFloat539C, 0x8200539C, "kImageFloat539C"},
    {&image::kImageFloat56A0, 0x820056A0, "kImageFloat56A0"},
    {&image::kImageFloat56A4, 0x820056A4, "kImageFloat56A4"},
    {&image::kHalf, 0x820056A8, "kHalf"},
    {&image::kImageFloat5D9C, 0x82005D9C, "kImageFloat5D9C"},
    {&image::kImageFloat5DA0, 0x82005DA0, "kImageFloat5DA0"},
    {&image::kImageFloat5DA4, 0x82005DA4, "kImageFloat5DA4"},
    {&image::kImageFloat5DA8, 0x82005DA8, "kImageFloat5DA8"},
    {&image::kColourByteScale, 0x82005DB8, "kColourByteScale"},
    {&image::kMinusOne, 0x82005DBC, "kMinusOne"},
    {&image::kImageFloat5DC0, 0x82005DC0, "kImageFloat5DC0"},
    {&image::kHalfAnglePeriod, 0x82005DC4, "kHalfAnglePeriod"},
    {&image::kImageFloat5DC8, 0x82005DC8, "kImageFloat5DC8"},
    {&image::kImageFloat5DCC, 0x82005DCC, "kImageFloat5DCC"},
    {&image::kImageFloat5DD0, 0x82005DD0, "kImageFloat5DD0"},
    {&image::kImageFloat913C, 0x8200913C, "kImageFloat913C"},
    {&image::kImageFloat9194, 0x82009194, "kImageFloat9194"},
    {&image::kImageFloat9198, 0x82009198, "kImageFloat9198"},
    {&image::kImageFloat91A0, 0x820091A0, "kImageFloat91A0"},
    {&image::kImageFloat91D0, 0x820091D0, "kImageFloat91D0"},
    {&image::kImageFloat91D4, 0x820091D4, "kImageFloat91D4"},
    {&image::kImageFloat92B0, 0x820092B0, "kImageFloat92B0"},
    {&image::kFarDistance, 0x820092CC, "kFarDistance"},
    {&image::kImageFloat92E8, 0x820092E8, "kImageFloat92E8"},
    {&image::kImageFloat92EC, 0x820092EC, "kImageFloat92EC"},
    {&image::kEmitterQueryScale, 0x8200933C, "kEmitterQueryScale"},
    {&image::kImageFloat9388, 0x82009388, "kImageFloat9388"},
    {&image::kAnglePeriod, 0x8200938C, "kAnglePeriod"},
    {&image::kImageFloat9390, 0x82009390, "kImageFloat9390"},
    {&image::kImageFloat9394, 0x82009394, "kImageFloat9394"},
    {&image::kImageFloat9398, 0x82009398, "kImageFloat9398"},
    {&image::kImageFloat93A0, 0x820093A0, "kImageFloat93A0"},
    {&image::kImageFloat93A8, 0x820093A8, "kImageFloat93A8"},
    {&image::kImageFloat93AC, 0x820093AC, "kImageFloat93AC"},
    {&image::kImageFloat93B0, 0x820093B0, "kImageFloat93B0"},
    {&image::kImageFloat93B4, 0x820093B4, "kImageFloat93B4"},
    {&image::kImageFloat93B8, 0x820093B8, "kImageFloat93B8"},
    {&image::kImageFloat93C0, 0x820093C0, "kImageFloat93C0"},
    {&image::kImageFloat93C4, 0x820093C4, "kImageFloat93C4"},
    {&image::kImageFloat940C, 0x8200940C, "kImageFloat940C"},
    {&image::kTransformTolerance, 0x82009450, "kTransformTolerance"},
    {&image::kImageFloat9990, 0x82009990, "kImageFloat9990"},
    {&image::kImageFloat99AC, 0x820099AC, "kImageFloat99AC"},
    {&image::kImageFloat99DC, 0x820099DC, "kImageFloat99DC"},
    {&image::kImageFloat99EC, 0x820099EC, "kImageFloat99EC"},
    {&image::kImageFloat9A20, 0x82009A20, "kImageFloat9A20"},
    {&image::kImageFloat9A2C, 0x82009A2C, "kImageFloat9A2C"},
    {&image::kImageFloat9A48, 0x82009A48, "kImageFloat9A48"},
    {&image::kImageFloat9A80, 0x82009A80, "kImageFloat9A80"},
    {&image::kImageFloat9A84, 0x82009A84, "kImageFloat9A84"},
    {&image::kImageFloat9AA4, 0x82009AA4, "kImageFloat9AA4"},
    {&image::kImageFloat9AA8, 0x82009AA8, "kImageFloat9AA8"},
    {&image::kImageFloat9AB8, 0x82009AB8, "kImageFloat9AB8"},
    {&image::kImageFloat9B40, 0x82009B40, "kImageFloat9B40"},
    {&image::kImageFloat9B88, 0x82009B88, "kImageFloat9B88"},
    {&image::kImageFloat9BD0, 0x82009BD0, "kImageFloat9BD0"},
    {&image::kImageFloat9BE4, 0x82009BE4, "kImageFloat9BE4"},
    {&image::kImageFloat9C1C, 0x82009C1C, "kImageFloat9C1C"},
    {&image::kImageFloat9C2C, 0x82009C2C, "kImageFloat9C2C"},
    {&image::kOpaqueRenderAlpha, 0x82009C4C, "kOpaqueRenderAlpha"},
    {&image::kImageFloat9C60, 0x82009C60, "kImageFloat9C60"},
    {&image::kImageFloat9CBC, 0x82009CBC, "kImageFloat9CBC"},
    {&image::kImageFloat9D68, 0x82009D68, "kImageFloat9D68"},
    {&image::kImageFloat9D84, 0x82009D84, "kImageFloat9D84"},
    {&image::kImageFloat9D88, 0x82009D88, "kImageFloat9D88"},
    {&image::kImageFloat9DB8, 0x82009DB8, "kImageFloat9DB8"},
    {&image::kImageFloat9E50, 0x82009E50, "kImageFloat9E50"},
    {&image::kImageFloat9E78, 0x82009E78, "kImageFloat9E78"},
    {&image::kRandomScale, 0x82009F18, "kRandomScale"},
    {&image::kImageFloatA43C, 0x8200A43C, "kImageFloatA43C"},
    {&image::kImageFloatDD54, 0x8200DD54, "kImageFloatDD54"},
    {&image::kImageFloatF3AC, 0x8200F3AC, "kImageFloatF3AC"},
    {&image::kImageFloatF3B0, 0x8200F3B0, "kImageFloatF3B0"},
    {&image::kImageFloatF3B4, 0x8200F3B4, "kImageFloatF3B4"},
    {&image::kImageFloatF3F4, 0x8200F3F4, "kImageFloatF3F4"},
    {&image::kImageFloatF400, 0x8200F400, "kImageFloatF400"},
    {&image::kImageFloatF404, 0x8200F404, "kImageFloatF404"},
    {&image::kImageFloatF408, 0x8200F408, "kImageFloatF408"},
    {&image::kImageFloatF40C, 0x8200F40C, "kImageFloatF40C"},
    {&image::kImageFloatF410, 0x8200F410, "kImageFloatF410"},
    {&image::kImageFloatF414, 0x8200F414, "kImageFloatF414"},
    {&image::kImageFloatF41C, 0x8200F41C, "kImageFloatF41C"},
    {&image::kImageFloatF424, 0x8200F424, "kImageFloatF424"},
    {&image::kImageFloatF42C, 0x8200F42C, "kImageFloatF42C"},
    {&image::kImageFloatF438, 0x8200F438, "kImageFloatF438"},
    {&image::kImageFloatF454, 0x8200F454, "kImageFloatF454"},
    {&image::kImageFloatF458, 0x8200F458, "kImageFloatF458"},
    {&image::kImageFloatF45C, 0x8200F45C, "kImageFloatF45C"},
    {&image::kImageFloatF460, 0x8200F460, "kImageFloatF460"},
    {&image::kImageFloatF464, 0x8200F464, "kImageFloatF464"},
    {&image::kImageFloatF470, 0x8200F470, "kImageFloatF470"},
    {&image::kImageFloatF478, 0x8200F478, "kImageFloatF478"},
    {&image::kImageFloatF480, 0x8200F480, "kImageFloatF480"},
    {&image::kImageFloatF490, 0x8200F490, "kImageFloatF490"},
    {&image::kImageFloatF494, 0x8200F494, "kImageFloatF494"},
    {&image::kImageFloatF498, 0x8200F498, "kImageFloatF498"},
    {&image::kImageFloatF49C, 0x8200F49C, "kImageFloatF49C"},
    {&image::kImageFloatF4A0, 0x8200F4A0, "kImageFloatF4A0"},
    {&image::kImageFloatF4A4, 0x8200F4A4, "kImageFloatF4A4"},
    {&image::kImageFloatF4A8, 0x8200F4A8, "kImageFloatF4A8"},
    {&image::kImageFloatF4AC, 0x8200F4AC, "kImageFloatF4AC"},
    {&image::kImageFloatF4B0, 0x8200F4B0, "kImageFloatF4B0"},
    {&image::kImageFloatF4B4, 0x8200F4B4, "kImageFloatF4B4"},
    {&image::kImageFloatF4B8, 0x8200F4B8, "kImageFloatF4B8"},
    {&image::kImageFloatF4BC, 0x8200F4BC, "kImageFloatF4BC"},
    {&image::kImageFloatF4C0, 0x8200F4C0, "kImageFloatF4C0"},
    {&image::kImageFloatF4C4, 0x8200F4C4, "kImageFloatF4C4"},
    {&image::kImageFloatF4C8, 0x8200F4C8, "kImageFloatF4C8"},
    {&image::kImageFloatF4CC, 0x8200F4CC, "kImageFloatF4CC"},
    {&image::kImageFloatF4D0, 0x8200F4D0, "kImageFloatF4D0"},
    {&image::kImageFloatF4D4, 0x8200F4D4, "kImageFloatF4D4"},
    {&image::kImageFloatF4D8, 0x8200F4D8, "kImageFloatF4D8"},
    {&image::kImageFloatF4DC, 0x8200F4DC, "kImageFloatF4DC"},
    {&image::kImageFloatF4E0, 0x8200F4E0, "kImageFloatF4E0"},
    {&image::kImageFloatF4E4, 0x8200F4E4, "kImageFloatF4E4"},
    {&image::kImageFloatF4E8, 0x8200F4E8, "kImageFloatF4E8"},
    {&image::kImageFloatF4EC, 0x8200F4EC, "kImageFloatF4EC"},
    {&image::kImageFloatF4F0, 0x8200F4F0, "kImageFloatF4F0"},
    {&image::kImageFloatF4F4, 0x8200F4F4, "kImageFloatF4F4"},
    {&image::kImageFloatF4F8, 0x8200F4F8, "kImageFloatF4F8"},
    {&image::kImageFloatF4FC, 0x8200F4FC, "kImageFloatF4FC"},
    {&image::kImageFloatF500, 0x8200F500, "kImageFloatF500"},
    {&image::kImageFloatF508, 0x8200F508, "kImageFloatF508"},
    {&image::kImageFloatF510, 0x8200F510, "kImageFloatF510"},
    {&image::kImageFloatF514, 0x8200F514, "kImageFloatF514"},
    {&image::kImageFloatFA90, 0x8200FA90, "kImageFloatFA90"},
    {&image::kImageFloatFA98, 0x8200FA98, "kImageFloatFA98"},
    {&image::kImageFloatFAA0, 0x8200FAA0, "kImageFloatFAA0"},
    {&image::kImageFloatFAA4, 0x8200FAA4, "kImageFloatFAA4"},
    {&image::kImageFloatFAA8, 0x8200FAA8, "kImageFloatFAA8"},
    {&image::kImageFloatFB20, 0x8200FB20, "kImageFloatFB20"},
    {&image::kImageFloatFB24, 0x8200FB24, "kImageFloatFB24"},
    {&image::kImageFloatFB78, 0x8200FB78, "kImageFloatFB78"},
    {&image::kImageFloatFB7C, 0x8200FB7C, "kImageFloatFB7C"},
    {&image::kImageFloatFB84, 0x8200FB84, "kImageFloatFB84"},
    {&image::kImageFloatFB88, 0x8200FB88, "kImageFloatFB88"},
    {&image::kImageFloatFBA0, 0x8200FBA0, "kImageFloatFBA0"},
    {&image::kImageFloatFBA4, 0x8200FBA4, "kImageFloatFBA4"},
    {&image::kImageFloatFBA8, 0x8200FBA8, "kImageFloatFBA8"},
    {&image::kImageFloatFBAC, 0x8200FBAC, "kImageFloatFBAC"},
    {&image::kImageFloatFBB0, 0x8200FBB0, "kImageFloatFBB0"},
    {&image::kImageFloatFBB4, 0x8200FBB4, "kImageFloatFBB4"},
    {&image::kImageFloatFBB8, 0x8200FBB8, "kImageFloatFBB8"},
    {&image::kImageFloatFBD0, 0x8200FBD0, "kImageFloatFBD0"},
    {&image::kAngleArgumentScale, 0x8200FC00, "kAngleArgumentScale"},
    {&image::kImageFloatFC0C, 0x8200FC0C, "kImageFloatFC0C"},
    {&image::kImageFloatFC14, 0x8200FC14, "kImageFloatFC14"},
    {&image::kImageFloatFC54, 0x8200FC54, "kImageFloatFC54"},
    {&image::kImageFloatFC58, 0x8200FC58, "kImageFloatFC58"},
    {&image::kImageFloatFC5C, 0x8200FC5C, "kImageFloatFC5C"},
    {&image::kImageFloatFD18, 0x8200FD18, "kImageFloatFD18"},
    {&image::kImageFloatFE84, 0x8200FE84, "kImageFloatFE84"},
    {&image::kImageFloatFE88, 0x8200FE88, "kImageFloatFE88"},
    {&image::kImageFloatFE8C, 0x8200FE8C, "kImageFloatFE8C"},
    {&image::kImageFloatFE90, 0x8200FE90, "kImageFloatFE90"},
    {&image::kImageFloatFE94, 0x8200FE94, "kImageFloatFE94"},
    {&image::kImageFloatFE98, 0x8200FE98, "kImageFloatFE98"},
    {&image::kImageFloatFE9C, 0x8200FE9C, "kImageFloatFE9C"},
    {&image::kImageFloatFEA0, 0x8200FEA0, "kImageFloatFEA0"},
    {&image::kImageFloatFEA4, 0x8200FEA4, "kImageFloatFEA4"},
    {&image::kImageFloatFEA8, 0x8200FEA8, "kImageFloatFEA8"},
    {&image::kImageFloatFEAC, 0x8200FEAC, "kImageFloatFEAC"},
    {&image::kImageFloatFEB8, 0x8200FEB8, "kImageFloatFEB8"},
    {&image::kImageFloatFEBC, 0x8200FEBC, "kImageFloatFEBC"},
    {&image::kImageFloatFEC0, 0x8200FEC0, "kImageFloatFEC0"},
    {&image::kImageFloatFEC4, 0x8200FEC4, "kImageFloatFEC4"},
    {&image::kImageFloatFEC8, 0x8200FEC8, "kImageFloatFEC8"},
    {&image::kImageFloatFECC, 0x8200FECC, "kImageFloatFECC"},
    {&image::kImageFloatFED0, 0x8200FED0, "kImageFloatFED0"},
    {&image::kImageFloatFED4, 0x8200FED4, "kImageFloatFED4"},
    {&image::kImageFloatFED8, 0x8200FED8, "kImageFloatFED8"},
    {&image::kImageFloatFEDC, 0x8200FEDC, "kImageFloatFEDC"},
    {&image::kImageFloatFEE0, 0x8200FEE0, "kImageFloatFEE0"},
    {&image::kImageFloatFEE4, 0x8200FEE4, "kImageFloatFEE4"},
    {&image::kImageFloatFEE8, 0x8200FEE8, "kImageFloatFEE8"},
    {&image::kImageFloatFEEC, 0x8200FEEC, "kImageFloatFEEC"},
    {&image::kImageFloatFEF0, 0x8200FEF0, "kImageFloatFEF0"},
    {&image::kImageFloatFEF4, 0x8200FEF4, "kImageFloatFEF4"},
    {&image::kImageFloatFEF8, 0x8200FEF8, "kImageFloatFEF8"},
    {&image::kImageFloatFFB0, 0x8200FFB0, "kImageFloatFFB0"},
    {&image::kImageFloatFFC0, 0x8200FFC0, "kImageFloatFFC0"},
    {&image::kImageFloat10294, 0x82010294, "kImageFloat10294"},
    {&image::kColourUnpackScale, 0x820104D4, "kColourUnpackScale"},
    {&image::kImageFloat10AA0, 0x82010AA0, "kImageFloat10AA0"},
    {&image::kAngleResultScale, 0x82012B4C, "kAngleResultScale"},
    {&image::kImageFloat12D04, 0x82012D04, "kImageFloat12D04"},
    {&image::kImageFloat14A94, 0x82014A94, "kImageFloat14A94"},
    {&image::kImageFloat1502C, 0x8201502C, "kImageFloat1502C"},
    {&image::kImageFloat15158, 0x82015158, "kImageFloat15158"},
    {&image::kImageFloat1515C, 0x8201515C, "kImageFloat1515C"},
    {&image::kImageFloat151EC, 0x820151EC, "kImageFloat151EC"},
    {&image::kImageFloat15210, 0x82015210, "kImageFloat15210"},
});

// These take 8 bytes, so they can run up against floats in the other table. kImageDouble5DB0 fills
// 0x82005DB0 to 0x82005DB7 and kColourByteScale starts at the very next byte, 0x82005DB8.
constexpr std::array kDoubles = std::to_array<DoubleRow>({
    {&image::kImageDouble36A8, 0x820036A8, "kImageDouble36A8"},
    {&image::kImageDouble5DB0, 0x82005DB0, "kImageDouble5DB0"},
    {&image::kImageDouble91B8, 0x820091B8, "kImageDouble91B8"},
    {&image::kImageDouble9278, 0x82009278, "kImageDouble9278"},
    {&image::kImageDoubleFEB0, 0x8200FEB0, "kImageDoubleFEB0"},
    {&image::kImageDouble151B0, 0x820151B0, "kImageDouble151B0"},
    {&image::kImageDouble151C0, 0x820151C0, "kImageDouble151C0"},
    {&image::kImageDouble151D0, 0x820151D0, "kImageDouble151D0"},
    {&image::kImageDouble151F8, 0x820151F8, "kImageDouble151F8"},
});

// The value type and the row count are both deduced, so one function serves the float table and
// the double table.
template <typename T, size_t N>
constexpr bool AtTheirAddresses(const std::array<ConstantRow<T>, N>& rows) {
  // A constexpr std::all_of needs C++20. It lets the same loop run inside a static_assert.
  return std::all_of(rows.begin(), rows.end(), [](const ConstantRow<T>& row) {
    // Compares addresses without dereferencing the guest pointer. Reading the value would need
    // guest memory, which does not exist while compiling.
    return row.constant->address() == row.expected;
  });
}

// In the image's read-only data (from the image base up to the code base), naturally aligned.
template <typename T, size_t N>
constexpr bool InReadOnlyData(const std::array<ConstantRow<T>, N>& rows) {
  // The value type matters here, as its size decides both where a constant ends and how it must be
  // aligned.
  return std::all_of(rows.begin(), rows.end(), [](const ConstantRow<T>& row) {
    const uint32_t address = row.constant->address();
    // The end of the constant is tested, not just its start. A double at 0x820DFFF8 ends exactly
    // at 0x820E0000 and passes, while one at 0x820DFFFC would run over the limit and also fail the
    // alignment test, since its address leaves 4 when divided by 8.
    return address >= 0x82000000u && address + sizeof(T) <= 0x820E0000u && address % sizeof(T) == 0;
  });
}

// No two names at one address, and no constant reaching into its neighbour's bytes.
constexpr bool NoSharedBytes() {
  // Start address and byte length for the rows of both tables together. Checking the tables one at
  // a time would miss a float that lies inside a double.
  std::array<std::pair<uint32_t, uint32_t>, kFloats.size() + kDoubles.size()> spans{};
  // Runs on through both loops, so the doubles are stored behind the floats and the array is
  // filled exactly.
  size_t n = 0;
  for (const FloatRow& row : kFloats)
    spans[n++] = {row.constant->address(), 4};
  // The lengths 4 and 8 are the bytes a float and a double occupy in the image.
  for (const DoubleRow& row : kDoubles)
    spans[n++] = {row.constant->address(), 8};
  // Pairs sort by address first. Once they are in that order, if two spans overlap anywhere then
  // some pair of neighbours overlaps as well, so comparing neighbours is enough.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    // Touching is allowed, overlapping is not. kOne ends at 0x82005388 + 4 = 0x8200538C, where
    // kTwo begins, and passes. Two rows at 0x82005388 would fail, as 0x8200538C is greater than
    // 0x82005388, and so would a float at 0x82005DB4, inside the double that ends at 0x82005DB8.
    if (spans[i - 1].first + spans[i - 1].second > spans[i].first) return false;
  }
  return true;
}

constexpr bool NoSharedNames() {
  // Views onto the string literals in the tables, so sorting them moves no text and leaves the
  // tables as they are.
  std::array<std::string_view, kFloats.size() + kDoubles.size()> names{};
  size_t n = 0;
  for (const FloatRow& row : kFloats)
    names[n++] = row.name;
  for (const DoubleRow& row : kDoubles)
    names[n++] = row.name;
  // Sorting brings equal names together, which adjacent_find relies on because it looks at
  // neighbours only.
  std::sort(names.begin(), names.end());
  // Reaching the end means no equal pair was found, across floats and doubles alike.
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Fails the build of this test when a header address and its table literal differ, before any test
// can run.
static_assert(AtTheirAddresses(kFloats) && AtTheirAddresses(kDoubles));
static_assert(InReadOnlyData(kFloats) && InReadOnlyData(kDoubles));
// Covers the two number tables. The texts have no GuestPtr and are compared with the numbers
// separately below.
static_assert(NoSharedBytes(), "two constants share an address or overlap");
static_assert(NoSharedNames());

// The texts, by address: each at its readers' address, in the read-only data, apart from the
// floats and doubles.
struct TextRow {
  // A plain address, unlike the typed pointers in the number tables, so it is compared directly
  // and nothing is dereferenced.
  uint32_t constant;  // the header's
  uint32_t expected;
};
// Rows carry neither a name nor a length. The checks on them therefore concern the address where a
// text begins.
constexpr std::array kTexts = std::to_array<TextRow>({
    {image::kReturnLevelNameText, 0x82005418},
    {image::kRevisitReturnText, 0x820054BC},
    {image::kReadModeText, 0x82005D78},
});
constexpr bool TextsAtTheirAddressesApartFromTheNumbers() {
  for (const TextRow& text : kTexts) {
    // The upper limit is exclusive here: a text has to begin below 0x820E0000, while a number may
    // end exactly on it.
    if (text.constant != text.expected || text.constant < 0x82000000u ||
        text.constant >= 0x820E0000u) {
      return false;
    }
    for (const FloatRow& row : kFloats) {
      const uint32_t at = row.constant->address();
      // The float's bytes form a half-open range, so a text may begin right behind it. For a float
      // at 0x8200539C the refused starts are 0x8200539C to 0x8200539F, and 0x820053A0 would be
      // accepted.
      if (text.constant >= at && text.constant < at + 4) return false;
    }
    for (const DoubleRow& row : kDoubles) {
      const uint32_t at = row.constant->address();
      // The same test over 8 bytes. For the double at 0x82005DB0 a text could begin at 0x82005DB8
      // but not at 0x82005DB4.
      if (text.constant >= at && text.constant < at + 8) return false;
    }
  }
  return true;
}
static_assert(TextsAtTheirAddressesApartFromTheNumbers());

// A plain TEST without the guest fixture, because it looks at addresses and never reads a value.
// It goes through the same comparisons as the static_asserts, but row by row, with the constant's
// name attached to the result.
TEST(ImageConstantsTest, EachNameIsAtTheAddressItsReadersUse) {
  for (const FloatRow& row : kFloats)
    EXPECT_EQ(row.constant->address(), row.expected) << row.name;
  for (const DoubleRow& row : kDoubles) {
    EXPECT_EQ(row.constant->address(), row.expected) << row.name;
  }
  // The same function the static_assert evaluates, this time executed at run time.
  EXPECT_TRUE(NoSharedBytes());
}

// Brings in the guest memory that PlantFloat and PlantDouble write to. It has its own name because
// GoogleTest does not allow TEST and TEST_F to share a suite name.
class ImageConstantsReadTest : public GuestTest {};

TEST_F(ImageConstantsReadTest, ValuesComeFromTheLoadedImage) {
  // Planted by literal address and not through the header's name. If the name pointed elsewhere,
  // the write and the read would miss each other and the comparison below would show it. The
  // values chosen are exact in binary, so EXPECT_EQ is suitable.
  PlantFloat(0x82005388, 1.0f);
  PlantFloat(0x8200538C, 2.0f);
  // Zero is planted as well, so the later check does not depend on what the memory held at the
  // start.
  PlantFloat(0x82005390, 0.0f);
  PlantFloat(0x820056A8, 0.5f);
  PlantFloat(0x82005DBC, -1.0f);
  PlantDouble(0x820151D0, 0.25);

  // The dereference is what reads guest memory, so the planting has to come first.
  EXPECT_EQ(*image::kOne, 1.0f);
  EXPECT_EQ(*image::kTwo, 2.0f);
  EXPECT_EQ(*image::kZero, 0.0f);
  EXPECT_EQ(*image::kHalf, 0.5f);
  EXPECT_EQ(*image::kMinusOne, -1.0f);
  EXPECT_EQ(*image::kImageDouble151D0, 0.25);

  PlantFloat(0x82005388, 3.0f);  // another image: nothing was copied into the program
  // A value cached by the header or by the first read would still give 1.0 here.
  EXPECT_EQ(*image::kOne, 3.0f);
}

// Each constant, read through its own name, gives the value planted at its own literal address.
TEST_F(ImageConstantsReadTest, EveryConstantReadsItsOwnValue) {
  // All planting, floats and doubles, is finished before the first read. If two constants shared
  // bytes, the later write would damage the earlier value and the read loops would notice.
  // Planting and reading in one loop would hide that.
  for (size_t i = 0; i < kFloats.size(); ++i) {
    // The numbers are tags, not realistic contents: kOne gets 100, kTwo 101, kZero 102. They
    // differ from row to row, so a name that reads its neighbour's address gives a wrong value.
    // Whole numbers this small are exact in a float.
    PlantFloat(kFloats[i].expected, 100.0f + static_cast<float>(i));
  }
  for (size_t i = 0; i < kDoubles.size(); ++i) {
    // Negative and starting at -1000, so no double's tag equals a float's.
    PlantDouble(kDoubles[i].expected, -1000.0 - static_cast<double>(i));
  }
  for (size_t i = 0; i < kFloats.size(); ++i) {
    // Two dereferences: from the row to the header's guest pointer, then from that to the value in
    // guest memory.
    EXPECT_EQ(**kFloats[i].constant, 100.0f + static_cast<float>(i)) << kFloats[i].name;
  }
  for (size_t i = 0; i < kDoubles.size(); ++i) {
    // Goes through the header's pointer while the planting used the row's literal, so agreement
    // ties the name, the address and the 8-byte type together.
    EXPECT_EQ(**kDoubles[i].constant, -1000.0 - static_cast<double>(i)) << kDoubles[i].name;
  }
}

}  // namespace
}  // namespace tavo
