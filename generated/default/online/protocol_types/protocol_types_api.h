// The public operations of the protocol data types (online framework subsystem 51), one header per
// topic.
#pragma once
