// The local profile and its sign-in: the users' sign-in queries, names, privileges and the sign-in request.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

}  // namespace vdk::system
