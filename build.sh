#!/usr/bin/env bash
# The ways in: `./build.sh run` builds and starts the viewer, `./build.sh test`
# builds and runs every test (CI), `./build.sh fuzz` explores with libFuzzer for
# 30 s, `./build.sh bench [--short]` measures the viewer against its peers,
# `./build.sh web` builds the browser target into build-web/site/, and
# `./build.sh kit [--check] PACK_DIR` builds (or only checks) a party's own viewer
# from a content pack into build-kit/<name>/. Missing Debian packages are
# installed first; the rest is CMake's presets.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libsdl2-dev libx11-dev libxmp-dev
  libpng-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libvterm-dev libxdamage-dev xvfb xdotool clang clang-format
  libclang-rt-14-dev libfuzzer-14-dev less xmp valgrind mandoc groff-base man-db
  desktop-file-utils locales ncurses-bin lintian dpkg-dev file)
BENCH_PACKAGES=(less xmp valgrind pulseaudio pulseaudio-utils)
WEB_PACKAGES=(emscripten dpkg-dev cmake ninja-build make)
WEB_TEST_PACKAGES=(chromium)
PLAYWRIGHT_VERSION=1.66.1
KIT_PACKAGES=(libvterm-dev dpkg-dev)
WEB_DIR=build-web
JOBS=${JOBS:-$(nproc)}  # fewer on a shared machine: JOBS=6 ./build.sh ...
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
# (build-sanitize/), fuzz (build-fuzz/) and web (build-web/); every test is a CTest
# test with a label, so `ctest --preset default -L NAME` runs one step of CI.
# A build folder that an older make-based configure left is configured anew.
forget_other_generators() {
  local cache
  for cache in build*/CMakeCache.txt; do
    if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
      rm -rf "$cache" "$(dirname "$cache")/CMakeFiles"
    fi
  done
}

configure_and_build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

workflow() {  # preset
  cmake --workflow --preset "$1"
}

# libFuzzer explores from the committed seeds, the music file's load path and the
# content kit's checker; new inputs stay in the build.
explore_fuzz() {
  workflow fuzz
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz/wpinfo_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/corpus tests/fuzz/corpus
  mkdir -p build-fuzz/pack_corpus
  build-fuzz/tests/fuzz/wpinfo_pack_fuzz -max_total_time=30 -runs=500000 -timeout=5 \
    build-fuzz/pack_corpus tests/fuzz/pack_corpus
}

# apt-get source libxmp through a private apt configuration: source entries made
# from the machine's own package entries, so the system's apt files stay as they are.
fetch_libxmp_source() {  # target directory
  local target=$1 apt_dir file
  [ -f "$target/configure" ] && return 0
  apt_dir=$(mktemp -d)
  mkdir -p "$apt_dir"/{parts,lists/partial,cache/archives/partial,source}
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/parts/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^[[:space:]]*deb\(-src\)\?[[:space:]]/deb-src /p' "$file" \
      >>"$apt_dir/parts/machine.list"
  done
  local apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" update >/dev/null
  (cd "$apt_dir/source" && apt-get "${apt_options[@]}" source libxmp >/dev/null)
  rm -rf "$target"
  mv "$apt_dir"/source/libxmp-*/ "$target"
  rm -rf "$apt_dir"
}

# libxmp from Debian's source, compiled to WebAssembly with the loaders of its lite
# variant alone (MOD, S3M, XM and IT, the formats a content pack may bring), without
# the depackers and ProWizard: the page's transfer a quarter smaller.
build_web_libxmp() {  # install prefix
  local prefix=$1 source=$WEB_DIR/libxmp-source
  [ -f "$prefix/lib/libxmp.a" ] && return 0
  fetch_libxmp_source "$source"
  sed -i -E '/^\s*&libxmp_loader_/{/&libxmp_loader_(xm|mod|it|s3m),/!d}' "$source/src/format.c"
  (cd "$source" &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared --enable-static \
      --disable-depackers --disable-prowizard --prefix="$prefix" >/dev/null &&
    emmake make -j "$JOBS" >/dev/null && emmake make install >/dev/null)
}

# What the web preset needs before it configures: Debian's emscripten, libxmp for
# WebAssembly under build-web/libxmp-lite, and playwright-core for the browser tests.
prepare_web() {
  install_missing "${WEB_PACKAGES[@]}"
  export NODE_PATH=/usr/share/nodejs  # emcc's own modules (acorn) for a Node.js not Debian's
  mkdir -p "$WEB_DIR"
  build_web_libxmp "$PWD/$WEB_DIR/libxmp-lite"
}

prepare_web_tests() {
  install_missing "${WEB_TEST_PACKAGES[@]}"
  command -v npm >/dev/null || install_missing npm  # Node.js from elsewhere may bring its own
  [ -d "$WEB_DIR/node_modules/playwright-core" ] ||
    npm install --no-audit --no-fund --prefix "$WEB_DIR" "playwright-core@$PLAYWRIGHT_VERSION" \
      >/dev/null
}

