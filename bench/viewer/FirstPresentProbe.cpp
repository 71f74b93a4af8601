// Preloaded into a Vulkan program that the viewer benchmark does not build
// (vkcube), to time that program's start to its first presented frame the
// way the benchmark times its own: the first vkQueuePresentKHR has returned
// and the queue is idle. It prints "first frame ms <value>" on standard error,
// the milliseconds since the steady clock read ZEL_FIRST_PRESENT_SINCE (in
// nanoseconds, the parent's start of the process).
//
// vkcube reaches vkQueuePresentKHR through vkGetInstanceProcAddr, the one
// loader function it calls by name: that function is interposed here, and
// the vkGetDeviceProcAddr it hands out is wrapped in turn; every other name
// passes through unchanged. (The loader's own exported vkGetDeviceProcAddr
// and vkQueuePresentKHR stay as they are: the loader calls them itself.)
#include <vulkan/vulkan.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
  std::fprintf(stderr, "first frame ms %.3f\n", static_cast<double>(nanoseconds - std::atoll(since)) / 1e6);
  std::fflush(stderr);
}

VKAPI_ATTR VkResult VKAPI_CALL Present(VkQueue queue, const VkPresentInfoKHR* info) {
  const VkResult result = realPresent ? realPresent(queue, info) : VK_ERROR_INITIALIZATION_FAILED;
  if (!reported) {
    if (auto idle = Next<PFN_vkQueueWaitIdle>("vkQueueWaitIdle")) idle(queue);
    ReportFirstPresent();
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
