// Reading room geometry: the largest real rooms (about 2 MB, most of it one
// long data line) read from disk and parsed, against two floors: reading the
// file alone, and reading it while counting its '|' separators.
// Run: ./build/bench/rwfiles/rwfiles_bench (needs ../shared/rwdata).
#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"
#include "rwfiles/detail/Scan.h"
#include "rwfiles/detail/Text.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path RoomsFolder() {
  const char* env = std::getenv("ZEL_RWDATA");
  fs::path root = env ? fs::path(env) : fs::path(ZEL_RWDATA_DEFAULT);
  return root / "RainWorld_Data/StreamingAssets/world/O7-rooms";
}

// O7_BHview2 (2.3 MB) and O7_TH04 (2.1 MB) are the largest rooms of the set.
const char* const kRooms[] = {"O7_BHview2", "O7_TH04"};

bool HaveData(benchmark::State& state) {
  if (fs::exists(RoomsFolder() / "O7_BHview2.txt")) return true;
  state.SkipWithError("real Rain World data (../shared/rwdata) is absent");
  return false;
}

void ReadFile(benchmark::State& state) {
  if (!HaveData(state)) return;
  const fs::path file = RoomsFolder() / (std::string(kRooms[state.range(0)]) + ".txt");
  size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> text = nuv::detail::ReadFile(file);
    benchmark::DoNotOptimize(text->data());
    bytes += text->size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(ReadFile)->Arg(0)->Arg(1);

void ReadAndCountSeparators(benchmark::State& state) {
  if (!HaveData(state)) return;
  const fs::path file = RoomsFolder() / (std::string(kRooms[state.range(0)]) + ".txt");
  size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> text = nuv::detail::ReadFile(file);
    benchmark::DoNotOptimize(nuv::detail::CountByte(text->data(), text->size(), '|'));
    bytes += text->size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(ReadAndCountSeparators)->Arg(0)->Arg(1);

// What the viewer does for each room: LoadGeometry (file check, read, parse).
void LoadGeometry(benchmark::State& state) {
  if (!HaveData(state)) return;
  nuv::detail::SetReportSink([](std::string_view) {});
  nuv::Instance instance(RoomsFolder(), "out");
  instance.useCustomRoomFolder = true;
  instance.customRoomFolder = RoomsFolder();
  const std::string name = kRooms[state.range(0)];
  const size_t size = fs::file_size(RoomsFolder() / (name + ".txt"));
  for (auto _ : state) {
    nuv::Room room;
    room.name = name;
    if (!room.LoadGeometry(instance)) state.SkipWithError("room failed to load");
    benchmark::DoNotOptimize(room.geometry.tiles.get());
  }
  nuv::detail::SetReportSink(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(size * state.iterations()));
}
BENCHMARK(LoadGeometry)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
