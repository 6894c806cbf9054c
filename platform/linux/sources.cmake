set(ZEPHLIT_PLATFORM_SOURCES platform/linux/platform.cpp platform/standard_log.cpp)
