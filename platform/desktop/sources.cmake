# What Linux and Windows share, through GLFW: the window's fit to the screen and its scaled
# frame, reading frames back, encoding screenshots on a thread, the frames' schedule, choosing the
# windowing system, the request to end the game noted for the loop. Part of the platform's room.
target_sources(zephlit_platform PRIVATE
    platform/desktop/presentation.cpp
    platform/desktop/window_backend.cpp
    platform/desktop/wayland_desktop.cpp
    platform/desktop/frame_readback.cpp
    platform/desktop/frame_schedule.cpp
    platform/desktop/frame_clock.cpp
    platform/desktop/screenshot_encoder.cpp
    platform/desktop/end_requests.cpp
    platform/desktop/input.cpp
    # What the driver's OpenGL allows, and a problem shown to the player.
    platform/desktop/graphics_path.cpp
    platform/desktop/message_box.cpp)
# The game's target frame rate is kept by its own schedule, raylib's wait left out (frame_clock.cpp).
target_link_options(zephlit_platform INTERFACE -Wl,--wrap=SetTargetFPS)

# The window's geometry as functions of what the window system reports: its fit to the work area,
# the letterbox and the pointer's mapping. The geometry tests link it, with no window.
zephlit_room(zephlit_geometry PLATFORM platform/desktop/letterbox.cpp platform/desktop/window_fit.cpp)

# The window's icon: the desktop's icon files, built into the program.
set(ZEPHLIT_WINDOW_ICON_SIZES 16 24 32 48 64 128 256)
set(ZEPHLIT_WINDOW_ICON_PNGS)
foreach(size ${ZEPHLIT_WINDOW_ICON_SIZES})
    list(APPEND ZEPHLIT_WINDOW_ICON_PNGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/zephlit-${size}.png)
endforeach()
set(ZEPHLIT_WINDOW_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/window_icon_images.cpp)
add_custom_command(OUTPUT ${ZEPHLIT_WINDOW_ICON_SOURCE}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ZEPHLIT_WINDOW_ICON_SOURCE} "-DPNGS=${ZEPHLIT_WINDOW_ICON_PNGS}"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/platform/desktop/embed_icons.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/desktop/embed_icons.cmake ${ZEPHLIT_WINDOW_ICON_PNGS}
    COMMENT "Building the window's icon into the game"
    VERBATIM)
zephlit_room(zephlit_window_icon PLATFORM platform/desktop/window_icon.cpp ${ZEPHLIT_WINDOW_ICON_SOURCE})
