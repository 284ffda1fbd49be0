// The thirty-method service's request builders, each one method's row of the method table.
#include "online/remote_calls/service30_request_builders.h"

#include <array>

#include <vdk/guest/frame.h>

#include "online/client_proxies/calls/client_call_sending.h"
#include "online/remote_calls/service30_call_arguments.h"
#include "online/remote_calls/service30_method_table.h"

namespace tavo::online::remote_calls {
namespace {

// Method n's builder: its argument list must be the table's row, checked when it compiles.
template <uint32_t N, typename... Arguments>
bool Build(uint32_t call, uint32_t message, Arguments... arguments) {
  static_assert(sizeof...(Arguments) == Service30ArgumentCount(kService30Methods[N - 1]),
                "a builder's arguments are its method's row: result, inputs, out-values");
  const std::array<uint32_t, sizeof...(Arguments)> list{arguments...};
  return BuildServiceRequest(call, message, N, list);
}

}  // namespace

bool BuildServiceRequest(uint32_t call, uint32_t message, uint32_t method_word,
                         std::span<const uint32_t> arguments) {
  vdk::guest::Enter<"BuildServiceRequest">();
  const Service30Method* method = CheckService30Arguments(method_word, arguments);
  if (method == nullptr || !Service30InputsPresent(*method, arguments)) return false;
  const Service30OutPlaces outs = Service30OutParameters(*method, arguments);
  return client_proxies::BuildCallRequest(
      call, message, method_word, outs.span(),
      [&](uint32_t request) { WriteService30Inputs(request, *method, arguments); });
}

bool BuildMethod1Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text1,
                         uint32_t text2, uint32_t value, uint32_t text3) {
  vdk::guest::Enter<"BuildMethod1Request">();
  return Build<1>(call, message, result, text1, text2, value, text3);
}

bool BuildMethod2Request(uint32_t call, uint32_t message, uint32_t value) {
  vdk::guest::Enter<"BuildMethod2Request">();
  return Build<2>(call, message, value);
}

bool BuildMethod3Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value,
                         uint32_t value64, uint32_t text) {
  vdk::guest::Enter<"BuildMethod3Request">();
  return Build<3>(call, message, result, value, value64, text);
}

bool BuildMethod4Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"BuildMethod4Request">();
  return Build<4>(call, message, result, text);
}

bool BuildMethod5Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value) {
  vdk::guest::Enter<"BuildMethod5Request">();
  return Build<5>(call, message, result, value);
}

bool BuildMethod6Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out) {
  vdk::guest::Enter<"BuildMethod6Request">();
  return Build<6>(call, message, value, out);
}

bool BuildMethod7Request(uint32_t call, uint32_t message, uint32_t result, uint32_t out) {
  vdk::guest::Enter<"BuildMethod7Request">();
  return Build<7>(call, message, result, out);
}

bool BuildMethod8Request(uint32_t call, uint32_t message, uint32_t result, uint32_t out) {
  vdk::guest::Enter<"BuildMethod8Request">();
  return Build<8>(call, message, result, out);
}

bool BuildMethod9Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value,
                         uint32_t out) {
  vdk::guest::Enter<"BuildMethod9Request">();
  return Build<9>(call, message, result, value, out);
}

bool BuildMethod10Request(uint32_t call, uint32_t message, uint32_t result, uint32_t list,
                          uint32_t out) {
  vdk::guest::Enter<"BuildMethod10Request">();
  return Build<10>(call, message, result, list, out);
}

bool BuildMethod11Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"BuildMethod11Request">();
  return Build<11>(call, message, result, text);
}

bool BuildMethod12Request(uint32_t call, uint32_t message, uint32_t result, uint32_t text) {
  vdk::guest::Enter<"BuildMethod12Request">();
  return Build<12>(call, message, result, text);
}

bool BuildMethod13Request(uint32_t call, uint32_t message, uint32_t result, uint32_t holder1,
                          uint32_t holder2) {
  vdk::guest::Enter<"BuildMethod13Request">();
  return Build<13>(call, message, result, holder1, holder2);
}

