# Run at install time: writes the desktop entry for the prefix actually installed into (which
# CPack changes), so that Exec and Path name the installed game and its data folder.
set(ZEPHLIT_BINARY "${CMAKE_INSTALL_PREFIX}/${ZEPHLIT_INSTALL_BINDIR}/zephlit")
set(ZEPHLIT_DATA "${CMAKE_INSTALL_PREFIX}/share/zephlit")
configure_file("${ZEPHLIT_DESKTOP_TEMPLATE}" "${ZEPHLIT_DESKTOP_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${ZEPHLIT_DESKTOP_OUTPUT}")
