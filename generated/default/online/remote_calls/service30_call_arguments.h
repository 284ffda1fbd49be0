// The arguments of a call of the thirty-method service, as its request builders and call wrappers
// take them: the result's place first for a method that returns a result or a bool, then the
// inputs in wire order, then the out-values' places in reply order (guest addresses). This topic
// splits such a list by the method table (service30_method_table.h) into the inputs the request
// carries and the places the client call registers, and writes the inputs by their forms (see
// service30_request_builders.h for each form's bytes).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "online/remote_calls/service30_method_table.h"

namespace tavo::online::remote_calls {

// The most places one call registers: a result and three out-values.
inline constexpr uint32_t kService30MaxOutPlaces = kService30MaxOutValues + 1;

// Arguments of `method`: one for the result or bool when it returns one, its inputs, its outs.
constexpr uint32_t Service30ArgumentCount(const Service30Method& method) {
  return (method.returns != ReturnForm::kNothing ? 1 : 0) + method.in_count + method.out_count;
}
// The index of the first input among the arguments.
constexpr uint32_t FirstInputArgument(const Service30Method& method) {
  return method.returns != ReturnForm::kNothing ? 1 : 0;
}

// The places a call registers, in reply order (the result's place first, then the out-values').
struct Service30OutPlaces {
  std::array<uint32_t, kService30MaxOutPlaces> places{};
  uint32_t count = 0;
  std::span<const uint32_t> span() const { return {places.data(), count}; }
};

// The method the word names (its low 16 bits) when `arguments` are exactly that method's, else
// null (logged, naming the word and the count).
const Service30Method* CheckService30Arguments(uint32_t method_word,
                                               std::span<const uint32_t> arguments);
// The places `arguments` name for `method`, in reply order.
Service30OutPlaces Service30OutParameters(const Service30Method& method,
                                          std::span<const uint32_t> arguments);
// Whether every input's place is non-zero (a missing input is logged with its index).
bool Service30InputsPresent(const Service30Method& method, std::span<const uint32_t> arguments);
// The inputs written in wire order into `message`; true when every write went in.
bool WriteService30Inputs(uint32_t message, const Service30Method& method,
                          std::span<const uint32_t> arguments);

}  // namespace tavo::online::remote_calls
