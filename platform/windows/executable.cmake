# What the Windows exe carries beyond the game's code.

# A windowed program: started from Explorer it opens the game's window alone, without a console
# window beside it. Its log goes to the caller's redirection, the console it was started from,
# or a file (platform/windows/log_output.cpp).
set_target_properties(zephlit PROPERTIES WIN32_EXECUTABLE ON)

# The bird icon, packed into a .ico from the desktop icons at build time, the version
# information from the project's version, and the DPI-awareness manifest.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZEPHLIT_ICON ${CMAKE_CURRENT_BINARY_DIR}/zephlit.ico)
# Windows' own sizes: the title bar's 16, the task bar's 24 and 32, Explorer's lists' 48 and its
# larger views' 64 and 256 (each scaled only for the display scale).
set(ZEPHLIT_ICON_PNGS)
foreach(size 16 24 32 48 64 256)
    list(APPEND ZEPHLIT_ICON_PNGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/zephlit-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZEPHLIT_ICON}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make_ico.py ${ZEPHLIT_ICON} ${ZEPHLIT_ICON_PNGS}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make_ico.py ${ZEPHLIT_ICON_PNGS}
    COMMENT "Packing zephlit.ico"
    VERBATIM)

set(ZEPHLIT_RC ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/zephlit.rc)
target_sources(zephlit PRIVATE ${ZEPHLIT_RC} ${ZEPHLIT_ICON})
set_source_files_properties(${ZEPHLIT_RC} PROPERTIES
    OBJECT_DEPENDS "${ZEPHLIT_ICON};${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/zephlit.manifest"
    INCLUDE_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR};${CMAKE_CURRENT_SOURCE_DIR}/platform/windows"
    COMPILE_DEFINITIONS "ZEPHLIT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};ZEPHLIT_VERSION_MINOR=${PROJECT_VERSION_MINOR};ZEPHLIT_VERSION_PATCH=${PROJECT_VERSION_PATCH}")

# The same exe from the same sources, whenever it is linked: no link time in its header.
target_link_options(zephlit PRIVATE -Wl,--no-insert-timestamp)
