// The task system: work off the main thread. zel::Task::Start<T> copies a
// typed work record to the heap, queues a task that runs the record's task
// body on a worker thread and returns a 64-bit id (counting from 0, never
// reused); the main thread polls it with IsDone and collects the body's
// result pointer with FetchResult.
//
// Task_Init starts two pools of two workers; every task goes to pool 0, pool
// 1 waits for work that never comes. Task_Shutdown stops and detaches them;
// tasks still queued then are never run and their records stay.
//
// A work record type T is default-constructible and copy-assignable and
// names its task body: a static `void* Run(T*)` or a member `void* Run()`.
// Deleting the copy releases whatever T owns. The result pointer is the
// body's to define; whoever fetches it owns it.
//
// Choices that keep fatal errors fatal and not hung:
//  - The queues, locks and condition variables live in one block that is
//    allocated once and never freed: exit() while workers wait would
//    otherwise destroy condition variables with waiters, which hangs.
//  - An exception escaping a task body is caught on the worker and kept with
//    the task's result; FetchResult raises it again on the calling thread,
//    so a zel::FatalError in a task takes the main thread's crash path.
//  - A worker's record is shared with its thread, so shutdown can release it
//    while a task body is still running.
//
// Lock order: queue mutex, then results mutex, then a result's own mutex; a
// worker takes its own mutex before the queue mutex (only the worker holds
// both). Fetches must come from one thread (the main thread).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace zel::Task {

struct QueuedTask {
  int64_t id = 0;
  void* workData = nullptr;
  std::function<void*()> run;
  std::function<void()> cleanup;
};

struct TaskResult {
  int64_t id = 0;
  void* result = nullptr;
  std::mutex mutex;
  std::condition_variable condition;
  bool done = false;
  // What escaped the task body, raised again by FetchResult.
  std::exception_ptr error;
};

struct Worker {
  Worker(int32_t index, uint8_t kind);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  int32_t index;
  uint8_t kind;
  std::thread* thread = nullptr;
  QueuedTask current;
  std::atomic<bool> stop{false};
  // Held by the worker for as long as it waits for work.
  std::mutex mutex;
};

// The shared state, allocated once and never freed (see above).
struct SharedState {
  std::mutex queueMutex;
  std::vector<QueuedTask> pool0Queue;
  std::vector<QueuedTask> pool1Queue;
  std::condition_variable pool0Condition;
  std::condition_variable pool1Condition;
  std::vector<std::shared_ptr<Worker>> pool0Workers;
  std::vector<std::shared_ptr<Worker>> pool1Workers;
  std::mutex resultsMutex;
  std::vector<TaskResult*> results;
  int64_t nextTaskId = 0;
};
SharedState& State();

// The thread body of a worker; the thread holds one reference to its record.
void WorkerLoop(std::shared_ptr<Worker> worker);

namespace detail {
int64_t Enqueue(void* workData, std::function<void*()> run, std::function<void()> cleanup);

template <typename T>
void* RunBody(T* work) {
  if constexpr (requires { { T::Run(work) } -> std::convertible_to<void*>; })
    return T::Run(work);
  else
    return work->Run();
}
} // namespace detail

template <typename T>
int64_t Start(const T& work) {
  static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                "a work record is default-constructible and copy-assignable");
  T* copy = new T();
  *copy = work;
  return detail::Enqueue(
      copy, [copy]() -> void* { return detail::RunBody(copy); }, [copy] { delete copy; });
}

// True once the task has finished (also when its body threw); false while it
// waits or runs and for an id without a result record.
bool IsDone(int64_t id);

// Waits for the task, removes its record and returns its result (or raises
// what its body threw). An unknown id logs "Could not find a task with ID: "
// with the id and returns null.
void* FetchResult(int64_t id);

} // namespace zel::Task

void Task_Init();
void Task_Shutdown();
