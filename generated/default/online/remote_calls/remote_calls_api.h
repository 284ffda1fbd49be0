// The remote-call service's public operations (online framework subsystem 54), one header per
// topic.
#pragma once
