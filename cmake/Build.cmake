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
