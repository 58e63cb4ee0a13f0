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

# A Meson package (GLib), with a cross file for Emscripten made here; only the libraries
# named are built (the package's programs cannot be linked for the web) and installed with
# their headers and pkg-config files.
meson_package() {  # source folder, then the libraries to build, then "--", then its meson options
  local dir="$1"; shift
  local targets=()
  while [ "$1" != -- ]; do targets+=("$1"); shift; done
  shift
  local cross="$web/emscripten.cross"
  cat >"$cross" <<CROSS
[binaries]
c = 'emcc'
cpp = 'em++'
ar = 'emar'
ranlib = 'emranlib'
pkgconfig = 'pkg-config'
exe_wrapper = '$node_runner'

[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'

[built-in options]
c_args = ['-pthread', '-fexceptions', '-O2']
cpp_args = ['-pthread', '-fexceptions', '-O2']
c_link_args = ['-pthread']
cpp_link_args = ['-pthread']
CROSS
  (cd "$dir" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig" \
     meson setup web-build --cross-file "$cross" --prefix="$prefix" --libdir=lib --buildtype=release \
       --default-library=static --wrap-mode=nodownload "$@" >web-configure.log 2>&1) ||
    { tail -30 "$dir/web-configure.log" >&2; return 1; }
  ninja -C "$dir/web-build" "${targets[@]}" >"$dir/web-build.log" 2>&1 || { tail -30 "$dir/web-build.log" >&2; return 1; }
  meson install -C "$dir/web-build" --no-rebuild --tags devel >/dev/null
}

# FluidSynth's library only (its program needs an audio driver the web has not got).
fluidsynth_package() {  # source folder, then its cmake options
  local dir="$1"; shift
  local off=()
  for driver in sdl2 pulseaudio alsa jack oss pipewire portaudio opensles oboe dbus systemd lash ladspa midishare \
                readline network ipv6 libsndfile libinstpatch openmp coreaudio coremidi dsound wasapi waveout winmidi framework; do
    off+=("-Denable-$driver=OFF")
  done
  emcmake cmake -S "$dir" -B "$dir/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF -Denable-threads=ON "${off[@]}" "$@" \
    >"$dir/web-configure.log" 2>&1 || { tail -30 "$dir/web-configure.log" >&2; return 1; }
  cmake --build "$dir/web-build" --parallel "$jobs" >"$dir/web-build.log" 2>&1 || { tail -30 "$dir/web-build.log" >&2; return 1; }
  cmake --install "$dir/web-build" >/dev/null
}

# FFmpeg with what the runtime plays (the movie codecs and containers of the games' time)
# and what the tests write (MP3 through LAME), in plain C (no assembly, no run-time
# processor choice).
ffmpeg_package() {
  local dir="$1"
  local decoders=msvideo1,cinepak,indeo3,indeo4,indeo5,mpeg1video,mpeg2video,mjpeg,wmv1,wmv2,msmpeg4v1,msmpeg4v2,msmpeg4v3
  decoders+=,mpeg4,msrle,rawvideo,ffv1,pcm_s16le,pcm_s16be,pcm_u8,adpcm_ms,adpcm_ima_wav,adpcm_ima_apc,mp1,mp1float,mp2,mp2float
  decoders+=,mp3,mp3float,wmav1,wmav2,vorbis
  local encoders=ffv1,mjpeg,msvideo1,cinepak,wmv1,wmv2,mpeg1video,pcm_s16le,pcm_u8,adpcm_ms,adpcm_ima_wav,mp2,libmp3lame,wmav1,wmav2
  (cd "$dir" && emconfigure ./configure --prefix="$prefix" --enable-cross-compile --target-os=none --arch=x86_32 --cpu=generic \
       --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=emnm \
       --disable-asm --disable-inline-asm --disable-x86asm --disable-runtime-cpudetect --disable-autodetect \
       --disable-programs --disable-doc --disable-debug --disable-stripping --disable-network \
       --enable-pthreads --extra-cflags="$flags" --extra-ldflags=-pthread \
       --disable-everything --disable-avdevice --disable-avfilter --disable-postproc \
       --enable-avcodec --enable-avformat --enable-swscale --enable-swresample \
       --enable-decoder="$decoders" --enable-encoder="$encoders" --enable-libmp3lame \
       --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" \
       --enable-demuxer=avi,mpegps,mpegvideo,asf,wav,hls,mpegts,mov,ogg,mp3,matroska,apc --enable-muxer=avi,mpeg1system,asf,wav \
       --enable-parser=mpegvideo,mpegaudio,mjpeg,mpeg4video --enable-protocol=file,data,crypto \
       --enable-bsf=mpeg4_unpack_bframes >web-configure.log 2>&1 &&
     emmake make -j"$jobs" >web-build.log 2>&1 && emmake make install >/dev/null 2>&1) ||
    { tail -n 30 "$dir/web-configure.log" "$dir/web-build.log" >&2; return 1; }
}

fetch_one() {  # source package: fetched and unpacked, with the web build's patch
  local package="$1"
  local dir="$src/$package"
  [ -d "$dir" ] && return 0
  local version
  version="$(awk -v p="$package" '$1 == p {print $2}' "$top/deps/web/packages.txt")"
  # Once with the lists as they are, and once more with fresh ones.
  (cd "$src" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >/dev/null 2>&1) ||
    (apt-get "${apt_options[@]}" update >/dev/null &&
     cd "$src" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >/dev/null 2>&1) ||
    { echo "web: cannot fetch the source package $package=$version (see deps/web/sources.list)" >&2; return 1; }
  local dsc
  dsc="$(ls "$src/${package}_"*.dsc | head -1)"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null || return 1
  # The web build's own changes to a package, with the reason at the top of the patch.
  if [ -f "$top/deps/web/patches/$package.patch" ]; then
    patch -d "$dir" -p1 --quiet <"$top/deps/web/patches/$package.patch" || return 1
  fi
}

build_one() {  # source package, then its build options
  local package="$1"; shift
  local dir="$src/$package"
  echo "web: building $package"
  case "$package" in
    zlib) zlib_package "$dir" ;;
    opus|lame|mpg123) configure_package "$dir" "$@" ;;
    glib2.0) meson_package "$dir" "$@" ;;
    fluidsynth) fluidsynth_package "$dir" "$@" ;;
    ffmpeg) ffmpeg_package "$dir" ;;
    imgui) imgui_package "$dir" ;;
    *) cmake_package "$dir" "$@" ;;
  esac
}

