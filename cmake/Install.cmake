# Installed layout: both programs in bin, the desktop entry, the icon in every size of the
# hicolor theme, and the manual page. `make install PREFIX=<dir>` runs this.
include(GNUInstallDirs)

install(TARGETS kivo kivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(KIVO_DATA_SRC ${PROJECT_SOURCE_DIR}/data)
install(FILES ${KIVO_DATA_SRC}/kivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${KIVO_DATA_SRC}/icons/kivo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kivo.png)
endforeach()
install(FILES ${KIVO_DATA_SRC}/icons/kivo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KIVO_DATA_SRC}/kivo-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
