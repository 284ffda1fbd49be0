// The records of the incoming-call handlers (online framework subsystem 53) as they lie in guest memory,
// one header per topic.
#pragma once
