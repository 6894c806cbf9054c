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

# The names the page, the game's JavaScript, the tests and the benchmark share: the page–game
# contract (page_contract.json; page_contract.md says what each name is). The game's libraries take
# them from the first of them, which only sets them as they are built, and a name the contract
# lacks fails the link: page_contract_library.js, the file as that library.
set(ZEPHLIT_PAGE_CONTRACT "${ZEPHLIT_WEB_DIR}/page_contract.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEPHLIT_PAGE_CONTRACT}")
file(READ "${ZEPHLIT_PAGE_CONTRACT}" ZEPHLIT_PAGE_NAMES)
string(JSON ZEPHLIT_PAGE_ROLES ERROR_VARIABLE contract_error LENGTH "${ZEPHLIT_PAGE_NAMES}")
if(contract_error)
    message(FATAL_ERROR "${ZEPHLIT_PAGE_CONTRACT}: not JSON: ${contract_error}")
endif()
string(STRIP "${ZEPHLIT_PAGE_NAMES}" ZEPHLIT_PAGE_NAMES)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/page_contract_library.js" @ONLY CONTENT [=[
// platform/web/page_contract.json, the page–game contract, as the game's first library: it only
// sets the names for the others, which take each as they are built.
globalThis.zephlitPage = @ZEPHLIT_PAGE_NAMES@;

// A name the contract lacks fails the build, rather than reaching the code as "undefined".
globalThis.zephlitPage = (function strict(names) {
    return new Proxy(names, {
        get: (target, role) => {
            if (!(role in target)) throw new Error("the page–game contract has no " + String(role));
            return typeof target[role] === "object" ? strict(target[role]) : target[role];
        },
    });
})(globalThis.zephlitPage);
]=])

# The platform's JavaScript, a library beside each of its C++ files, after the contract's.
set(ZEPHLIT_WEB_LIBRARIES frame_clock.js touch.js frame_readback.js screenshot_encoder.js downloads.js)
list(TRANSFORM ZEPHLIT_WEB_LIBRARIES PREPEND "${ZEPHLIT_WEB_DIR}/")
list(PREPEND ZEPHLIT_WEB_LIBRARIES "${CMAKE_BINARY_DIR}/page_contract_library.js")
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

# The game's sizes and the splash's length, which the page (and the benchmark) read from the
# game's own home, config.h.
set(ZEPHLIT_GAME_CONFIG "${PROJECT_SOURCE_DIR}/config.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEPHLIT_GAME_CONFIG}")
file(STRINGS "${ZEPHLIT_GAME_CONFIG}" config_lines REGEX "^static const int [A-Za-z]+ = [0-9]+;$")
foreach(line IN LISTS config_lines)
    string(REGEX REPLACE "^static const int ([A-Za-z]+) = ([0-9]+);$" "\\1;\\2" name_value "${line}")
    list(GET name_value 0 name)
    list(GET name_value 1 value)
    set("ZEPHLIT_CONFIG_${name}" "${value}")
endforeach()

# Puts in `text`'s place each {{{ zephlitPage.ROLE.NAME }}} (the contract's name, as the game's
# libraries write it) and {{{ config.NAME }}} (config.h's number); one that names nothing there
# stops the build, saying which, where `where` has it.
function(zephlit_put_names text where)
    set(filled "${${text}}")
    string(REGEX MATCHALL "{{{ (zephlitPage|config)\\.[A-Za-z_.]+ }}}" uses "${filled}")
    list(REMOVE_DUPLICATES uses)
    foreach(use IN LISTS uses)
        string(REGEX REPLACE "^{{{ ([A-Za-z]+)\\.([A-Za-z_.]+) }}}$" "\\1" home "${use}")
        string(REGEX REPLACE "^{{{ ([A-Za-z]+)\\.([A-Za-z_.]+) }}}$" "\\2" path "${use}")
        if(home STREQUAL "config")
            if(NOT DEFINED "ZEPHLIT_CONFIG_${path}")
                message(FATAL_ERROR "${where}: ${ZEPHLIT_GAME_CONFIG} has no ${path}")
            endif()
            set(value "${ZEPHLIT_CONFIG_${path}}")
        else()
            string(REPLACE "." ";" keys "${path}")
            list(GET keys -1 last)
            string(JSON type ERROR_VARIABLE missing TYPE "${ZEPHLIT_PAGE_NAMES}" ${keys})
            if(missing OR NOT (type STREQUAL "STRING" OR type STREQUAL "NUMBER"))
                message(FATAL_ERROR "${where}: the page–game contract has no ${last}")
            endif()
            string(JSON value GET "${ZEPHLIT_PAGE_NAMES}" ${keys})
        endif()
        string(REPLACE "${use}" "${value}" filled "${filled}")
    endforeach()
    set(${text} "${filled}" PARENT_SCOPE)
endfunction()

# The page around the canvas (shell.html) with its script: the files of page/, one job each,
# assembled in this order into the one scope they share (a file uses what those before it set
# up; functions are for all), the contract's names and the sizes put in. The download stays the
# page, its script and its code.
set(ZEPHLIT_PAGE_SCRIPT elements.js lost_context.js from_disk.js fit.js fullscreen.js keys.js ended.js webgl.js
    loading.js touch_input.js play_control.js install.js start.js)
file(READ "${ZEPHLIT_WEB_DIR}/shell.html" ZEPHLIT_SHELL)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEPHLIT_WEB_DIR}/shell.html")
set(page_script "")
foreach(part IN LISTS ZEPHLIT_PAGE_SCRIPT)
    set(part_path "${ZEPHLIT_WEB_DIR}/page/${part}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${part_path}")
    file(READ "${part_path}" part_text)
    zephlit_put_names(part_text "platform/web/page/${part}")
    string(APPEND page_script "// ---- page/${part} ----\n${part_text}\n")
endforeach()
string(REPLACE "{{{ zephlitPageScript }}}\n" "${page_script}" ZEPHLIT_SHELL "${ZEPHLIT_SHELL}")
zephlit_put_names(ZEPHLIT_SHELL "platform/web/shell.html")
# Written only when it changes: the pages are linked again only then.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/shell.html" @ONLY CONTENT "@ZEPHLIT_SHELL@")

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
    --shell-file "${CMAKE_BINARY_DIR}/shell.html"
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
        "${CMAKE_BINARY_DIR}/shell.html" "${PROJECT_SOURCE_DIR}/Assets/birddrawing.png"
        ${ZEPHLIT_WEB_LIBRARIES})
endfunction()
