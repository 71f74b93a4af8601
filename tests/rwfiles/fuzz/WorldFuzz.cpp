// libFuzzer entry for the world file reader and writer (see RwFuzz.h).
#include "tests/rwfiles/fuzz/RwFuzz.h"

NUV_ROUND_TRIP_FUZZER(nuv::test::WorldRoundTrip, "world file")
