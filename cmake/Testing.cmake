# Test registration shared by every test directory.
#
# zarvona_add_test(NAME <name> SOURCES <files...> LIBRARIES <targets...> [WINDOWS_ONLY] [GUI] [TINY_DISK]
#                  [FILTER <gtest filter>] [CASE_PER_PROCESS])
#   One GoogleTest program per module. Natively it runs directly (under the sanitizers of
#   the native preset); in the Windows build it runs under wine64 through cmake/wine-run
#   and carries the patcher's manifest (app_manifest), so that the toolkit is tested as
#   the patcher runs it: version 6 of the common controls, aware of the screen's scale;
#   in the WebAssembly build under node.
#   WINDOWS_ONLY skips the native build. GUI tests share one virtual display, so they take
#   the "display" lock and never run at the same time as each other. TINY_DISK tests fill
#   a small disk (tests/support/refusing_files.h): natively each test process mounts its
#   own; the Windows tests share one that cmake/tiny-disk mounts with the Wine fixture,
#   under the "tiny_disk" lock. A test can hold only one lock (the discovered tests take
#   no list of them), so the GUI tests that also fill a disk get a second small disk of
#   their own, which the display lock already keeps to one test at a time. FILTER limits
#   the test cases that CTest runs (as --gtest_filter, e.g. "-Suite.*" leaves Suite out),
#   for cases that are registered otherwise (zarvona_add_display_scale_tests).
#   Natively and under node each test case is a CTest test of its own, run in a process of
#   its own. Under Wine, where starting a program costs far more than most cases take,
#   the program is one CTest test that runs all its cases in one process (its output
#   tells them apart); CASE_PER_PROCESS keeps a process per case there too, for a
#   program whose cases each need a fresh one (the toolkit's first identifier, say).
#
# zarvona_test_code(<target>)
#   Compiles a target that holds test code only (test programs, the test helpers, and
#   GoogleTest in the WebAssembly build) with less optimisation than the preset's: it
#   builds two to three times faster, and the code a test checks, in the libraries it
#   links, keeps the preset's own. Not at all under the sanitizers; elsewhere a little
#   (-O1): unoptimised test code would make the Windows build's static links several
#   times slower, and the WebAssembly tests' own loops over whole images crawl.
#
# zarvona_windows_path(<variable> <path>)
#   The path under which a Windows test program run by Wine sees a file of the build
#   machine (drive Z: is the root of the file system), for compile definitions.
#
# zarvona_add_fuzzer(NAME <name> SOURCES <files...> LIBRARIES <targets...> CORPUS <dir> SECONDS <n>)
#   A libFuzzer target, built in the fuzz preset only; its test runs it for n seconds on
#   a scratch copy of the committed corpus and fails on any finding.

if(ZARVONA_TESTS OR ZARVONA_FUZZ)
  enable_testing()
endif()

