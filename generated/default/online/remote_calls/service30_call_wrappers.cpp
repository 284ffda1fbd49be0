// The thirty-method service's call wrappers, each one method's row of the method table.
#include "online/remote_calls/service30_call_wrappers.h"

#include <array>

#include <vdk/guest/frame.h>

#include "online/client_proxies/calls/client_call_sending.h"
#include "online/remote_calls/service30_call_arguments.h"
#include "online/remote_calls/service30_method_table.h"

namespace tavo::online::remote_calls {
namespace {

// Method n's wrapper: its argument list must be the table's row, checked when it compiles.
template <uint32_t N, typename... Arguments>
bool Send(uint32_t proxy, uint32_t call, Arguments... arguments) {
  // Methods are numbered from 1 and table rows from 0, hence N - 1. The check covers the count
  // alone: all arguments are uint32_t, so two places in the wrong order still compile.
  static_assert(sizeof...(Arguments) == Service30ArgumentCount(kService30Methods[N - 1]),
                "a wrapper's arguments are its method's row: result, inputs, out-values");
  // Keeps the wrapper's parameter order, which is the order in which the table's row splits the
  // list into result, inputs and out-values.
  const std::array<uint32_t, sizeof...(Arguments)> list{arguments...};
  return CallServiceMethod(proxy, call, N, list);
}

}  // namespace

// The common path of the numbered wrappers, which also takes a method word known only at run time;
// such a call has no compile-time check and depends on the tests below. False comes back before
// anything is sent when the word, the count or an input place is wrong.
bool CallServiceMethod(uint32_t proxy, uint32_t call, uint32_t method_word,
                       std::span<const uint32_t> arguments) {
  vdk::guest::Enter<"CallServiceMethod">();
  const Service30Method* method = CheckService30Arguments(method_word, arguments);
  // The null test must come first, because the presence check dereferences the row.
  if (method == nullptr || !Service30InputsPresent(*method, arguments)) return false;
  // Kept in a named local because the span passed below points into its array.
  const Service30OutPlaces outs = Service30OutParameters(*method, arguments);
  // The word is passed on whole, not cut down to the method's number. The lambda captures by
  // reference, so it may be used only while this function is running.
  return client_proxies::RunCallWrapper(
      proxy, call, method_word, outs.span(),
      [&](uint32_t request) { WriteService30Inputs(request, *method, arguments); });
}

// Five arguments: the result's place at index 0, then four inputs at 1 to 4, so a text place of 0
// is reported as input 0, 1 or 3.
bool CallMethod1(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text1, uint32_t text2,
                 uint32_t value, uint32_t text3) {
  vdk::guest::Enter<"CallMethod1">();
  return Send<1>(proxy, call, result, text1, text2, value, text3);
}

// No result place leads this list, so the input sits at index 0. As in the other wrappers, value
// is the guest address of the number and not the number itself; a 0 here means a missing place and
// stops the call.
bool CallMethod2(uint32_t proxy, uint32_t call, uint32_t value) {
  vdk::guest::Enter<"CallMethod2">();
  return Send<2>(proxy, call, value);
}

bool CallMethod3(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value, uint32_t value64,
                 uint32_t text) {
  vdk::guest::Enter<"CallMethod3">();
  return Send<3>(proxy, call, result, value, value64, text);
}

bool CallMethod4(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"CallMethod4">();
  return Send<4>(proxy, call, result, text);
}

bool CallMethod5(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value) {
  vdk::guest::Enter<"CallMethod5">();
  return Send<5>(proxy, call, result, value);
}

// The out-value comes after the input, so out is registered for the reply and is not written into
// the request.
bool CallMethod6(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out) {
  vdk::guest::Enter<"CallMethod6">();
  return Send<6>(proxy, call, value, out);
}

// Without inputs the presence check has nothing to refuse, and both places are registered, the
// result's first.
bool CallMethod7(uint32_t proxy, uint32_t call, uint32_t result, uint32_t out) {
  vdk::guest::Enter<"CallMethod7">();
  return Send<7>(proxy, call, result, out);
}

// Takes the same list as method 7; the number alone tells the two calls apart.
bool CallMethod8(uint32_t proxy, uint32_t call, uint32_t result, uint32_t out) {
  vdk::guest::Enter<"CallMethod8">();
  return Send<8>(proxy, call, result, out);
}

bool CallMethod9(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value, uint32_t out) {
  vdk::guest::Enter<"CallMethod9">();
  return Send<9>(proxy, call, result, value, out);
}

// The list is one argument, the place of the whole list, however many elements it has.
bool CallMethod10(uint32_t proxy, uint32_t call, uint32_t result, uint32_t list, uint32_t out) {
  vdk::guest::Enter<"CallMethod10">();
  return Send<10>(proxy, call, result, list, out);
}

bool CallMethod11(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"CallMethod11">();
  return Send<11>(proxy, call, result, text);
}

bool CallMethod12(uint32_t proxy, uint32_t call, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"CallMethod12">();
  return Send<12>(proxy, call, result, text);
}

// The presence check covers the holders' own addresses and does not look at what they hold.
bool CallMethod13(uint32_t proxy, uint32_t call, uint32_t result, uint32_t holder1,
                  uint32_t holder2) {
  vdk::guest::Enter<"CallMethod13">();
  return Send<13>(proxy, call, result, holder1, holder2);
}

bool CallMethod14(uint32_t proxy, uint32_t call, uint32_t value, uint32_t text, uint32_t pair,
                  uint32_t out) {
  vdk::guest::Enter<"CallMethod14">();
  return Send<14>(proxy, call, value, text, pair, out);
}

bool CallMethod15(uint32_t proxy, uint32_t call, uint32_t value, uint32_t value64, uint32_t text) {
  vdk::guest::Enter<"CallMethod15">();
  return Send<15>(proxy, call, value, value64, text);
}

// Same parameters as method 15, so a mix-up of the two numbers would pass the compile-time count.
bool CallMethod16(uint32_t proxy, uint32_t call, uint32_t value, uint32_t value64, uint32_t text) {
  vdk::guest::Enter<"CallMethod16">();
  return Send<16>(proxy, call, value, value64, text);
}

bool CallMethod17(uint32_t proxy, uint32_t call, uint32_t text) {
  vdk::guest::Enter<"CallMethod17">();
  return Send<17>(proxy, call, text);
}

bool CallMethod18(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out) {
  vdk::guest::Enter<"CallMethod18">();
  return Send<18>(proxy, call, value, out);
}

// One input and three out-values: the places at indices 1 to 3 are registered in that order, which
// must be the reply's.
bool CallMethod19(uint32_t proxy, uint32_t call, uint32_t value, uint32_t out1, uint32_t out2,
                  uint32_t out3) {
  vdk::guest::Enter<"CallMethod19">();
  return Send<19>(proxy, call, value, out1, out2, out3);
}

// The single argument is the result's place, so the request gets no inputs.
bool CallMethod20(uint32_t proxy, uint32_t call, uint32_t result) {
  vdk::guest::Enter<"CallMethod20">();
  return Send<20>(proxy, call, result);
}

// All six arguments are inputs, so no place is registered for the reply.
bool CallMethod21(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder1, uint32_t holder2) {
  vdk::guest::Enter<"CallMethod21">();
  return Send<21>(proxy, call, text1, text2, value, text3, holder1, holder2);
}

// Three out-values and no result fill three of the four registrable places.
bool CallMethod22(uint32_t proxy, uint32_t call, uint32_t out1, uint32_t out2, uint32_t out3) {
  vdk::guest::Enter<"CallMethod22">();
  return Send<22>(proxy, call, out1, out2, out3);
}

bool CallMethod23(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t holder1,
                  uint32_t holder2) {
  vdk::guest::Enter<"CallMethod23">();
  return Send<23>(proxy, call, text1, text2, holder1, holder2);
}

bool CallMethod24(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t text3) {
  vdk::guest::Enter<"CallMethod24">();
  return Send<24>(proxy, call, text1, text2, text3);
}

// The parameters match those of method 14, with pair counted as one place.
bool CallMethod25(uint32_t proxy, uint32_t call, uint32_t value, uint32_t text, uint32_t pair,
                  uint32_t out) {
  vdk::guest::Enter<"CallMethod25">();
  return Send<25>(proxy, call, value, text, pair, out);
}

bool CallMethod26(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder, uint32_t out) {
  vdk::guest::Enter<"CallMethod26">();
  return Send<26>(proxy, call, text1, text2, value, text3, holder, out);
}

// Shares its list with method 26: five inputs, then the out-value at index 5.
bool CallMethod27(uint32_t proxy, uint32_t call, uint32_t text1, uint32_t text2, uint32_t value,
                  uint32_t text3, uint32_t holder, uint32_t out) {
  vdk::guest::Enter<"CallMethod27">();
  return Send<27>(proxy, call, text1, text2, value, text3, holder, out);
}

// The longest list here, a result and six inputs. The flag is a place like the rest, so a false
// flag still needs a non-zero address.
bool CallMethod28(uint32_t proxy, uint32_t call, uint32_t result, uint32_t flag, uint32_t text1,
                  uint32_t text2, uint32_t value, uint32_t text3, uint32_t value64) {
  vdk::guest::Enter<"CallMethod28">();
  return Send<28>(proxy, call, result, flag, text1, text2, value, text3, value64);
}

bool CallMethod29(uint32_t proxy, uint32_t call, uint32_t result, uint32_t value) {
  vdk::guest::Enter<"CallMethod29">();
  return Send<29>(proxy, call, result, value);
}

// The highest method number, read from row 29 of the table; its list has the same shape as method
// 20's.
bool CallMethod30(uint32_t proxy, uint32_t call, uint32_t result) {
  vdk::guest::Enter<"CallMethod30">();
  return Send<30>(proxy, call, result);
}

}  // namespace tavo::online::remote_calls
