#!/usr/bin/env bash
# The ways in: `./build.sh run` builds and starts the viewer, `./build.sh test`
# builds and runs every test, `./build.sh bench [--short]` measures the viewer
# against its peers. Missing Debian packages are installed first.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libxmp-dev libvterm-dev
  libgtest-dev libgmock-dev libpng-dev)
TEST_PACKAGES=(xvfb xdotool clang libclang-rt-14-dev libfuzzer-14-dev less xmp valgrind locales
  ncurses-bin)
BENCH_PACKAGES=(less xmp valgrind)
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

configure_and_build() {  # build directory, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {  # build directory
  ctest --test-dir "$1" --output-on-failure -j "$JOBS"
}

# A bounded libFuzzer run over the seeds in the repository; new inputs stay in the build.
run_fuzz() {
  CXX=clang++ cmake -S . -B build-fuzz -DWPINFO_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target wpinfo_fuzz
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz/wpinfo_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/corpus tests/fuzz/corpus
}

case "${1:-}" in
  run)
    install_missing "${BUILD_PACKAGES[@]}"
    configure_and_build build
    cd build
    exec ./wpinfo
    ;;
  test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_and_build build
    build/bench/wpinfo_bench --short  # keeps the harness working; no figure is judged
    run_fuzz
    configure_and_build build-sanitize -DWPINFO_SANITIZE=ON
    run_tests build-sanitize
    run_tests build  # last, so that its summary closes the run
    ;;
  bench)
    install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build build
    build/bench/wpinfo_bench "${@:2}"
    ;;
  *)
    echo "usage: $0 run | test | bench [--short]" >&2
    exit 2
    ;;
esac
