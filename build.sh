#!/usr/bin/env bash
# The ways in: `./build.sh run` builds and starts the viewer, `./build.sh test`
# builds and runs every test (CI), `./build.sh fuzz` explores with libFuzzer for
# 30 s, `./build.sh bench [--short]` measures the viewer against its peers,
# `./build.sh web` builds the browser target into build-web/site/,
# `./build.sh kit [--check] PACK_DIR` builds (or only checks) a party's own viewer
# from a content pack into build-kit/<name>/, and `./build.sh publish PACK_DIR FOLDER...`
# puts a pack changed during the party into the sites and halls that the kit made.
# Missing Debian packages are installed first; the rest is CMake's presets.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libsdl2-dev libx11-dev libxmp-dev
  libpng-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libvterm-dev libxdamage-dev xvfb xdotool clang clang-format
  libclang-rt-14-dev libfuzzer-14-dev less xmp valgrind mandoc groff-base man-db
  desktop-file-utils locales ncurses-bin lintian dpkg-dev file libhowardhinnant-date-dev tzdata
  python3-icalendar faketime)
BENCH_PACKAGES=(less xmp valgrind pulseaudio pulseaudio-utils)
WEB_PACKAGES=(emscripten dpkg-dev cmake ninja-build make)
WEB_TEST_PACKAGES=(chromium firefox-esr)
KIT_PACKAGES=(libvterm-dev dpkg-dev libhowardhinnant-date-dev tzdata)
JOBS=${JOBS:-$(nproc)}  # fewer on a shared machine: JOBS=6 ./build.sh ...
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$JOBS}  # every build, the kit's too
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$JOBS}  # the presets' tests, side by side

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

# The build matrix lives in CMakePresets.json: viewer and default (build/), sanitize
# (build-sanitize/), fuzz (build-fuzz/), web (build-web/) and kit (build-kit/tools/);
# every test is a CTest test with a label, so `ctest --preset default -L NAME` runs one
# step of CI. A preset's folder that another generator configured is configured anew
# (cmake/preset_fresh.cmake); other folders are left as they are.
fresh_if_other_generator() {  # preset
  cmake -DPRESET="$1" -P cmake/preset_fresh.cmake
}

configure_and_build() {  # preset [build arguments]
  local fresh
  fresh=$(fresh_if_other_generator "$1")
  cmake --preset "$1" $fresh >/dev/null
  cmake --build --preset "$1" "${@:2}"
}

workflow() {  # preset
  local fresh
  fresh=$(fresh_if_other_generator "$1")
  cmake --workflow --preset "$1" $fresh
}

# libFuzzer explores from the committed seeds, the music file's load path and the
# content kit's checker, and from the writer's seeds the pack file's reader; new inputs
# stay in the build.
explore_fuzz() {
  workflow fuzz
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz/wpinfo_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/corpus tests/fuzz/corpus
  mkdir -p build-fuzz/pack_corpus
  build-fuzz/tests/fuzz/wpinfo_pack_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/pack_corpus tests/fuzz/pack_corpus
  mkdir -p build-fuzz/pack_file_corpus
  build-fuzz/tests/fuzz/wpinfo_pack_file_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/pack_file_corpus build-fuzz/tests/fuzz/pack_file_seed_corpus
}

# The web preset fetches libxmp's Debian source and builds it for WebAssembly; its
# tests install playwright-core with npm and make a native build of their own.
install_web() {
  install_missing "${WEB_PACKAGES[@]}"
  command -v npm >/dev/null || install_missing npm  # Node.js from elsewhere may bring its own
}

install_web_tests() {
  install_web
  install_missing "${WEB_TEST_PACKAGES[@]}"
}

# The content kit's run is the kit preset's (cmake/kit.cmake), in build-kit/tools/: its
# checker is built there once, from the default pack.
kit() {  # build preset (kit, kit-check or kit-publish), pack folder, configure options
  local fresh
  install_missing "${BUILD_PACKAGES[@]}" "${KIT_PACKAGES[@]}"
  [ "$1" = kit-check ] || install_missing "${WEB_PACKAGES[@]}"
  fresh=$(fresh_if_other_generator kit)
  cmake --preset kit $fresh -DWPINFO_KIT_PACK="$(readlink -f "$2")" "${@:3}" >/dev/null
  cmake --build --preset "$1"
}

publish() {  # pack folder, the sites' and halls' folders
  local folders=() folder
  for folder in "${@:2}"; do
    [ -d "$folder" ] || { echo "$folder: no folder; nothing is published" >&2; exit 1; }
    folder=$(readlink -f "$folder")
    case "$folder" in *\;*) echo "$folder: a ';' in its path; nothing is published" >&2; exit 1 ;; esac
    folders+=("$folder")
  done
  local IFS=';'
  kit kit-publish "$1" -DWPINFO_KIT_PUBLISH="${folders[*]}"
}

case "${1:-}" in
  run)
    install_missing "${BUILD_PACKAGES[@]}"
    # The viewer alone: neither GoogleTest nor libvterm is needed for it.
    configure_and_build viewer
    cd build
    exec ./wpinfo
    ;;
  test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    install_web_tests
    # Everything under the sanitizers, the real programs of the plain build, then the
    # page against the desktop renderer; the last summary is CTest's.
    workflow sanitize
    workflow e2e
    workflow web
    ;;
  fuzz)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    explore_fuzz
    ;;
  bench)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    install_web_tests
    configure_and_build default
    build/bench/wpinfo_bench "${@:2}"
    configure_and_build web
    cmake --build --preset web --target bench_tools  # Lighthouse, for the bench alone
    # A kit's page at the kit's limit, 32,767 lines, beside the default one.
    python3 tools/make_second_pack.py --lines 32767 build-kit/long-pack
    kit kit build-kit/long-pack >/dev/null
    WPINFO_LONG_SITE="$PWD/build-kit/pixelsommer-long/site" NODE_PATH="$PWD/build-web/node_modules" \
      node tests/web/run.js --bench "${@:2}"
    ;;
  web)  # the site alone, without what its tests need
    install_web
    configure_and_build web --target wpinfo_web_site wpinfo_web_compressed
    ;;
  kit)
    if [ "${2:-}" = --check ] && [ $# -eq 3 ]; then
      kit kit-check "$3"
      exit
    fi
    [ $# -eq 2 ] || { echo "usage: $0 kit [--check] PACK_DIR" >&2; exit 2; }
    kit kit "$2"
    ;;
  publish)
    [ $# -ge 3 ] || { echo "usage: $0 publish PACK_DIR FOLDER..." >&2; exit 2; }
    publish "${@:2}"
    ;;
  kit-page)  # the page of a kit's output folder in headless chromium, against its pictures
    [ $# -eq 2 ] || { echo "usage: $0 kit-page build-kit/<name>" >&2; exit 2; }
    install_web_tests
    configure_and_build web --target web_test_drivers
    NODE_PATH="$PWD/build-web/node_modules" node tests/web/kit_page.js "$2"
    ;;
  *)
    echo "usage: $0 run | test | fuzz | bench [--short] | web | kit [--check] PACK_DIR | publish PACK_DIR FOLDER... | kit-page DIR" >&2
    exit 2
    ;;
esac
