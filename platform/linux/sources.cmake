set(ZEPHLIT_PLATFORM_SOURCES platform/linux/platform.cpp platform/linux/steady_clock.cpp platform/standard_log.cpp)
