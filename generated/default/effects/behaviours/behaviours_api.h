// Effect behaviours: the public interface of effects/behaviours/, one include per topic header (the
// base class and registry, the plumbing of the classes, the entry points, the factory, the
// per-frame effect pass, the classes' entries, the segment lists, the teardown, the vector
// routines).
#pragma once

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/frame/frame_api.h"
#include "effects/behaviours/kinds/kind_entries.h"
#include "effects/behaviours/segments/segments_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
