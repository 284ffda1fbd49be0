// Effect kinds, instances and the effect object heap: the public interface of effects/classes/,
// one include per topic header (the heap, the instance table, the kinds' register forms and every
// kind's routines, the motion-object accessors, kind registration and the record copies).
#pragma once

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/kind_forms.h"
#include "effects/classes/kinds/one_frame/one_frame_api.h"
#include "effects/classes/kinds/ring_burst/ring_burst_api.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects/classes/kinds/single_frame/single_frame_api.h"
#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effects/classes/kinds/spike_star/spike_star_api.h"
#include "effects/classes/kinds/sprite/sprite_api.h"
#include "effects/classes/kinds/sprite_line/sprite_line_api.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects/classes/kinds/swirl/swirl_api.h"
#include "effects/classes/motion_object/motion_object_api.h"
#include "effects/classes/registry/registry_api.h"
