set(ZEPHLIT_PLATFORM_SOURCES platform/linux/platform.cpp)
