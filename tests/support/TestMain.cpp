// main() of every test program: dialogs are scripted, so nothing blocks.
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
class ResetDialogs : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    auto& d = zel::test::Dialogs();
    d.errorBoxes.clear();
    d.fileRequests.clear();
    d.answers.clear();
  }
};
} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("ZEL_HEADLESS_DIALOGS", "1", 1); // for any child process a test starts
  zel::platform::SetDialogBackend(&zel::test::Dialogs());
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetDialogs);
  return RUN_ALL_TESTS();
}
