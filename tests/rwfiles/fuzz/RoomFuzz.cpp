// libFuzzer entry for the room geometry reader and writer (see RwFuzz.h).
#include "tests/rwfiles/fuzz/RwFuzz.h"

NUV_ROUND_TRIP_FUZZER(nuv::test::GeometryRoundTrip, "room geometry")
