set(ZEPHLIT_PLATFORM_SOURCES platform/windows/files.cpp platform/windows/end_requests.cpp
    platform/windows/steady_clock.cpp platform/windows/log_output.cpp platform/windows/log_lines.cpp)