if(ZARVONA_TESTS)
  include(GoogleTest)

  if(WIN32)
    set(ZARVONA_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run ${ZARVONA_WINE_STATE})
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(ZARVONA_GTEST_MAIN gtest_main)
    # Test code: see zarvona_test_code.
    target_compile_options(gtest PRIVATE -O1)
    target_compile_options(gtest_main PRIVATE -O1)

    # One prefix, one persistent wineserver and one Xvfb for the whole run, stopped at its
    # end; and the small disk of the TINY_DISK tests.
    add_test(NAME wine.start COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${ZARVONA_WINE_STATE} --start)
    add_test(NAME wine.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${ZARVONA_WINE_STATE} --stop)
    set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
    set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

    set(ZARVONA_TINY_DISK ${CMAKE_BINARY_DIR}/tiny-disk)
    set(ZARVONA_GUI_TINY_DISK ${CMAKE_BINARY_DIR}/gui-tiny-disk)
    foreach(disk tiny_disk gui_tiny_disk)
      string(REPLACE "_" "-" directory ${disk})
      set(directory ${CMAKE_BINARY_DIR}/${directory})
      add_test(NAME ${disk}.mount COMMAND ${PROJECT_SOURCE_DIR}/cmake/tiny-disk mount ${directory} 262144)
      add_test(NAME ${disk}.unmount COMMAND ${PROJECT_SOURCE_DIR}/cmake/tiny-disk unmount ${directory})
      set_tests_properties(${disk}.mount PROPERTIES FIXTURES_SETUP wine)
      set_tests_properties(${disk}.unmount PROPERTIES FIXTURES_CLEANUP wine)
    endforeach()
  elseif(EMSCRIPTEN)
    # Built for WebAssembly from Debian's GoogleTest source; the programs run under node
    # (the toolchain's emulator) with the module inside the script.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(ZARVONA_GTEST_MAIN gtest_main)
    # Test code: see zarvona_test_code.
    target_compile_options(gtest PRIVATE -O1)
    target_compile_options(gtest_main PRIVATE -O1)
  else()
    find_package(GTest REQUIRED)
    set(ZARVONA_GTEST_MAIN GTest::gtest_main)
  endif()
endif()

function(zarvona_add_test)
  cmake_parse_arguments(T "WINDOWS_ONLY;GUI;TINY_DISK;CASE_PER_PROCESS" "NAME;FILTER" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ZARVONA_TESTS)
    return()
  endif()
  if(T_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} ${ZARVONA_GTEST_MAIN} zarvona_options)
  zarvona_test_code(${T_NAME})
  if(WIN32)
    target_link_libraries(${T_NAME} PRIVATE app_manifest)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE ZARVONA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(EMSCRIPTEN)
    target_link_options(${T_NAME} PRIVATE -sSINGLE_FILE=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                                          -sABORTING_MALLOC=0)
  endif()
  set(properties LABELS "${T_NAME}")
  if(WIN32)
    list(APPEND properties FIXTURES_REQUIRED wine)
  endif()
  if(T_GUI)
    list(APPEND properties RESOURCE_LOCK display)
    if(T_TINY_DISK AND WIN32)
      list(APPEND properties ENVIRONMENT "ZARVONA_TINY_DISK=Z:${ZARVONA_GUI_TINY_DISK}/")
    endif()
  elseif(T_TINY_DISK AND WIN32)
    list(APPEND properties RESOURCE_LOCK tiny_disk ENVIRONMENT "ZARVONA_TINY_DISK=Z:${ZARVONA_TINY_DISK}/")
  endif()
  if(WIN32 AND NOT T_CASE_PER_PROCESS)
    # --gtest_color=no also tells cmake/wine-run that this is a test program it may start
    # again should Wine fail before the program prints anything.
    set(arguments --gtest_color=no)
    if(T_FILTER)
      list(APPEND arguments --gtest_filter=${T_FILTER})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${arguments})
    set_tests_properties(${T_NAME} PROPERTIES ${properties})
    return()
  endif()
  set(filter)
  if(T_FILTER)
    set(filter TEST_FILTER "${T_FILTER}")
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES ${properties})
endfunction()

