# The program as a module for the page (web/site/) and for Node
# (web/tools/run-node.js): a factory, WyszukiwanieBinarne, that runs main
# once per instance. With threads main runs on a worker of its own, so that
# it may block on its input; without them, reads are promises the page keeps
# (Asyncify).
set(wb_web_pre_js ${CMAKE_CURRENT_LIST_DIR}/web-pre.js)
set(wb_web_link
  -sMODULARIZE=1 -sEXPORT_NAME=WyszukiwanieBinarne
  -sENVIRONMENT=web,worker,node -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=64MB
  --pre-js=${wb_web_pre_js})
if(WB_WEB_THREADS)
  # Every thread's stack comes out of the fixed memory: the sort's helpers
  # need little of one (their sweeps keep a few registers' worth), and 16
  # of the default 2 MiB with the table and its copies came near its end.
  # main's thread keeps the usual 5 MiB.
  list(APPEND wb_web_link -sPROXY_TO_PTHREAD=1
       -sDEFAULT_PTHREAD_STACK_SIZE=256KB)
else()
  # This emscripten does not end the program when main returns after a
  # read that awaited: the page calls main itself and awaits its status.
  list(APPEND wb_web_link -sASYNCIFY=1
       -sEXPORTED_RUNTIME_METHODS=ccall,stringToUTF8,lengthBytesUTF8)
endif()
target_link_options(wyszukiwanie_binarne PRIVATE ${wb_web_link}
                    $<$<NOT:$<CONFIG:Debug>>:-O3>)
set_property(TARGET wyszukiwanie_binarne APPEND PROPERTY LINK_DEPENDS
             ${wb_web_pre_js})
