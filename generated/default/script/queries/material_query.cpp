// The material query built-in: a renderer material's colours, texture-motion speeds, layer count
// and settings word. A material address where no material can be answers as none.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/script_addresses.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;
namespace geometry = render::geometry;

inline constexpr vdk::guest::Entry<0x82257FD0, interpreter::FunctionFn> kFnMaterialQuery;

// The material's fields up to the first stage's second motion speed.
inline constexpr uint32_t kMaterialBytesRead = 132;

// Four components in guest byte order, because the material routines and the colour conversion
// reach them through a guest address.
struct Colour {
  vdk::be_f32 component[4];
};


}  // namespace

// The material argument is read before the index is checked, so every path returns the position
// just past it.
uint32_t FnMaterialQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnMaterialQuery);
  const uint32_t index = builtins::OwnIndex(first);
  ArgumentReader args(owner, first);
  uint32_t material = args.RawWord();
  // An address whose 132 bytes can't be read becomes 0 and shares the path of a null material,
  // before any routine dereferences it.
  if (material != 0 && !ScriptAddressReadable(material, kMaterialBytesRead)) material = 0;
  // This range check is what lets the switch treat its default case as index 106 alone.
  if (material == 0 || index < 98 || index > 106) {
    // The type is integer for every index, so even a colour or speed query yields integer 0 here.
    StoreResult(result, 0, interpreter::kIntegerValue);
    return args.next();
  }
  // Locals the material routines fill; the routine behind 99 and 100 fills nothing, so they
  // start at zero.
  vdk::guest::StackLocal<Colour> colour;
  for (auto& c : colour->component) c = 0.0f;
  vdk::guest::StackLocal<vdk::be_u32> mode;
  vdk::guest::StackLocal<vdk::be_f32> speed_u;
  vdk::guest::StackLocal<vdk::be_f32> speed_v;
  switch (index) {
    case 98:
      geometry::GetMaterialThirdColor(material, colour.address());
      interpreter::kColorFloatsToValue(colour.address(), result);
      break;
    // The conversion receives the four zeros set above, so the result has the form the other
    // colour queries give, whereas 100 stores a plain integer 0.
    case 99:
      geometry::kEmptyMaterialSetterB(material);
      interpreter::kColorFloatsToValue(colour.address(), result);
      break;
    case 100:
      geometry::kEmptyMaterialSetterB(material);
      StoreResult(result, 0, interpreter::kIntegerValue);
      break;
    case 101:
      geometry::GetMaterialSecondColor(material, colour.address());
      interpreter::kColorFloatsToValue(colour.address(), result);
      break;
    case 102:
      geometry::kGetMaterialColor(material, colour.address());
      interpreter::kColorFloatsToValue(colour.address(), result);
      break;
    // One call on stage 0 fetches both speeds, and the index then picks one. The mode is fetched
    // only because the routine takes an address for it.
    case 103:
    case 104:
      *speed_u = 0.0f;
      *speed_v = 0.0f;
      geometry::kGetMaterialUvMotion(material, 0, mode.address(), speed_u.address(),
                                     speed_v.address());
      // The result word holds the float's bit pattern, not a converted number: a speed of 1.0 is
      // stored as 0x3F800000.
      StoreResult(result, std::bit_cast<uint32_t>(float{index == 103 ? *speed_u : *speed_v}),
            interpreter::kFloatValue);
      break;
    case 105:
      StoreResult(result, geometry::CountMaterialLayers(material), interpreter::kIntegerValue);
      break;
    default:  // 106
      StoreResult(result, geometry::GetMaterialSettingsWord(material), interpreter::kIntegerValue);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnMaterialQuery, FnMaterialQuery);

}  // namespace tavo::script::queries
