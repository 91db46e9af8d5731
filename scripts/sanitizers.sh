#!/usr/bin/env bash
# The tests again under sanitizers, each in a build tree of its own beside ./build:
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer included), every
#               unit and library test (not the end-to-end or package tests, which run the real
#               program in a real X server and are covered by the ordinary build);
#   build-tsan  ThreadSanitizer, the audio library's tests: the main thread loading and freeing
#               modules while SDL's audio thread mixes them;
#   build-fuzz  the libFuzzer targets (clang), each run for FUZZ_SECONDS (60) from its seeds.
# Exits non-zero on the first failing step. Warnings are checked by the ordinary build, so
# they do not stop these builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

configure() {
    local dir=$1 flags=$2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BUILD_TESTS=ON -DVANTREL_BUILD_BENCHMARKS=OFF \
        -DVANTREL_WERROR=OFF "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags"
}

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake --build build-asan -j "$jobs"
# The soak's full million frames run in the ordinary build; here a shorter one looks for
# leaks and undefined behaviour on the same path. The track check's file test runs under a
# memory limit that leaves no room for AddressSanitizer's shadow memory: ordinary build only.
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 VANTREL_SOAK_FRAMES=30000 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -E 'e2e|package|tracks_check_files' \
    --timeout 900

echo "== ThreadSanitizer: the audio library"
configure build-tsan "-fsanitize=thread -fno-omit-frame-pointer"
cmake --build build-tsan -j "$jobs" --target vantrel_library_tests vantrel_mixer_tests \
    vantrel-outside-modules
# The held-audio-thread test takes SDL's device lock on the test thread to stand for a busy
# audio thread and then calls the library; ThreadSanitizer counts that as a lock order that
# the program itself never takes, so that one test runs in the ordinary build only.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure --timeout 900 \
    -R '^(Ramp/MixerRampTest|ModuleMixerTest|LibraryTest|Flags/Library|Cases/LibraryInit|robust_outside_modules)' \
    -E 'SwitchesWhileTheAudioThreadIsHeld'

echo "== Fuzzing, ${fuzz_seconds} s per target"
fuzz_flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCHMARKS=OFF \
    -DVANTREL_BUILD_FUZZERS=ON -DVANTREL_WERROR=OFF "-DCMAKE_CXX_FLAGS=$fuzz_flags" \
    "-DCMAKE_C_FLAGS=$fuzz_flags"
cmake --build build-fuzz -j "$jobs" --target music_load_fuzzer song_source_fuzzer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# run_fuzzer NAME "SEED_FOLDER..." [OPTION...]
run_fuzzer() {
    local name=$1 seeds=$2
    shift 2
    mkdir -p "$work/$name" build-fuzz/artifacts
    # New inputs go to the scratch corpus; the seeds in the repository stay as they are.
    build-fuzz/"$name" -max_total_time="$fuzz_seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$name-" "$@" "$work/$name" $seeds \
        >"$work/$name.log" 2>&1 || {
        tail -n 60 "$work/$name.log"
        echo "FAIL: $name stopped on a fault (its input is kept in build-fuzz/artifacts)"
        return 1
    }
    grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log"
}
run_fuzzer music_load_fuzzer fuzz/corpus/music_load
# The song compiler's test fixtures are seeds too, kept once, beside the tests.
run_fuzzer song_source_fuzzer "fuzz/corpus/song_source tests/modwriter/fixtures" \
    -dict=fuzz/song_source.dict
echo "sanitizers: passed"
