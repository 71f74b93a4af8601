// What the engine harness's pixel-test applications start from: the
// application side of the harness (EngineHarness.h), the shared scene
// (HarnessScene.h), and the namespace zel::test::harness::app, which an
// application opens with `using namespace zel::test::harness::app;` to name
// the engine's declarations and the harness's unqualified.
#pragma once

#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessScene.h"

namespace zel::test::harness::app {
using namespace zel;
using namespace zel::test::harness;
} // namespace zel::test::harness::app