# The content kit. Its checker is built once, from the default pack, into build-kit/tools/.
KIT_DIR=build-kit
kit_converter() {
  install_missing "${BUILD_PACKAGES[@]}" "${KIT_PACKAGES[@]}" >&2
  cmake --preset viewer -B "$KIT_DIR/tools" >/dev/null
  cmake --build "$KIT_DIR/tools" --target pack_converter >/dev/null
  echo "$PWD/$KIT_DIR/tools/kit/pack_converter"
}

# The package is named after the pack and installs its two programs, as in a staged root.
check_kit_package() {  # .deb, pack name
  local root
  [ "$(dpkg-deb --field "$1" Package)" = "$2" ] || { echo "$1: not named $2" >&2; return 1; }
  root=$(mktemp -d)
  dpkg-deb -x "$1" "$root"
  [ -x "$root/usr/bin/$2" ] && [ -x "$root/usr/bin/$2-vga" ] ||
    { echo "$1: its programs are missing" >&2; rm -rf "$root"; return 1; }
  rm -rf "$root"
}

# Everything is made under build-kit/work/<name>/ and moved to build-kit/<name>/ only
# when all of it is there: a folder of that name is always a whole one.
build_kit() {  # pack folder
  local pack converter names name work out package
  pack=$(readlink -f "$1")
  converter=$(kit_converter)
  "$converter" --check "$pack"
  names=$(mktemp -d)
  "$converter" "$pack" "$names" >/dev/null
  name=$(sed -n 's/^set(WPINFO_PACK_NAME "\(.*\)")$/\1/p' "$names/pack.cmake")
  rm -rf "$names"
  work=$KIT_DIR/work/$name
  out=$KIT_DIR/$name
  rm -rf "$out" "$work/result" "$work/native"/*.deb  # an earlier output is not this pack's
  mkdir -p "$work/result"
  cmake --preset viewer -B "$work/native" -DWPINFO_PACK="$pack" -DWPINFO_PACK_CHECKER="$converter" \
    >/dev/null
  cmake --build "$work/native"
  (cd "$work/native" && cpack -G DEB >/dev/null)
  prepare_web
  cmake --preset web -B "$work/web" -DBUILD_TESTING=OFF -DWPINFO_PACK_DATA="$PWD/$work/native/pack" \
    >/dev/null
  cmake --build "$work/web"
  cp "$work/native/$name" "$work/native/$name-vga" "$work/native/pack/WP_INFO.MOD" \
    "$work/native/"*.deb "$work/result/"
  cp -r "$work/web/site" "$work/result/site"
  "$work/native/tools/render_screen" "$work/result/first-screen.png" 0 >/dev/null
  "$work/native/tools/render_screen" "$work/result/sound-dialog.png" --sound-dialog >/dev/null
  check_kit_package "$work/result"/*.deb "$name"
  mv "$work/result" "$out"
  package=$(basename "$out"/*.deb)
  echo "$name is built in $out/:"
  echo "  $out/$name and $out/$name-vga: the terminal and the window viewer;"
  echo "    started in $out/ they play its WP_INFO.MOD and keep the chosen sound device in it"
  echo "  $out/$package: the Debian package; install it with"
  echo "    sudo apt install ./$out/$package"
  echo "  $out/site/: the web page for any static file server, for example"
  echo "    python3 -m http.server --directory $out/site 8000   (then open http://localhost:8000/)"
  echo "  $out/first-screen.png and $out/sound-dialog.png: the first screen and the sound dialog"
}

build_web() {
  prepare_web
  configure_and_build web
}

forget_other_generators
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
    # Everything under the sanitizers, the real programs of the plain build, then the
    # page against the plain build's renderer; the last summary is CTest's.
    workflow sanitize
    workflow e2e
    prepare_web
    prepare_web_tests
    workflow web
    ;;
  fuzz)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    explore_fuzz
    ;;
  bench)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build default
    build/bench/wpinfo_bench "${@:2}"
    prepare_web
    prepare_web_tests
    configure_and_build web
    NODE_PATH="$PWD/$WEB_DIR/node_modules" node tests/web/run.js --bench "${@:2}"
    ;;
  web)
    build_web
    ;;
  kit)
    if [ "${2:-}" = --check ] && [ $# -eq 3 ]; then
      converter=$(kit_converter)
      exec "$converter" --check "$3"
    fi
    [ $# -eq 2 ] || { echo "usage: $0 kit [--check] PACK_DIR" >&2; exit 2; }
    build_kit "$2"
    ;;
  kit-page)  # the page of a kit's output folder in headless chromium, against its pictures
    [ $# -eq 2 ] || { echo "usage: $0 kit-page build-kit/<name>" >&2; exit 2; }
    prepare_web_tests
    NODE_PATH="$PWD/$WEB_DIR/node_modules" node tests/web/kit_page.js "$2"
    ;;
  *)
    echo "usage: $0 run | test | fuzz | bench [--short] | web | kit [--check] PACK_DIR | kit-page DIR" >&2
    exit 2
    ;;
esac
