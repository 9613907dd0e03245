# Compiler settings shared by every target of the project.

add_library(zarvona_options INTERFACE)
target_compile_options(zarvona_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(zarvona_options INTERFACE ${PROJECT_SOURCE_DIR})

if(WIN32)
  # Unicode Windows API only, and a runtime linked in statically: the programs need
  # no DLL beyond the ones Windows itself ships.
  target_compile_definitions(zarvona_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                       _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)

  # Reproducible program files: the same commit gives the same bytes from any folder on
  # any day. The sources' and the build tree's folders are written under fixed names
  # (the later map wins, and the build tree may lie inside the sources), __DATE__ and
  # __TIME__ are refused, and the linker leaves the time stamp of the PE header at 0.
  # The link order is CMake's, fixed by the lists of sources and libraries, and ar
  # writes its archives without dates.
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=source/>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-Wdate-time>)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(ZARVONA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZARVONA_FUZZ)
  # Everything is instrumented for the sanitizers; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