# One package with its options, stamped once built.
build_package() {
  local package="$1"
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
                  -DENABLE_MPEG=ON -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF ;;
    # The page's window, input and sound; SDL's Emscripten drivers (canvas, Web Audio).
    libsdl2) build_one libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON ;;
    imgui) build_one imgui ;;
    googletest) build_one googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF ;;
    nlohmann-json3) build_one nlohmann-json3 -DJSON_BuildTests=OFF ;;
    pcre2) build_one pcre2 -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF ;;
    glib2.0) build_one glib2.0 glib/libglib-2.0.a gthread/libgthread-2.0.a -- -Dtests=false -Dinstalled_tests=false \
               -Dnls=disabled -Dman=false -Dgtk_doc=false -Dselinux=disabled -Dxattr=false -Dlibmount=disabled -Dlibelf=disabled \
               -Ddtrace=false -Dsystemtap=false -Dsysprof=disabled -Dbsymbolic_functions=false -Doss_fuzz=disabled ;;
    fluidsynth) build_one fluidsynth ;;
    lame) build_one lame --disable-frontend --disable-gtktest --disable-decoder ;;
    mpg123) build_one mpg123 --with-cpu=generic --disable-components --enable-libmpg123 --disable-network --disable-modules ;;
    ffmpeg) build_one ffmpeg ;;
    *) echo "web: no recipe for $package" >&2; return 1 ;;
  esac || return 1
  touch "$prefix/stamps/$package"
}

# Packages one after another, each unless it is stamped.
build_lane() {
  local package
  for package in "$@"; do
    [ -f "$prefix/stamps/$package" ] || build_package "$package" || return 1
  done
}

started="$(date +%s)"
[ -n "$(ls "$apt_dir/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${apt_options[@]}" update >/dev/null
packages=()
while read -r package _ _; do
  case "$package" in ''|'#'*) continue ;; esac
  packages+=("$package")
done <"$top/deps/web/packages.txt"
for package in "${packages[@]}"; do
  [ -f "$prefix/stamps/$package" ] || fetch_one "$package"
done
# FFmpeg's and GLib's configure steps are thousands of small compilations one after another
# (about ten minutes each on a busy machine): their lanes build beside the other packages,
# once zlib (which GLib needs) and LAME (which FFmpeg and libsndfile need) are there.
slow_lanes=("ffmpeg" "pcre2 glib2.0 fluidsynth")
build_lane zlib lame
lane_jobs=()
for lane in "${slow_lanes[@]}"; do
  # shellcheck disable=SC2086  # a lane is a list of names
  build_lane $lane &
  lane_jobs+=("$!")
done
for package in "${packages[@]}"; do
  case " ${slow_lanes[*]} " in *" $package "*) continue ;; esac
  build_lane "$package"
done
for job in "${lane_jobs[@]}"; do wait "$job"; done
echo "web: libraries in ${prefix#"$top"/} ($(($(date +%s) - started)) s)"
