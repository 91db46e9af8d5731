// The cost of one whole frame as the running program composes it (every layer, no present),
// to be read against BM_Memcpy480k, the cost of merely copying a frame's bytes.
#include <benchmark/benchmark.h>

#include "app/headless_form.h"

namespace {

using namespace vantrel;

void BM_Frame(benchmark::State& state) {
    app::HeadlessForm headless;
    app::TMainForm& form = headless.CreateForm();
    for (auto _ : state) {
        bool done = true;
        form.AppIdle(done);
        benchmark::DoNotOptimize(form.BackBuffer().Bits());
    }
}
BENCHMARK(BM_Frame);

}  // namespace
