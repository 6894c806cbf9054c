# The browser build (emcmake, from scripts/web.sh): raylib built for the web in .deps/prefix-web,
# emscripten's GLFW and WebGL, no threads. build-web/ holds index.html and what it loads.

set(ZEPHLIT_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}")

# emscripten's toolchain looks for packages under its own sysroot only.
list(APPEND CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_SOURCE_DIR}/.deps/prefix-web")
list(APPEND CMAKE_PREFIX_PATH "${CMAKE_CURRENT_SOURCE_DIR}/.deps/prefix-web")

# The header that adds the GLFW 3.3 calls emscripten's GLFW 3.2 lacks, ahead of emscripten's own.
set(ZEPHLIT_WEB_INCLUDE "${ZEPHLIT_WEB_DIR}/include")

# Built for size, as raylib and giflib are (scripts/web.sh): every byte is waited for on a slow
# link. Link-time optimisation across the game and the libraries drops what nothing calls.
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)

# The Closure compiler (scripts/web.sh installs it) shortens the page's JavaScript, emscripten's
# and the platform's libraries: names the page, the tests and the encoder's worker use from
# outside are written in quotes there (Module["framesPresented"]), which it keeps. emcc finds it
# by the environment, which the link is run in.
set(ZEPHLIT_CLOSURE_COMPILER "" CACHE FILEPATH "The Closure compiler emcc runs at the link")
if(ZEPHLIT_CLOSURE_COMPILER)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${ZEPHLIT_CLOSURE_COMPILER})
    add_link_options(--closure 1)
endif()

# The platform's JavaScript, a library beside each of its C++ files, and the names they share
# with the page, the tests and the benchmark (page_contract.js), read first: the others take the
# names from it as they are built.
set(ZEPHLIT_WEB_LIBRARIES page_contract.js frame_clock.js touch.js frame_readback.js screenshot_encoder.js
    downloads.js)
list(TRANSFORM ZEPHLIT_WEB_LIBRARIES PREPEND "${ZEPHLIT_WEB_DIR}/")
# The screenshots' PNG worker is a script of its own (png_worker.js) that the game starts from
# its code: it goes in there as a library function of the scope it runs in, and the Closure
# compiler shortens it with the rest.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEPHLIT_WEB_DIR}/png_worker.js")
file(READ "${ZEPHLIT_WEB_DIR}/png_worker.js" ZEPHLIT_PNG_WORKER)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/png_worker_library.js" @ONLY CONTENT [=[
// platform/web/png_worker.js, as the function the encoder runs (screenshot_encoder.js).
mergeInto(LibraryManager.library, {
    $zephlitPngWorker: function (self) {
@ZEPHLIT_PNG_WORKER@
    },
});
]=])
list(APPEND ZEPHLIT_WEB_LIBRARIES "${CMAKE_BINARY_DIR}/png_worker_library.js")

# What every page of ours links with: emscripten's GLFW, the picture in the page's file system,
# the project's own page around the canvas, the platform's JavaScript.
set(ZEPHLIT_WEB_PAGE_OPTIONS
    -sUSE_GLFW=3
    -sALLOW_MEMORY_GROWTH=1
    # The picture inside the code: one file fewer to wait for, and no package loader.
    --embed-file "${PROJECT_SOURCE_DIR}/Assets/birddrawing.png@Assets/birddrawing.png"
    # emscripten's small allocator: the game allocates little and rarely.
    -sMALLOC=emmalloc
    # Size: errno left as the C library sets it, no name lookup for it; text decoded by the
    # browser's TextDecoder alone; 64-bit integers passed as BigInt rather than split in two.
    -sSUPPORT_ERRNO=0
    -sTEXTDECODER=2
    -sWASM_BIGINT=1
    # Size: no GL error tracking nor pooled temporary buffers (raylib never asks for either), no
    # workaround for an old Safari's context creation, and no deferring of fullscreen or pointer
    # lock requests to a later input event (the page makes its own fullscreen requests).
    -sGL_TRACK_ERRORS=0
    -sGL_POOL_TEMP_BUFFERS=0
    -sGL_WORKAROUND_SAFARI_GETCONTEXT_BUG=0
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
    # No WebGL extension turned on at the context's creation: the page offers the game none
    # (shell.html), as its 2D drawing needs none, and start-up saves the time.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # Size: no setjmp and longjmp (nothing calls them), and only the settings the page gives the
    # script (shell.html's Module) are read from it.
    -sSUPPORT_LONGJMP=0
    # Size: GL's version and extension strings as WebGL gives them (raylib only logs the version,
    # and the page offers no extension).
    -sGL_EMULATE_GLES_VERSION_STRING_FORMAT=0
    -sGL_EXTENSIONS_IN_PREFIXED_FORMAT=0
    "-sINCOMING_MODULE_JS_API=[canvas,print,printErr,setStatus,preRun,onRuntimeInitialized,onAbort,instantiateWasm]"
    --shell-file "${ZEPHLIT_WEB_DIR}/shell.html"
    # Debian's emscripten fails in its HTML minifier.
    -sMINIFY_HTML=0
    # A page only: no code for Node.js or workers to download.
    -sENVIRONMENT=web)
foreach(library ${ZEPHLIT_WEB_LIBRARIES})
    list(APPEND ZEPHLIT_WEB_PAGE_OPTIONS "--js-library=${library}")
endforeach()

# What the game links with besides. No EXIT_RUNTIME: emscripten 3.1.6 would shut the runtime
# down at the loop's first wait; the frame clock (frame_clock.js) tells the page when main has
# returned.
set(ZEPHLIT_WEB_GAME_OPTIONS
    # The game's loop never returns to the browser; each frame waits for the browser in an
    # asynchronous call (platform/web/frame_clock.js), and the end for the screenshots still
    # being encoded (screenshot_encoder.js).
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=[zephlitWaitForNextFrame,zephlitWaitForScreenshots]"
    # The wait is reached through direct calls only (main, a scene's Tick, ShowFrameAndTakeInput,
    # FramePresented); callbacks through pointers (raylib's GLFW and emscripten handlers) never
    # wait, so they are left as they are: a quarter less wasm. A frame ended through a pointer
    # would hang the page, which the browser walk-through would show.
    -sASYNCIFY_IGNORE_INDIRECT=1)

# Builds `target` as the page index.html with index.js and index.wasm beside it, in the target's
# build folder.
function(zephlit_web_page target)
    # raylib's package exports emscripten's ccall for pages that call C from their script; ours
    # call nothing that way, and the bytes are saved.
    get_target_property(raylib_options raylib INTERFACE_LINK_OPTIONS)
    list(REMOVE_ITEM raylib_options -sEXPORTED_RUNTIME_METHODS=ccall)
    set_target_properties(raylib PROPERTIES INTERFACE_LINK_OPTIONS "${raylib_options}")
    target_link_options(${target} PRIVATE ${ZEPHLIT_WEB_PAGE_OPTIONS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        "${ZEPHLIT_WEB_DIR}/shell.html" "${PROJECT_SOURCE_DIR}/Assets/birddrawing.png"
        ${ZEPHLIT_WEB_LIBRARIES})
endfunction()
