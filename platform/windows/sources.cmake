set(ZEPHLIT_PLATFORM_SOURCES platform/windows/platform.cpp)
