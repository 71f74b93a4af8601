// Task queues, worker threads and result records.
#include "Engine/core/Task.h"

#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/core/Messages.h"

#include <algorithm>
#include <string>

namespace zel::Task {

SharedState& State() {
  // Never freed: the locks and condition variables must outlive every worker,
  // also through exit() and the static destructors it runs.
  static SharedState* state = new SharedState;
  return *state;
}

namespace {
std::vector<QueuedTask>& QueueOf(SharedState& s, uint8_t kind) { return kind == 0 ? s.pool0Queue : s.pool1Queue; }
std::condition_variable& ConditionOf(SharedState& s, uint8_t kind) {
  return kind == 0 ? s.pool0Condition : s.pool1Condition;
}

void StoreResult(SharedState& s, int64_t id, void* result, std::exception_ptr error) {
  std::lock_guard resultsLock(s.resultsMutex);
  for (TaskResult* record : s.results) {
    std::lock_guard recordLock(record->mutex);
    if (record->id != id) continue;
    record->result = result;
    record->error = std::move(error);
    record->done = true;
    record->condition.notify_all();
    return;
  }
}
} // namespace

Worker::Worker(int32_t index_, uint8_t kind_) : index(index_), kind(kind_) {}

Worker::~Worker() {
  // Shutdown detaches and deletes the thread first; a record that never
  // started one has nothing to release.
  if (thread != nullptr) {
    if (thread->joinable()) thread->detach();
    delete thread;
  }
}

void WorkerLoop(std::shared_ptr<Worker> worker) {
  SharedState& s = State();
  std::vector<QueuedTask>& queue = QueueOf(s, worker->kind);
  std::condition_variable& condition = ConditionOf(s, worker->kind);
  enum class Outcome { Stop, Nothing, Run };

  for (;;) {
    if (worker->stop) return;
    Outcome outcome;
    {
      // Own mutex first: the wait re-takes the queue mutex while the own one is
      // held, so this keeps one order on every path (shutdown takes only the own).
      std::unique_lock ownLock(worker->mutex);
      std::unique_lock queueLock(s.queueMutex);
      condition.wait(queueLock, [&] { return !queue.empty() || worker->stop; });
      if (worker->stop) {
        outcome = Outcome::Stop;
      } else if (queue.empty()) {
        outcome = Outcome::Nothing;
      } else {
        worker->current = queue.front();
        queue.erase(queue.begin());
        outcome = worker->stop ? Outcome::Stop : Outcome::Run;
      }
      queueLock.unlock();
      ownLock.unlock();
    }
    if (outcome == Outcome::Stop) return;
    if (outcome == Outcome::Nothing) continue;

    QueuedTask& task = worker->current;
    void* result = nullptr;
    std::exception_ptr error;
    try {
      result = task.run();
    } catch (...) {
      error = std::current_exception();
    }
    if (task.workData != nullptr) {
      task.cleanup();
      task.workData = nullptr;
    }
    StoreResult(s, task.id, result, std::move(error));
    task.id = -1;
    task.run = nullptr;
    task.cleanup = nullptr;
  }
}

namespace detail {
int64_t Enqueue(void* workData, std::function<void*()> run, std::function<void()> cleanup) {
  SharedState& s = State();
  int64_t id;
  {
    std::lock_guard queueLock(s.queueMutex);
    id = s.nextTaskId++;
    s.pool0Queue.push_back({id, workData, std::move(run), std::move(cleanup)});
    TaskResult* record = new TaskResult;
    record->id = id;
    std::lock_guard resultsLock(s.resultsMutex);
    s.results.push_back(record);
  }
  s.pool0Condition.notify_one();
  return id;
}
} // namespace detail

bool IsDone(int64_t id) {
  SharedState& s = State();
  std::lock_guard resultsLock(s.resultsMutex);
  for (TaskResult* record : s.results) {
    std::lock_guard recordLock(record->mutex);
    if (record->id == id) return record->done;
  }
  return false;
}

void* FetchResult(int64_t id) {
  SharedState& s = State();
  std::unique_lock resultsLock(s.resultsMutex);
  auto found = std::find_if(s.results.begin(), s.results.end(), [&](TaskResult* r) { return r->id == id; });
  if (found == s.results.end()) {
    resultsLock.unlock();
    PrintError(messages::core::taskUnknownIdPrefix + std::to_string(id) + ".");
    return nullptr;
  }
  const size_t position = static_cast<size_t>(found - s.results.begin());
  TaskResult* record = *found;
  bool done;
  {
    std::lock_guard recordLock(record->mutex);
    done = record->done;
  }
  // The worker stores and notifies while holding the results mutex, so
  // waiting on it cannot miss the wake-up.
  if (!done) record->condition.wait(resultsLock, [&] { return s.results[position]->done; });

  void* result = record->result;
  std::exception_ptr error = record->error;
  s.results.erase(s.results.begin() + static_cast<std::ptrdiff_t>(position));
  resultsLock.unlock();
  delete record;
  if (error) std::rethrow_exception(error);
  return result;
}

} // namespace zel::Task

void Task_Init() {
  using namespace zel::Task;
  SharedState& s = State();
  // Pools that still run are kept: a second start-up step must not double them.
  if (!s.pool0Workers.empty() || !s.pool1Workers.empty()) return;

  int count = static_cast<int>(std::thread::hardware_concurrency());
  const int maxThreads = zel::Config::GetInt("maxThreads", 0, 255, 0);
  if (maxThreads != 0 && maxThreads < count) count = maxThreads;
  if (count == 0) zel::Print(zel::messages::core::taskUnknownThreadCount);

  // Two workers per pool whatever the count says.
  for (uint8_t kind = 0; kind < 2; ++kind) {
    auto& pool = kind == 0 ? s.pool0Workers : s.pool1Workers;
    for (int32_t index = 0; index < 2; ++index) {
      auto worker = std::make_shared<Worker>(index, kind);
      worker->thread = new std::thread(WorkerLoop, worker);
      pool.push_back(std::move(worker));
    }
  }
}

void Task_Shutdown() {
  using namespace zel::Task;
  SharedState& s = State();
  zel::Print(zel::messages::core::taskKillingThreads);
  {
    // Under the queue mutex: a worker between its predicate test and its
    // wait cannot miss the stop request.
    std::lock_guard queueLock(s.queueMutex);
    for (auto& worker : s.pool0Workers) worker->stop = true;
    for (auto& worker : s.pool1Workers) worker->stop = true;
  }
  s.pool0Condition.notify_all();
  s.pool1Condition.notify_all();

  int terminated = 0;
  for (auto* pool : {&s.pool0Workers, &s.pool1Workers}) {
    while (!pool->empty()) {
      std::shared_ptr<Worker> worker = pool->front();
      // Returns once the worker has left its wait.
      { std::lock_guard ownLock(worker->mutex); }
      worker->thread->detach();
      delete worker->thread;
      worker->thread = nullptr;
      pool->erase(pool->begin());
      ++terminated;
      // A worker still inside a task body keeps its record alive until it returns.
    }
  }
  zel::PrintSuccess(std::to_string(terminated) + zel::messages::core::taskThreadsTerminated);

  size_t left;
  {
    std::lock_guard resultsLock(s.resultsMutex);
    left = s.results.size();
  }
  if (left != 0) zel::PrintError(std::to_string(left) + zel::messages::core::taskResultsLeft);
}
