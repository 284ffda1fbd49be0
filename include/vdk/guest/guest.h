// The guest-code model in one include: records of big-endian fields, bit fields, half-precision
// values, guest pointers, strings, the calling convention, stack frames, calls by address and
// through method tables, variadic calls, guest setjmp and longjmp, entries and the registry.
// See docs/guest-code-model.md.
#pragma once

#include <vdk/guest/adapter.h>
#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/call.h>
#include <vdk/guest/convention.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/half.h>
#include <vdk/guest/jump.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/thread.h>
#include <vdk/guest/trap.h>
#include <vdk/guest/varargs.h>
#include <vdk/trace.h>
