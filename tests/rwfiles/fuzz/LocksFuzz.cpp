// libFuzzer entry for the gate-lock file reader and writer (see RwFuzz.h).
#include "tests/rwfiles/fuzz/RwFuzz.h"

NUV_ROUND_TRIP_FUZZER(nuv::test::LocksRoundTrip, "gate-lock file")
