# zlib for the WebAssembly build, compiled from Debian's source of the version that the
# native build links (scripts/deps unpacks it into build/sources/zlib): only what
# inflating needs. It stands in as ZLIB::ZLIB for the .zip reader.

set(ZARVONA_ZLIB_SOURCE ${PROJECT_SOURCE_DIR}/build/sources/zlib CACHE PATH "Debian's zlib source, unpacked")
if(NOT EXISTS ${ZARVONA_ZLIB_SOURCE}/inflate.c)
  message(FATAL_ERROR "No zlib source in ${ZARVONA_ZLIB_SOURCE}: run scripts/deps, which fetches Debian's.")
endif()

add_library(zlib_inflate STATIC
  ${ZARVONA_ZLIB_SOURCE}/adler32.c
  ${ZARVONA_ZLIB_SOURCE}/crc32.c
  ${ZARVONA_ZLIB_SOURCE}/inffast.c
  ${ZARVONA_ZLIB_SOURCE}/inflate.c
  ${ZARVONA_ZLIB_SOURCE}/inftrees.c
  ${ZARVONA_ZLIB_SOURCE}/zutil.c
)
# zlib's own code, as its authors wrote it: none of the project's warnings apply.
target_include_directories(zlib_inflate SYSTEM PUBLIC ${ZARVONA_ZLIB_SOURCE})
target_compile_definitions(zlib_inflate PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
add_library(ZLIB::ZLIB ALIAS zlib_inflate)

# Deflate as well, for the tests that make archives in memory.
add_library(zlib_deflate STATIC
  ${ZARVONA_ZLIB_SOURCE}/deflate.c
  ${ZARVONA_ZLIB_SOURCE}/trees.c
)
target_compile_definitions(zlib_deflate PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_link_libraries(zlib_deflate PUBLIC zlib_inflate)
