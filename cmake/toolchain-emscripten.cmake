# Cross build for WebAssembly with Debian's emscripten. Its compiler driver runs node
# with the JavaScript tools that Debian keeps in /usr/share/nodejs, which a node that
# is not Debian's own does not look in: every compile and link gets NODE_PATH set.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(ZARVONA_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${ZARVONA_EMSCRIPTEN_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${ZARVONA_EMSCRIPTEN_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${ZARVONA_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${ZARVONA_EMSCRIPTEN_ENV})
