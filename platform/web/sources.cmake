set(ZEPHLIT_PLATFORM_SOURCES platform/web/platform.cpp platform/web/presentation.cpp)