# zarvona_add_display_scale_tests(<test target> <gtest filter>)
#   Runs the cases of the filter once at each display scale that players meet most,
#   96, 120, 144 and 192 dots per inch (100 % to 200 %), each in a Wine prefix, Xvfb and
#   wineserver of its own whose LogPixels is that value. The fixture wine_dpi_<dpi>
#   makes and starts them before the first test that needs them and stops them after
#   the last; a prefix once made is kept for later runs. The test program finds the
#   scale it must see in ZARVONA_LOG_PIXELS. Each scale is one CTest test,
#   <test target>.dpi_<dpi>.
function(zarvona_add_display_scale_tests target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(dpi 96 120 144 192)
    set(state ${CMAKE_BINARY_DIR}/wine-dpi-${dpi})
    # The first program that runs at a scale makes its fixture; the others share it.
    get_property(made GLOBAL PROPERTY zarvona_wine_dpi_${dpi})
    if(NOT made)
      set_property(GLOBAL PROPERTY zarvona_wine_dpi_${dpi} TRUE)
      add_test(NAME wine_dpi_${dpi}.start
               COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} --start --log-pixels ${dpi})
      add_test(NAME wine_dpi_${dpi}.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} --stop)
      set_tests_properties(wine_dpi_${dpi}.start PROPERTIES FIXTURES_SETUP wine_dpi_${dpi} TIMEOUT 600)
      set_tests_properties(wine_dpi_${dpi}.stop PROPERTIES FIXTURES_CLEANUP wine_dpi_${dpi})
    endif()
    add_test(NAME ${target}.dpi_${dpi}
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} $<TARGET_FILE:${target}>
                     --gtest_filter=${filter})
    set_tests_properties(${target}.dpi_${dpi} PROPERTIES
      FIXTURES_REQUIRED wine_dpi_${dpi}
      ENVIRONMENT "ZARVONA_LOG_PIXELS=${dpi}"
      RESOURCE_LOCK wine_dpi_${dpi}
      LABELS ${target})
  endforeach()
endfunction()

# zarvona_add_high_contrast_tests(<test target> <gtest filter>)
#   Runs the cases of the filter once in a Wine prefix, Xvfb and wineserver of their own
#   (build/<preset>/wine-high-contrast) whose system colours are those of Windows' "High
#   Contrast Black" scheme, without a visual style (cmake/wine-run --start
#   --high-contrast; the fixture wine_high_contrast, made once and kept like the scales'
#   prefixes). The test program knows it runs there by ZARVONA_HIGH_CONTRAST. The test is
#   <test target>.high_contrast.
function(zarvona_add_high_contrast_tests target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  set(state ${CMAKE_BINARY_DIR}/wine-high-contrast)
  get_property(made GLOBAL PROPERTY zarvona_wine_high_contrast)
  if(NOT made)
    set_property(GLOBAL PROPERTY zarvona_wine_high_contrast TRUE)
    add_test(NAME wine_high_contrast.start
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} --start --high-contrast)
    add_test(NAME wine_high_contrast.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} --stop)
    set_tests_properties(wine_high_contrast.start PROPERTIES FIXTURES_SETUP wine_high_contrast TIMEOUT 600)
    set_tests_properties(wine_high_contrast.stop PROPERTIES FIXTURES_CLEANUP wine_high_contrast)
  endif()
  add_test(NAME ${target}.high_contrast
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-run ${state} $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${target}.high_contrast PROPERTIES
    FIXTURES_REQUIRED wine_high_contrast
    ENVIRONMENT "ZARVONA_HIGH_CONTRAST=1"
    RESOURCE_LOCK wine_high_contrast
    LABELS ${target})
endfunction()

function(zarvona_test_code target)
  if(ZARVONA_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  else()
    target_compile_options(${target} PRIVATE -O1)
  endif()
  # A WebAssembly link optimises the whole module again at the preset's level otherwise.
  get_target_property(type ${target} TYPE)
  if(EMSCRIPTEN AND type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -O1)
  endif()
endfunction()

function(zarvona_windows_path variable path)
  if(CMAKE_HOST_UNIX)
    set(path "Z:${path}")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

function(zarvona_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS;SECONDS" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ZARVONA_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBRARIES} zarvona_options)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}.corpus)
  add_test(NAME fuzz.${F_NAME}
    COMMAND sh -c "rm -rf '${scratch}' && cp -r '${F_CORPUS}' '${scratch}' && exec \"$0\" -max_total_time=${F_SECONDS} -print_final_stats=1 '${scratch}'"
            $<TARGET_FILE:${F_NAME}>)
  set_tests_properties(fuzz.${F_NAME} PROPERTIES TIMEOUT 600)
endfunction()
