# Seed corpora of the fuzz targets, made by the build under <build>/tests/fuzz/seeds/NAME/:
# the tools' own output (assembled scripts and games, encoded pictures, packed archives) and
# small real files from Debian packages the tests use already, where they are installed.
# The small hand-made seeds kept in the tree are under tests/fuzz/seeds/.
set(seed_root ${CMAKE_CURRENT_BINARY_DIR}/seeds)
set(games ${PROJECT_BINARY_DIR}/games)
set(tiles /usr/share/games/dink/dink/Tiles)
set(go_bitmaps /usr/share/gocode/src/golang.org/x/image/testdata)
set(sdl_tests /usr/libexec/installed-tests/SDL2)
set(pixbuf_tests /usr/libexec/installed-tests/gdk-pixbuf)

add_executable(fuzz_seed_tool seed_tool.cpp)
target_link_libraries(fuzz_seed_tool PRIVATE kobu_data)

# Bitmaps of every depth the loader draws, and hostile ones other readers were broken by.
set(real_bitmaps
  ${tiles}/S01.bmp ${tiles}/S04.bmp "/usr/share/games/dink/dink/graphics/inter/Level#/Ln-05.bmp"
  ${go_bitmaps}/yellow_rose-small.bmp ${go_bitmaps}/yellow_rose-small-v5.bmp
  ${sdl_tests}/icon.bmp ${sdl_tests}/axis.bmp
  ${pixbuf_tests}/cve-2015-4491.bmp ${pixbuf_tests}/test-images/fail/bug777315.bmp
  ${pixbuf_tests}/test-images/fail/bug776694.bmp ${pixbuf_tests}/test-images/randomly-modified/bmp-line-overflow.bmp
  ${pixbuf_tests}/test-images/randomly-modified/bug775242.bmp
  ${pixbuf_tests}/test-images/randomly-modified/decodecolormap.bmp)
# The ones kobu-img encodes into FD and FE pictures.
set(encodable_bitmaps ${tiles}/S01.bmp "/usr/share/games/dink/dink/graphics/inter/Level#/Ln-05.bmp"
  ${go_bitmaps}/yellow_rose-small-v5.bmp ${sdl_tests}/axis.bmp)
set(sjis_tutor /usr/share/vim/vim90/tutor/tutor.ja.sjis)

set(commands)
macro(seed_command)
  list(APPEND commands COMMAND ${ARGN})
endmacro()

foreach(target object_run disassembler asm_source fd_decoder fe_decoder bitmap_load picture_probe archive
               member_unpack game_strings)
  seed_command(${CMAKE_COMMAND} -E make_directory ${seed_root}/${target})
endforeach()

