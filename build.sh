#!/usr/bin/env bash
# The ways in: `./build.sh run` builds and starts the viewer, `./build.sh test`
# builds and runs every test, `./build.sh bench [--short]` measures the viewer
# against its peers. Missing Debian packages are installed first.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libxmp-dev libpng-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libvterm-dev libx11-dev xvfb xdotool clang clang-format
  libclang-rt-14-dev libfuzzer-14-dev less xmp valgrind mandoc groff-base man-db
  desktop-file-utils locales ncurses-bin)
BENCH_PACKAGES=(less xmp valgrind pulseaudio pulseaudio-utils)
JOBS=$(nproc)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}" >&2
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
}

# The build matrix lives in CMakePresets.json: default (build/), sanitize
# (build-sanitize/) and fuzz (build-fuzz/).
configure_and_build() {  # preset, extra cmake arguments...
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
}

run_tests() {  # preset
  ctest --preset "$1" -j "$JOBS"
}

# Every source as the committed .clang-format has it.
check_format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

# A bounded libFuzzer run over the seeds in the repository; new inputs stay in the build.
run_fuzz() {
  configure_and_build fuzz
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz/wpinfo_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/corpus tests/fuzz/corpus
}

case "${1:-}" in
  run)
    install_missing "${BUILD_PACKAGES[@]}"
    # The viewer alone: neither GoogleTest nor libvterm is needed for it.
    configure_and_build default -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
    cd build
    exec ./wpinfo
    ;;
  test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    check_format
    # Warnings are errors here, so that CI stops on one.
    configure_and_build default -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    build/bench/wpinfo_bench --short  # keeps the harness working; no figure is judged
    run_fuzz
    configure_and_build sanitize -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    run_tests sanitize
    run_tests default  # last, so that its summary closes the run
    ;;
  bench)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build default -DBUILD_TESTING=ON
    build/bench/wpinfo_bench "${@:2}"
    ;;
  *)
    echo "usage: $0 run | test | bench [--short]" >&2
    exit 2
    ;;
esac
