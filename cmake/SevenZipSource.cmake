# 7-Zip's own C decoders, compiled from Debian's source of the 7zip package that makes
# the test archives (scripts/deps unpacks it into build/sources/7zip): the decoding half
# only, what the .7z reader needs (LZMA, LZMA2, PPMd and the branch and delta filters).

set(ZARVONA_7ZIP_SOURCE ${PROJECT_SOURCE_DIR}/build/sources/7zip CACHE PATH "Debian's 7zip source, unpacked")
if(NOT EXISTS ${ZARVONA_7ZIP_SOURCE}/C/LzmaDec.c)
  message(FATAL_ERROR "No 7-Zip source in ${ZARVONA_7ZIP_SOURCE}: run scripts/deps, which fetches Debian's.")
endif()

set(source ${ZARVONA_7ZIP_SOURCE}/C)
add_library(sevenzip_decoders STATIC
  ${source}/Bcj2.c
  ${source}/Bra.c
  ${source}/Bra86.c
  ${source}/Delta.c
  ${source}/Lzma2Dec.c
  ${source}/LzmaDec.c
  ${source}/Ppmd7.c
  ${source}/Ppmd7Dec.c
)
# 7-Zip's own code, as its author wrote it: none of the project's warnings apply. One
# thread: nothing here starts any.
target_include_directories(sevenzip_decoders SYSTEM PUBLIC ${source})
target_compile_definitions(sevenzip_decoders PUBLIC Z7_ST)
# On x86 and ARM64 7-Zip reads 32-bit words at any address on purpose (CpuArch.h,
# MY_CPU_LE_UNALIGN), which these processors do: the sanitizers leave that one check out
# of its code, and keep every other.
if(ZARVONA_SANITIZE OR ZARVONA_FUZZ)
  target_compile_options(sevenzip_decoders PRIVATE -fno-sanitize=alignment)
endif()
