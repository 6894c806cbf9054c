# The browser's platform, a file a job; each file's JavaScript is the library of the same name
# beside it (web.cmake links them).
set(ZEPHLIT_PLATFORM_SOURCES
    platform/web/frame_clock.cpp
    platform/web/presentation.cpp
    platform/web/touch.cpp
    platform/web/play_control.cpp
    platform/web/frame_readback.cpp
    platform/web/screenshot_encoder.cpp
    platform/web/downloads.cpp
    platform/web/files.cpp
    platform/web/end_requests.cpp
    platform/web/window_icon.cpp
    platform/web/graphics_path.cpp
    platform/standard_log.cpp)
