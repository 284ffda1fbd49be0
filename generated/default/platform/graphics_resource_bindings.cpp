// The graphics resource routines whose guest entry addresses the game's code uses, each registered
// at its address: buffer creation, locks and unlocks, and the release of any resource.
#include <vdk/guest/registry.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

namespace {

namespace g = vdk::graphics;

// Buffer creation: (length, usage, pool) and (length, usage, index format, pool); the new buffer
// or 0.
VDK_GUEST_FUNCTION(0x82310DC8, g::CreateVertexBuffer);
VDK_GUEST_FUNCTION(0x82310F60, g::CreateIndexBuffer);
// Locks: (buffer, offset, size, flags), the data address of the range or 0; unlocks: (buffer).
VDK_GUEST_FUNCTION(0x823123A8, g::LockVertexBuffer);
VDK_GUEST_FUNCTION(0x823124D8, g::LockIndexBuffer);
VDK_GUEST_FUNCTION(0x82310F40, g::UnlockVertexBuffer);
VDK_GUEST_FUNCTION(0x82311010, g::UnlockIndexBuffer);
// Release of one reference of any resource: the count left.
VDK_GUEST_FUNCTION(0x82311CA8, g::Release);

}  // namespace
