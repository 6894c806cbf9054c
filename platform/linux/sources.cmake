set(ZEPHLIT_PLATFORM_SOURCES platform/linux/files.cpp platform/linux/end_requests.cpp platform/linux/steady_clock.cpp
    platform/standard_log.cpp)
