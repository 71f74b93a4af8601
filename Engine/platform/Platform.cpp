// Linux implementation of the platform seam.
#include "Engine/platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zel::platform {

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : p;
}

void DetachConsole() {}

namespace {
std::optional<bool> forcedAvx2;
}

bool CpuSupportsAvx2() {
  if (forcedAvx2) return *forcedAvx2;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void OverrideCpuSupportsAvx2(std::optional<bool> forced) { forcedAvx2 = forced; }

long RaiseOpenFileLimit(long wanted) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
  if (lim.rlim_cur != RLIM_INFINITY && static_cast<long>(lim.rlim_cur) < wanted) {
    rlim_t target = static_cast<rlim_t>(wanted);
    if (lim.rlim_max != RLIM_INFINITY) target = std::min(target, lim.rlim_max);
    rlimit raised = lim;
    raised.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return lim.rlim_cur == RLIM_INFINITY ? wanted : static_cast<long>(lim.rlim_cur);
}

void LimitMallocArenas(int count) {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, count);
#else
  (void)count;
#endif
}

namespace {
// Each thread asks the kernel once: the main-thread checks run on every engine
// call, and a system call is dear in a virtual machine. A forked child's one
// thread forgets the id it copied from its parent.
thread_local unsigned cachedThreadId = 0;
} // namespace

unsigned CurrentThreadId() {
  if (cachedThreadId == 0) {
    static const int registered = pthread_atfork(nullptr, nullptr, [] { cachedThreadId = 0; });
    (void)registered;
    cachedThreadId = static_cast<unsigned>(syscall(SYS_gettid));
  }
  return cachedThreadId;
}

bool ProgramExists(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      std::string candidate = std::string(dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

namespace {

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
}

// Reads the capture pipes until the program has closed both ends; with two
// pipes neither may fill up while the other is waited on.
void ReadCaptures(int outFd, std::string* out, int errFd, std::string* err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {out, err};
  char buf[4096];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) into[i]->append(buf, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) fds[i].fd = -1;
    }
  }
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, const fs::path& workingDir, std::string* output,
               std::string* errors) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // One pipe for standard output, and one for standard error unless it goes
  // with standard output or stays ours.
  const bool merged = errors && errors == output;
  int outFds[2] = {-1, -1};
  int errFds[2] = {-1, -1};
  // The exec pipe reports a failed exec to the parent (closed by a successful exec).
  int execFds[2] = {-1, -1};
  auto closeAll = [&] {
    CloseBoth(outFds);
    CloseBoth(errFds);
    CloseBoth(execFds);
  };
  if ((output && pipe2(outFds, O_CLOEXEC) != 0) || (errors && !merged && pipe2(errFds, O_CLOEXEC) != 0) ||
      pipe2(execFds, O_CLOEXEC) != 0) {
    closeAll();
    return -1;
  }
  std::string dir = workingDir.string();

  pid_t pid = fork();
  if (pid < 0) {
    closeAll();
    return -1;
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    if (output) dup2(outFds[1], STDOUT_FILENO);
    if (merged) dup2(outFds[1], STDERR_FILENO);
    else if (errors) dup2(errFds[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
      int e = errno;
      (void)!write(execFds[1], &e, sizeof e);
      _exit(127);
    }
    execvp(args[0], args.data());
    int e = errno;
    (void)!write(execFds[1], &e, sizeof e);
    _exit(127);
  }
  close(execFds[1]);
  execFds[1] = -1;
  if (outFds[1] >= 0) {
    close(outFds[1]);
    outFds[1] = -1;
  }
  if (errFds[1] >= 0) {
    close(errFds[1]);
    errFds[1] = -1;
  }
  ReadCaptures(outFds[0], output, errFds[0], errors);
  int execErr = 0;
  ssize_t got;
  do {
    got = read(execFds[0], &execErr, sizeof execErr);
  } while (got < 0 && errno == EINTR);
  closeAll();

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got == static_cast<ssize_t>(sizeof execErr)) return -1; // never started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

} // namespace

std::optional<fs::path> FindPathCaseInsensitive(const fs::path& path) {
  std::error_code ec;
  if (path.empty()) return std::nullopt;
  if (fs::exists(path, ec)) return path;

  // Walk the components: keep each one that exists as written, otherwise
  // scan its folder for a name that differs only in case. The first match in
  // directory order wins when several names differ only in case.
  fs::path current;
  for (const fs::path& component : path) {
    const std::string name = component.string();
    if (current.empty() && (component == path.root_path() || name == "/")) {
      current = component;
      continue;
    }
    fs::path exact = current.empty() ? component : current / component;
    if (name == "." || name == ".." || fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    const fs::path folder = current.empty() ? fs::path(".") : current;
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (EqualsIgnoreCase(it->path().filename().string(), name)) {
        found = current.empty() ? it->path().filename() : current / it->path().filename();
        break;
      }
    }
    if (!found) return std::nullopt;
    current = *found;
  }
  return current;
}

fs::path ResolveCaseInsensitive(const fs::path& path) {
  std::optional<fs::path> found = FindPathCaseInsensitive(path);
  return found ? *found : path;
}

// ---- crash signals --------------------------------------------------------

namespace {

CrashWriter crashWriter = nullptr;
std::atomic<int> crashOwner{0};

extern "C" void OnCrashSignal(int sig) {
  // One faulting thread writes; a second fault (or another thread) waits for
  // the first one's _exit.
  int expected = 0;
  if (!crashOwner.compare_exchange_strong(expected, 1)) {
    for (;;) pause();
  }
  if (crashWriter) crashWriter(sig);
  _exit(1);
}

} // namespace

void InstallCrashHandlers(CrashWriter writer) {
  crashWriter = writer;
  static bool installed = false;
  if (installed) return;
  installed = true;

  static const size_t stackSize = std::max<size_t>(SIGSTKSZ, 64 * 1024);
  static char* stackMemory = new char[stackSize];
  stack_t ss{};
  ss.ss_sp = stackMemory;
  ss.ss_size = stackSize;
  sigaltstack(&ss, nullptr);

  struct sigaction sa{};
  sa.sa_handler = OnCrashSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

} // namespace zel::platform
