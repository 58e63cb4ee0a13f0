# Every test process runs with a home folder of its own under <build>/test-homes, and the
# XDG folders inside it, so that nothing a test starts (the program's default settings
# folder, Mesa's shader cache, fontconfig, SDL) writes into the home of the person running
# the tests. This file serves both sides: CMake includes it to give the plainly added tests
# their environment, and CTest includes it (through the script kobu_test_homes() writes) to
# give the tests GoogleTest lists at test time theirs, and to make every folder.

# The one home of the test NAME under ROOT, and the environment that points there
# ("VAR=value" entries).
function(kobu_test_home root name out_home out_environment)
  string(MAKE_C_IDENTIFIER "${name}" id)
  string(LENGTH "${id}" length)
  if(length GREATER 100)
    # A folder name stays well under the file system's limit.
    string(MD5 digest "${name}")
    string(SUBSTRING "${id}" 0 80 id)
    string(SUBSTRING "${digest}" 0 12 digest)
    string(APPEND id "_${digest}")
  endif()
  set(home "${root}/${id}")
  set(${out_home} "${home}" PARENT_SCOPE)
  set(${out_environment}
      "HOME=${home}"
      "XDG_CONFIG_HOME=${home}/.config"
      "XDG_CACHE_HOME=${home}/.cache"
      "XDG_DATA_HOME=${home}/.local/share"
      "XDG_STATE_HOME=${home}/.local/state"
      "XDG_RUNTIME_DIR=${home}/.run"
      ${KOBU_HOMES_EXTRA}
      PARENT_SCOPE)
endfunction()

# Makes HOME and its XDG folders (the runtime folder private, as the XDG rules ask).
function(kobu_make_test_home home)
  file(MAKE_DIRECTORY "${home}/.config" "${home}/.cache" "${home}/.local/share" "${home}/.local/state"
                      "${home}/.run")
  file(CHMOD "${home}/.run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

if(DEFINED KOBU_HOMES_ROOT)
  # CTest's side, included after the directory's discovered tests: KOBU_HOMES_ROOT,
  # KOBU_HOMES_PLAIN (the tests added plainly, whose environment CMake set) and
  # KOBU_HOMES_PROGRAMS (the programs whose <program>_TESTS GoogleTest's discovery set).
  foreach(test IN LISTS KOBU_HOMES_PLAIN)
    kobu_test_home("${KOBU_HOMES_ROOT}" "${test}" home environment)
    kobu_make_test_home("${home}")
  endforeach()
  foreach(program IN LISTS KOBU_HOMES_PROGRAMS)
    foreach(test IN LISTS ${program}_TESTS)
      kobu_test_home("${KOBU_HOMES_ROOT}" "${test}" home environment)
      kobu_make_test_home("${home}")
      list(TRANSFORM environment REPLACE "^([A-Z_]+)=" "\\1=set:")
      set_tests_properties("${test}" PROPERTIES ENVIRONMENT_MODIFICATION "${environment}")
    endforeach()
  endforeach()
  return()
endif()

set(KOBU_TEST_HOMES_ROOT "${PROJECT_BINARY_DIR}/test-homes")
# What every test's environment holds besides its home ("VAR=value" entries), set before
# the tests are added: the sanitizer build's suppressions of leaks inside libraries.
set(KOBU_HOMES_EXTRA ${KOBU_TEST_EXTRA_ENVIRONMENT})
set(KOBU_TEST_HOMES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# A program whose tests GoogleTest discovers; kobu_test_homes() gives each of them a home.
function(kobu_test_homes_for_program program)
  set_property(DIRECTORY APPEND PROPERTY KOBU_HOMES_PROGRAMS ${program})
endfunction()

# Called once at the end of every CMakeLists.txt that adds tests: every test of the
# directory gets its home.
function(kobu_test_homes)
  get_property(plain DIRECTORY PROPERTY TESTS)
  get_property(programs DIRECTORY PROPERTY KOBU_HOMES_PROGRAMS)
  foreach(test IN LISTS plain)
    kobu_test_home("${KOBU_TEST_HOMES_ROOT}" "${test}" home environment)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
  endforeach()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/test_homes.cmake")
  file(WRITE "${script}"
       "set(KOBU_HOMES_ROOT [==[${KOBU_TEST_HOMES_ROOT}]==])\n"
       "set(KOBU_HOMES_PLAIN [==[${plain}]==])\n"
       "set(KOBU_HOMES_PROGRAMS [==[${programs}]==])\n"
       "set(KOBU_HOMES_EXTRA [==[${KOBU_HOMES_EXTRA}]==])\n"
       "include([==[${KOBU_TEST_HOMES_SCRIPT}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
