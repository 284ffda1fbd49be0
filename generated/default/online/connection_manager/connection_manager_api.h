// The public operations of the connection manager (online framework subsystem 50), one header per
// topic.
#pragma once
