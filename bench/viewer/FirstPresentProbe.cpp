// Preloaded into a Vulkan program that the viewer benchmark does not build
// (vkcube), to time that program's start to its first presented frame the
// way the benchmark times its own: the first vkQueuePresentKHR has returned
// and the queue is idle. It prints "first frame ms <value>" on standard error,
// the milliseconds since the steady clock read ZEL_FIRST_PRESENT_SINCE (in
// nanoseconds, the parent's start of the process), then "peak MiB <value>",
// the process's peak resident memory so far.
//
// With ZEL_STEADY_FRAMES=<n> it times the program's steady frame instead, the
// way the viewer benchmark and the floor program time theirs: the queue is
// waited idle after every vkQueuePresentKHR, a frame is the wall-clock time
// from one such idle queue to the next (the program's own acquire, fence
// wait, recording and submit included), the first ZEL_STEADY_WARMUP frames
// (10 when unset) are left out, and after <n> timed frames it prints
// "steady frame ms <mean> median <median>" on standard error. The frames are
// a fixed count rather than the benchmarks' two seconds at least; the mean
// is the figure comparable to theirs.
//
// vkcube reaches vkQueuePresentKHR through vkGetInstanceProcAddr, the one
// loader function it calls by name: that function is interposed here, and
// the vkGetDeviceProcAddr it hands out is wrapped in turn; every other name
// passes through unchanged. (The loader's own exported vkGetDeviceProcAddr
// and vkQueuePresentKHR stay as they are: the loader calls them itself.)
#include <vulkan/vulkan.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

PFN_vkQueuePresentKHR realPresent = nullptr;
PFN_vkGetDeviceProcAddr realDeviceProcAddr = nullptr;
bool reported = false;

template <class F> F Next(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

void ReportFirstPresent() {
  if (reported) return;
  reported = true;
  const char* since = std::getenv("ZEL_FIRST_PRESENT_SINCE");
  if (since == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "first frame ms %.3f\npeak MiB %.1f\n", static_cast<double>(nanoseconds - std::atoll(since)) / 1e6,
               static_cast<double>(usage.ru_maxrss) / 1024);
  std::fflush(stderr);
}

double SteadySeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const long value = text ? std::strtol(text, nullptr, 10) : fallback;
  return value > 0 && value < 1000000 ? static_cast<int>(value) : fallback;
}

// Steady frames: the timed count (0: first present mode), the warm-up frames
// still to leave out, the time of the last idle queue and the frames so far.
struct SteadyFrames {
  int count = EnvCount("ZEL_STEADY_FRAMES", 0);
  int warmUp = EnvCount("ZEL_STEADY_WARMUP", 10);
  double last = -1;
  std::vector<double> seconds;
  bool done = false;

  void Presented() {
    const double now = SteadySeconds();
    if (done) return;
    if (warmUp > 0 || last < 0) {
      if (warmUp > 0) --warmUp;
      last = now;
      return;
    }
    seconds.push_back(now - last);
    last = now;
    if (static_cast<int>(seconds.size()) < count) return;
    done = true;
    double sum = 0;
    for (const double s : seconds) sum += s;
    std::sort(seconds.begin(), seconds.end());
    std::fprintf(stderr, "steady frame ms %.4f median %.4f\n", sum / static_cast<double>(seconds.size()) * 1e3,
                 seconds[seconds.size() / 2] * 1e3);
    std::fflush(stderr);
  }
};

SteadyFrames& Steady() {
  static SteadyFrames steady;
  return steady;
}

VKAPI_ATTR VkResult VKAPI_CALL Present(VkQueue queue, const VkPresentInfoKHR* info) {
  const VkResult result = realPresent ? realPresent(queue, info) : VK_ERROR_INITIALIZATION_FAILED;
  const bool steady = Steady().count > 0;
  if (steady ? !Steady().done : !reported) {
    if (auto idle = Next<PFN_vkQueueWaitIdle>("vkQueueWaitIdle")) idle(queue);
    if (steady) Steady().Presented();
    else ReportFirstPresent();
  }
  return result;
}

PFN_vkVoidFunction DeviceProcAddr(VkDevice device, const char* name);

// The wrapper in place of `function` when `name` is one of the interposed functions.
PFN_vkVoidFunction Wrap(const char* name, PFN_vkVoidFunction function) {
  if (function == nullptr || name == nullptr) return function;
  if (std::strcmp(name, "vkQueuePresentKHR") == 0) {
    realPresent = reinterpret_cast<PFN_vkQueuePresentKHR>(function);
    return reinterpret_cast<PFN_vkVoidFunction>(&Present);
  }
  if (std::strcmp(name, "vkGetDeviceProcAddr") == 0) {
    realDeviceProcAddr = reinterpret_cast<PFN_vkGetDeviceProcAddr>(function);
    return reinterpret_cast<PFN_vkVoidFunction>(&DeviceProcAddr);
  }
  return function;
}

PFN_vkVoidFunction DeviceProcAddr(VkDevice device, const char* name) {
  return Wrap(name, realDeviceProcAddr ? realDeviceProcAddr(device, name) : nullptr);
}

} // namespace

extern "C" {

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance instance, const char* name) {
  static auto real = Next<PFN_vkGetInstanceProcAddr>("vkGetInstanceProcAddr");
  return Wrap(name, real ? real(instance, name) : nullptr);
}
} // extern "C"
