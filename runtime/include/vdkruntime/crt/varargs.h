// The variadic arguments of a guest call as the C runtime reads them: the guest-code model's
// cursor (vdk/guest/varargs.h), under the names the C runtime's routines use.
#pragma once

#include <vdk/guest/varargs.h>

namespace vdk::crt {

using VarArg = guest::VarArg;
using GuestVarArgs = guest::VarArgs;

}  // namespace vdk::crt
