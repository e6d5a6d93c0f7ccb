# WebAssembly with emscripten (Debian: apt-get install emscripten), for the
# page in web/site/ and for Node. WB_WEB_THREADS=OFF builds the program for a
# page that is not cross-origin isolated: one thread, no shared memory.
find_program(WB_EMCC emcc REQUIRED)
get_filename_component(wb_emscripten_root "${WB_EMCC}" REALPATH)
get_filename_component(wb_emscripten_root "${wb_emscripten_root}" DIRECTORY)
# The tests run under Node, whose fetch refuses the file path this
# emscripten hands it for the .wasm: without fetch the module reads the
# file itself.
find_program(WB_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${WB_NODE};--no-experimental-fetch"
    CACHE FILEPATH "Runs the tests")
include(${wb_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

option(WB_WEB_THREADS "The sort's threads, on shared memory" ON)
# Emscripten leaves catching out unless asked, and a thread the system
# refuses must be caught (sort/wavefront.cc), not abort. Caught through
# JavaScript: this emscripten's own WebAssembly exceptions match no type
# with threads.
set(wb_web_flags "-msimd128 -fexceptions")
if(WB_WEB_THREADS)
  string(APPEND wb_web_flags " -pthread")
endif()
set(CMAKE_CXX_FLAGS_INIT "${wb_web_flags}")
set(CMAKE_C_FLAGS_INIT "${wb_web_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${wb_web_flags}")
