// The ordered maps, sets and lists built on the sound tree, and the one tree lock every erase
// takes.
#pragma once

#include <cstdint>

#include "sound/framework/ordered_containers_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