bool BuildMethod14Request(uint32_t call, uint32_t message, uint32_t value, uint32_t text,
                          uint32_t pair, uint32_t out) {
  vdk::guest::Enter<"BuildMethod14Request">();
  return Build<14>(call, message, value, text, pair, out);
}

bool BuildMethod15Request(uint32_t call, uint32_t message, uint32_t value, uint32_t value64,
                          uint32_t text) {
  vdk::guest::Enter<"BuildMethod15Request">();
  return Build<15>(call, message, value, value64, text);
}

bool BuildMethod16Request(uint32_t call, uint32_t message, uint32_t value, uint32_t value64,
                          uint32_t text) {
  vdk::guest::Enter<"BuildMethod16Request">();
  return Build<16>(call, message, value, value64, text);
}

bool BuildMethod17Request(uint32_t call, uint32_t message, uint32_t text) {
  vdk::guest::Enter<"BuildMethod17Request">();
  return Build<17>(call, message, text);
}

bool BuildMethod18Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out) {
  vdk::guest::Enter<"BuildMethod18Request">();
  return Build<18>(call, message, value, out);
}

bool BuildMethod19Request(uint32_t call, uint32_t message, uint32_t value, uint32_t out1,
                          uint32_t out2, uint32_t out3) {
  vdk::guest::Enter<"BuildMethod19Request">();
  return Build<19>(call, message, value, out1, out2, out3);
}

bool BuildMethod20Request(uint32_t call, uint32_t message, uint32_t result) {
  vdk::guest::Enter<"BuildMethod20Request">();
  return Build<20>(call, message, result);
}

bool BuildMethod21Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder1, uint32_t holder2) {
  vdk::guest::Enter<"BuildMethod21Request">();
  return Build<21>(call, message, text1, text2, value, text3, holder1, holder2);
}

bool BuildMethod22Request(uint32_t call, uint32_t message, uint32_t out1, uint32_t out2,
                          uint32_t out3) {
  vdk::guest::Enter<"BuildMethod22Request">();
  return Build<22>(call, message, out1, out2, out3);
}

bool BuildMethod23Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t holder1, uint32_t holder2) {
  vdk::guest::Enter<"BuildMethod23Request">();
  return Build<23>(call, message, text1, text2, holder1, holder2);
}

bool BuildMethod24Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t text3) {
  vdk::guest::Enter<"BuildMethod24Request">();
  return Build<24>(call, message, text1, text2, text3);
}

bool BuildMethod25Request(uint32_t call, uint32_t message, uint32_t value, uint32_t text,
                          uint32_t pair, uint32_t out) {
  vdk::guest::Enter<"BuildMethod25Request">();
  return Build<25>(call, message, value, text, pair, out);
}

bool BuildMethod26Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder, uint32_t out) {
  vdk::guest::Enter<"BuildMethod26Request">();
  return Build<26>(call, message, text1, text2, value, text3, holder, out);
}

bool BuildMethod27Request(uint32_t call, uint32_t message, uint32_t text1, uint32_t text2,
                          uint32_t value, uint32_t text3, uint32_t holder, uint32_t out) {
  vdk::guest::Enter<"BuildMethod27Request">();
  return Build<27>(call, message, text1, text2, value, text3, holder, out);
}

bool BuildMethod28Request(uint32_t call, uint32_t message, uint32_t result, uint32_t flag,
                          uint32_t text1, uint32_t text2, uint32_t value, uint32_t text3,
                          uint32_t value64) {
  vdk::guest::Enter<"BuildMethod28Request">();
  return Build<28>(call, message, result, flag, text1, text2, value, text3, value64);
}

bool BuildMethod29Request(uint32_t call, uint32_t message, uint32_t result, uint32_t value) {
  vdk::guest::Enter<"BuildMethod29Request">();
  return Build<29>(call, message, result, value);
}

bool BuildMethod30Request(uint32_t call, uint32_t message, uint32_t result) {
  vdk::guest::Enter<"BuildMethod30Request">();
  return Build<30>(call, message, result);
}

}  // namespace tavo::online::remote_calls
