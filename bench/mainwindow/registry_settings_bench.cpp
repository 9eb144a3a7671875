// Storing and restoring the settings the registry keeps, as OK of the setup panel and the start-up do:
// every value of the five keys written into a registry file that holds them already, and read back.
// A write ends on the disk (flushed and renamed into place), so the number of file replacements it
// makes is what its time is made of.

#include "bench/bench_films.h"
#include "mainwindow/registry_settings.h"
#include "platform/registry.h"
#include "thermogram/palette_commands.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <filesystem>

namespace {

using namespace calidarix;

class RegistryFile {
public:
  RegistryFile() : path_(bench::TempPath("registry", ".reg")) {}
  ~RegistryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path &path() const { return path_; }

private:
  std::filesystem::path path_;
};

RegistrySettings Changed(int round) {
  RegistrySettings s;
  s.FilmFrames = 100 + round % 50;
  s.SumCount = 2 + round % 7;
  s.FLimit = 30.5 + round % 3;
  s.FOpenDirectory = QStringLiteral("/data/films");
  s.FSaveDirectory = QStringLiteral("/data/saved");
  return s;
}

void BM_WriteRegistrySettings(benchmark::State &state) {
  const RegistryFile file;
  Registry store(file.path());
  const TPaletteSlots palette;
  const SettingsLog log = [](const QString &) {};
  if (!WriteRegistrySettings(store, Changed(0), palette, log))
    state.SkipWithError("the registry file could not be written");
  int round = 1;
  for (auto _ : state) {
    if (!WriteRegistrySettings(store, Changed(round++), palette, log)) {
      state.SkipWithError("the registry file could not be written");
      break;
    }
  }
}
BENCHMARK(BM_WriteRegistrySettings)->Unit(benchmark::kMillisecond);

void BM_RestoreRegistrySettings(benchmark::State &state) {
  const RegistryFile file;
  Registry store(file.path());
  const TPaletteSlots written;
  if (!WriteRegistrySettings(store, Changed(3), written, [](const QString &) {}))
    state.SkipWithError("the registry file could not be written");
  for (auto _ : state) {
    RegistrySettings settings;
    TPaletteSlots palette;
    RestoreRegistrySettings(store, settings, palette, QStringLiteral("C"));
    benchmark::DoNotOptimize(settings.SumCount);
  }
}
BENCHMARK(BM_RestoreRegistrySettings)->Unit(benchmark::kMicrosecond);

} // namespace