# Object files and their sources.
file(GLOB script_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/scripts/*.s
     ${PROJECT_SOURCE_DIR}/tests/scripts/include/*.s)
set(script_objects)
foreach(source ${script_sources})
  get_filename_component(name ${source} NAME_WE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/tests/scripts/${name}.s)
    list(APPEND script_objects ${PROJECT_BINARY_DIR}/tests/scripts/${name}.o)
  endif()
endforeach()
foreach(target object_run disassembler)
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${script_objects} ${seed_root}/${target})
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${games}/demo/obj/tarnwick.o ${seed_root}/${target}/demo.o)
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${games}/sample/obj/tarnwick.o ${seed_root}/${target}/sample.o)
endforeach()
seed_command(${CMAKE_COMMAND} -E copy_if_different ${script_sources} ${seed_root}/asm_source)
seed_command(${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/examples/demo/tarnwick.s
             ${seed_root}/asm_source/demo.s)

# Pictures: the real bitmaps, and FD and FE encodings of some of them (with and without an
# alpha plane), and the demo game's own FE pictures with alpha.
set(present_bitmaps)
foreach(bitmap ${real_bitmaps})
  if(EXISTS "${bitmap}")
    list(APPEND present_bitmaps "${bitmap}")
  endif()
endforeach()
if(present_bitmaps)
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${present_bitmaps} ${seed_root}/bitmap_load)
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${present_bitmaps} ${seed_root}/picture_probe)
endif()
set(n 0)
foreach(bitmap ${encodable_bitmaps})
  if(NOT EXISTS "${bitmap}")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  foreach(kind fd fe)
    seed_command(kobu-img encode --${kind} ${bitmap} ${seed_root}/${kind}_decoder/${n}.${kind})
    seed_command(kobu-img encode --${kind} --alpha ${bitmap} ${seed_root}/${kind}_decoder/${n}-alpha.${kind})
    seed_command(${CMAKE_COMMAND} -E copy_if_different ${seed_root}/${kind}_decoder/${n}.${kind}
                 ${seed_root}/${kind}_decoder/${n}-alpha.${kind} ${seed_root}/picture_probe)
  endforeach()
endforeach()
set(demo_pictures ${PROJECT_BINARY_DIR}/examples/demo_packed)
seed_command(${CMAKE_COMMAND} -E copy_if_different ${demo_pictures}/banner.bmp ${seed_root}/fe_decoder/banner.fe)
seed_command(${CMAKE_COMMAND} -E copy_if_different ${demo_pictures}/orb.bmp ${seed_root}/fe_decoder/orb.fe)

# Archives packed by kobu-arc from small files: scripts, a tile, a slice of Shift-JIS text.
set(packed ${CMAKE_CURRENT_BINARY_DIR}/seed_archives)
seed_command(${CMAKE_COMMAND} -E make_directory ${packed}/small ${packed}/text)
seed_command(${CMAKE_COMMAND} -E copy_if_different ${script_objects} ${packed}/small)
if(EXISTS ${tiles}/S01.bmp)
  seed_command(${CMAKE_COMMAND} -E copy_if_different ${tiles}/S01.bmp ${packed}/small)
endif()
if(EXISTS ${sjis_tutor})
  seed_command(fuzz_seed_tool head ${sjis_tutor} ${packed}/text/tutor.txt 3000)
  seed_command(fuzz_seed_tool head ${sjis_tutor} ${seed_root}/game_strings/tutor.txt 600)
endif()
seed_command(${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/examples/demo/gamestr.txt
             ${seed_root}/game_strings/demo.txt)
seed_command(${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/examples/sample/gamestr.txt
             ${seed_root}/game_strings/sample.txt)
foreach(archive small text)
  seed_command(kobu-arc pack ${packed}/${archive}-arc ${packed}/${archive})
  seed_command(fuzz_seed_tool archive ${packed}/${archive}-arc ${seed_root}/archive/${archive})
  seed_command(fuzz_seed_tool members ${packed}/${archive}-arc ${seed_root}/member_unpack)
endforeach()

# Script data files: variable records as the file commands write them, and those and some
# real files scrambled by kobu-save.
set(record_text ${PROJECT_SOURCE_DIR}/examples/demo/gamestr.txt)
if(EXISTS ${sjis_tutor})
  set(record_text ${sjis_tutor})
endif()
set(plain_records ${CMAKE_CURRENT_BINARY_DIR}/seed_records)
seed_command(${CMAKE_COMMAND} -E make_directory ${plain_records} ${seed_root}/variable_record
             ${seed_root}/scrambled_file)
seed_command(fuzz_seed_tool records ${record_text} ${plain_records} ${seed_root}/variable_record)
foreach(name counts real text list grid other_types)
  seed_command(kobu-save encode ${plain_records}/${name} ${seed_root}/scrambled_file/${name})
endforeach()
seed_command(fuzz_seed_tool head ${record_text} ${plain_records}/text_head 2000)
seed_command(kobu-save encode ${plain_records}/text_head ${seed_root}/scrambled_file/text_head)
if(EXISTS ${tiles}/S01.bmp)
  seed_command(fuzz_seed_tool head ${tiles}/S01.bmp ${plain_records}/tile_head 3000)
  seed_command(kobu-save encode ${plain_records}/tile_head ${seed_root}/scrambled_file/tile_head)
endif()

# Sound and movie files from Debian packages: whole when they are small, else their first
# bytes (the headers and the first of the sound or pictures), at most each target's longest
# input. name|file|bytes kept
set(dink_sound /usr/share/games/dink/dink/Sound)
set(blupi /usr/share/planetblupi)
set(freedesktop /usr/share/sounds/freedesktop/stereo)
set(media_seeds
  wave_sound|${dink_sound}/intro.wav|16384 wave_sound|${dink_sound}/swing.wav|16384
  wave_sound|${blupi}/sound/en/sound000.wav|16384 wave_sound|${blupi}/sound/en/sound029.wav|16384
  wave_sound|${blupi}/sound/en/sound040.wav|16384 wave_sound|/usr/share/sounds/alsa/Front_Center.wav|16384
  wave_sound|${sdl_tests}/sample.wav|16384
  ogg_sound|${freedesktop}/bell.oga|32768 ogg_sound|${freedesktop}/audio-volume-change.oga|32768
  ogg_sound|${freedesktop}/audio-channel-rear-left.oga|32768 ogg_sound|${dink_sound}/5.ogg|32768
  midi_file|${dink_sound}/1003.mid|16384 midi_file|${dink_sound}/12.mid|16384 midi_file|${dink_sound}/love.mid|16384
  midi_file|${dink_sound}/dance.mid|16384 midi_file|${dink_sound}/105.mid|16384
  movie_open|${blupi}/movie/play101.mkv|65536 movie_open|/usr/share/gem/examples/data/homer.avi|65536
  movie_open|/usr/share/gem/examples/data/alea.mpg|65536)
foreach(target wave_sound ogg_sound midi_file movie_open)
  seed_command(${CMAKE_COMMAND} -E make_directory ${seed_root}/${target})
endforeach()
set(media_files)
foreach(seed ${media_seeds})
  string(REPLACE "|" ";" parts "${seed}")
  list(GET parts 0 target)
  list(GET parts 1 file)
  list(GET parts 2 bytes)
  if(EXISTS "${file}")
    get_filename_component(name "${file}" NAME)
    seed_command(fuzz_seed_tool head ${file} ${seed_root}/${target}/${name} ${bytes})
    list(APPEND media_files "${file}")
  endif()
endforeach()

# Made again only when a tool or an input changed, so fuzzers reading the seeds meanwhile
# never see one half-written.
set(stamp ${seed_root}/.made)
add_custom_command(OUTPUT ${stamp} ${commands} COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS kobu-img kobu-arc kobu-save fuzz_seed_tool ${script_objects} ${script_sources} ${games}/demo/obj/tarnwick.o
          ${games}/sample/obj/tarnwick.o ${games}/demo/bmp.at2 ${media_files} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Seed corpora of the fuzz targets" VERBATIM)
add_custom_target(fuzz_seeds DEPENDS ${stamp})
add_dependencies(fuzz_seeds test_scripts demo_game sample_game)
add_dependencies(fuzz_all fuzz_seeds)
