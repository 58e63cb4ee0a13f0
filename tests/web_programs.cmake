# The test programs of the web build, run under node (./dev test --web): those of the
# platform's rooms and the layers that the web build has the libraries for. Included by
# this folder's CMakeLists.txt in place of the desktop's list.

# A program that cannot list its tests fails its own tests, not the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
kobu_test_program(platform_text_tests platform/text)
target_link_libraries(platform_text_tests PRIVATE kobu_platform_text kobu_platform_headless)
kobu_test_program(platform_posix_tests platform/posix)
target_link_libraries(platform_posix_tests PRIVATE kobu_platform_posix)
kobu_test_program(platform_sound_tests platform/sound)
target_link_libraries(platform_sound_tests PRIVATE kobu_platform_sound kobu_platform_headless)
kobu_test_program(platform_input_tests platform/input)
target_link_libraries(platform_input_tests PRIVATE kobu_platform_input kobu_platform_headless)
kobu_test_program(platform_window_tests platform/window)
target_link_libraries(platform_window_tests PRIVATE kobu_platform_window)
kobu_test_program(platform_dialogs_tests platform/dialogs)
target_link_libraries(platform_dialogs_tests PRIVATE kobu_platform_dialogs)
kobu_test_program(platform_headless_tests platform/headless)
target_link_libraries(platform_headless_tests PRIVATE kobu_platform_headless)
kobu_test_program(base_tests base)
target_link_libraries(base_tests PRIVATE kobu_base kobu_platform_headless)
kobu_test_program(data_tests data)
target_link_libraries(data_tests PRIVATE kobu_data kobu_platform_headless)
kobu_test_program(gfx_tests gfx)
target_link_libraries(gfx_tests PRIVATE kobu_gfx kobu_platform_headless)
kobu_test_program(vm_tests vm)
target_link_libraries(vm_tests PRIVATE kobu_engine kobu_platform_headless)

kobu_test_homes()
