// The connections layer's records, one header per topic.
#pragma once
