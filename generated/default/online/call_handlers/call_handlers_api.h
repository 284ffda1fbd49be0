// The public operations of the incoming-call handlers (online framework subsystem 53), one header per
// topic.
#pragma once
