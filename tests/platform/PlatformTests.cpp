#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zel::platform::FindPathCaseInsensitive;

TEST(Platform, ExecutablePathIsThisProgram) {
  fs::path exe = zel::platform::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.filename(), "platform_tests");
  EXPECT_TRUE(fs::exists(exe));
}

TEST(Platform, Avx2OverrideWinsOverTheProcessor) {
  zel::platform::OverrideCpuSupportsAvx2(false);
  EXPECT_FALSE(zel::platform::CpuSupportsAvx2());
  zel::platform::OverrideCpuSupportsAvx2(true);
  EXPECT_TRUE(zel::platform::CpuSupportsAvx2());
  zel::platform::OverrideCpuSupportsAvx2(std::nullopt);
}

TEST(Platform, OpenFileLimitIsRaisedOrKept) {
  long limit = zel::platform::RaiseOpenFileLimit(1024);
  EXPECT_GE(limit, 256);
}

// In a fresh process (the death test runs this test anew): after the cap,
// threads allocating side by side leave the heap with its main arena alone.
TEST(Platform, LimitMallocArenasKeepsThreadsOnTheMainArena) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto arenasAfterThreads = [] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([] {
        for (int i = 0; i < 2000; ++i) delete[] new char[64 + i % 512];
      });
    for (std::thread& thread : threads) thread.join();
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    malloc_info(0, out);
    std::fclose(out);
    int heaps = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
    std::free(text);
    return heaps;
  };
  EXPECT_EXIT(
      {
        zel::platform::LimitMallocArenas(1);
        std::exit(arenasAfterThreads());
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(Platform, RunProgramPassesArgumentsWithoutAShell) {
  zel::test::TempFolder dir;
  std::string out;
  // A shell would expand the '*' and the '$HOME'; exec passes them unchanged.
  EXPECT_EQ(zel::platform::RunProgram({"echo", "a b", "*", "$HOME"}, {}, &out), 0);
  EXPECT_EQ(out, "a b * $HOME\n");
  out.clear();
  EXPECT_EQ(zel::platform::RunProgram({"pwd"}, dir.Path(), &out), 0);
  EXPECT_EQ(fs::path(out.substr(0, out.size() - 1)), fs::canonical(dir.Path()));
  EXPECT_EQ(zel::platform::RunProgram({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(zel::platform::RunProgram({"no-such-program-zel"}), -1);
  EXPECT_EQ(zel::platform::RunProgram({"true"}, dir.Path() / "missing"), -1);
}

// Standard output alone is the program's answer; standard error is captured
// apart, with it, or left to ours. A program that fills one pipe while the
// other is read must not hang.
TEST(Platform, RunProgramKeepsStandardErrorOutOfTheOutput) {
  const std::vector<std::string> both = {"sh", "-c", "echo answer; echo warning >&2"};
  std::string out, err;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zel::platform::RunProgram(both, {}, &out), 0);
  const std::string ours = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "answer\n");
  EXPECT_EQ(ours, "warning\n");

  out.clear();
  EXPECT_EQ(zel::platform::RunProgram(both, {}, &out, &err), 0);
  EXPECT_EQ(out, "answer\n");
  EXPECT_EQ(err, "warning\n");

  std::string merged;
  EXPECT_EQ(zel::platform::RunProgram({"sh", "-c", "echo one; sleep 0.05; echo two >&2; sleep 0.05; echo three"}, {},
                                      &merged, &merged),
            0);
  EXPECT_EQ(merged, "one\ntwo\nthree\n");

  out.clear();
  err.clear();
  EXPECT_EQ(zel::platform::RunProgram({"sh", "-c", "head -c 300000 /dev/zero >&2; head -c 300000 /dev/zero; exit 4"},
                                      {}, &out, &err),
            4);
  EXPECT_EQ(out.size(), 300000u);
  EXPECT_EQ(err.size(), 300000u);
}

TEST(Platform, ThreadIdsAreTheKernelsPerThreadAndAfterAFork) {
  const unsigned mine = zel::platform::CurrentThreadId();
  EXPECT_EQ(mine, static_cast<unsigned>(syscall(SYS_gettid)));
  EXPECT_EQ(zel::platform::CurrentThreadId(), mine);
  unsigned other = 0;
  std::thread([&] { other = zel::platform::CurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);

  // A forked child's thread is a new one: its id is the child's process id.
  const pid_t child = fork();
  if (child == 0) _exit(zel::platform::CurrentThreadId() == static_cast<unsigned>(getpid()) ? 0 : 1);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Platform, CaseInsensitiveLookup) {
  zel::test::TempFolder dir;
  fs::create_directories(dir.Path() / "World" / "NTRU-Rooms");
  std::ofstream(dir.Path() / "World" / "NTRU-Rooms" / "ntru_a12_settings.txt") << "x";
  std::ofstream(dir.Path() / "Properties.txt") << "x";

  struct Case {
    const char* asked;
    const char* found; // nullptr: no match
  } cases[] = {
      {"Properties.txt", "Properties.txt"},
      {"properties.TXT", "Properties.txt"},
      {"world/ntru-rooms/NTRU_A12_settings.txt", "World/NTRU-Rooms/ntru_a12_settings.txt"},
      {"WORLD/NTRU-ROOMS", "World/NTRU-Rooms"},
      {"world/ntru-rooms/missing.txt", nullptr},
      {"nothing/here", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto result = FindPathCaseInsensitive(dir.Path() / c.asked);
    if (c.found) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, dir.Path() / c.found);
    } else {
      EXPECT_FALSE(result.has_value());
      EXPECT_EQ(zel::platform::ResolveCaseInsensitive(dir.Path() / c.asked), dir.Path() / c.asked);
    }
  }
}

namespace {
void WriteMarker(int sig) {
  const char text[] = "crash handler ran\n";
  (void)!write(2, text, sizeof text - 1);
  (void)sig;
}

// A real invalid store; the undefined-behaviour checker of the sanitizer build
// would stop the process at it before the signal is raised.
__attribute__((no_sanitize("undefined"))) void StoreThroughNull() {
  volatile int* p = nullptr;
  *p = 1;
}
} // namespace

TEST(PlatformDeathTest, CrashSignalExitsWithCodeOneThroughTheHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zel::platform::InstallCrashHandlers(WriteMarker);
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "crash handler ran");
  EXPECT_EXIT(
      {
        zel::platform::InstallCrashHandlers(WriteMarker);
        StoreThroughNull();
      },
      ::testing::ExitedWithCode(1), "crash handler ran");
}
