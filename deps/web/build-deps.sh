#!/usr/bin/env bash
# Fetches the source packages named in deps/web/packages.txt (Debian 12's, at the versions
# pinned there) and builds each with Emscripten into build/web/deps, once: a library whose
# stamp is there is not built again. Usage: deps/web/build-deps.sh TOP
set -euo pipefail
top="$1"
web="$top/build/web"
prefix="$web/deps"
src="$web/src"
apt_dir="$web/apt"
mkdir -p "$prefix/stamps" "$src" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# A source list and apt state of the build's own: the system's lists are left as they are.
apt_options=(-o "Dir::Etc::SourceList=$top/deps/web/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# Every object shares the one memory of the threads, so every library is built with them;
# C++ exceptions are caught as on the desktop (Emscripten only aborts on them by default).
flags="-pthread -fexceptions -O2"
jobs="$(nproc)"
# node 20's own fetch cannot load a wasm file from the disk, which this Emscripten tries.
node_runner="$top/deps/web/node-run"
export EM_NODE_JS="$node_runner"

cmake_package() {  # source folder, then its own cmake options
  local dir="$1"; shift
  emcmake cmake -S "$dir" -B "$dir/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$node_runner" "$@" >"$dir/web-configure.log" 2>&1 ||
    { tail -30 "$dir/web-configure.log" >&2; return 1; }
  cmake --build "$dir/web-build" --parallel "$jobs" >"$dir/web-build.log" 2>&1 ||
    { tail -30 "$dir/web-build.log" >&2; return 1; }
  cmake --install "$dir/web-build" >/dev/null
}

# zlib's own configure script (Debian's sources lack the files its CMake project lists for
# Windows).
zlib_package() {
  local dir="$1"
  (cd "$dir" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >web-configure.log 2>&1 &&
     emmake make -j"$jobs" libz.a >web-build.log 2>&1 && emmake make install >/dev/null 2>&1) ||
    { tail -30 "$dir/web-build.log" >&2; return 1; }
}

# A configure script's package (the CMake files of opus's release are incomplete).
configure_package() {  # source folder, then its own configure options
  local dir="$1"; shift
  (cd "$dir" && CFLAGS="$flags" emconfigure ./configure --disable-shared --enable-static --prefix="$prefix" "$@" \
       >web-configure.log 2>&1 && emmake make -j"$jobs" >web-build.log 2>&1 && emmake make install >/dev/null 2>&1) ||
    { tail -n 30 "$dir/web-configure.log" "$dir/web-build.log" >&2; return 1; }
}

# Dear ImGui ships no build of its own: its core files into one library, with the headers and
# a pkg-config file as Debian's libimgui-dev has them.
imgui_package() {
  local dir="$1" objects=()
  mkdir -p "$dir/web-build" "$prefix/include/imgui" "$prefix/lib/pkgconfig"
  for unit in imgui imgui_draw imgui_tables imgui_widgets; do
    em++ $flags -std=c++17 -I"$dir" -c "$dir/$unit.cpp" -o "$dir/web-build/$unit.o" || return 1
    objects+=("$dir/web-build/$unit.o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
  cp "$dir"/imgui.h "$dir"/imgui_internal.h "$dir"/imconfig.h "$dir"/imstb_*.h "$prefix/include/imgui/"
  printf '%s\n' "prefix=$prefix" 'Name: imgui' 'Description: Dear ImGui' 'Version: 1.86' \
    'Libs: -L${prefix}/lib -limgui' 'Cflags: -I${prefix}/include/imgui' >"$prefix/lib/pkgconfig/imgui.pc"
}

build_one() {  # source package, then its cmake options
  local package="$1"; shift
  local dir="$src/$package"
  if [ ! -d "$dir" ]; then
    local version
    version="$(awk -v p="$package" '$1 == p {print $2}' "$top/deps/web/packages.txt")"
    # Once with the lists as they are, and once more with fresh ones.
    (cd "$src" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >/dev/null 2>&1) ||
      (apt-get "${apt_options[@]}" update >/dev/null &&
       cd "$src" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >/dev/null 2>&1) ||
      { echo "web: cannot fetch the source package $package=$version (see deps/web/sources.list)" >&2; return 1; }
    local dsc
    dsc="$(ls "$src/${package}_"*.dsc | head -1)"
    dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
    # The web build's own changes to a package, with the reason at the top of the patch.
    if [ -f "$top/deps/web/patches/$package.patch" ]; then
      patch -d "$dir" -p1 --quiet <"$top/deps/web/patches/$package.patch"
    fi
  fi
  echo "web: building $package"
  case "$package" in
    zlib) zlib_package "$dir" ;;
    opus) configure_package "$dir" "$@" ;;
    imgui) imgui_package "$dir" ;;
    *) cmake_package "$dir" "$@" ;;
  esac
}

started="$(date +%s)"
[ -n "$(ls "$apt_dir/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${apt_options[@]}" update >/dev/null
while read -r package _ _; do
  case "$package" in ''|'#'*) continue ;; esac
  [ -f "$prefix/stamps/$package" ] && continue
  case "$package" in
    zlib) build_one zlib ;;
    libpng1.6) build_one libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF ;;
    freetype) build_one freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON ;;
    harfbuzz) build_one harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF ;;
    libogg) build_one libogg ;;
    libvorbis) build_one libvorbis ;;
    libsoxr) build_one libsoxr -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF ;;
    flac) build_one flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
            -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF ;;
    opus) build_one opus --disable-doc --disable-extra-programs --disable-stack-protector --disable-rtcd --disable-intrinsics ;;
    libsndfile) build_one libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=ON \
                  -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF ;;
    # The page's window, input and sound; SDL's Emscripten drivers (canvas, Web Audio).
    libsdl2) build_one libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON ;;
    imgui) build_one imgui ;;
    googletest) build_one googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF ;;
    *) echo "web: no recipe for $package" >&2; exit 1 ;;
  esac
  touch "$prefix/stamps/$package"
done <"$top/deps/web/packages.txt"
echo "web: libraries in ${prefix#"$top"/} ($(($(date +%s) - started)) s)"
