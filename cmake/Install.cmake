# Installed layout: both programs in bin, the desktop entry, the icon in every size of the
# hicolor theme, the AppStream metadata, the guide with its pictures (which Help > KIVO Guide
# shows), the translations of the windows, both manual pages (compressed, as man reads them)
# and the copyright and changelog files. `make install PREFIX=<dir>` and `make package` use
# these rules.
include(GNUInstallDirs)

install(TARGETS kivo kivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program `kivo-cli chart` runs to draw; not one to start by hand. Beside it the charts
# module, which kivo loads when the overview's Balance tab is first opened.
install(TARGETS kivo-chart RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kivo)
install(TARGETS kivo-charts LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kivo)

set(KIVO_DATA_SRC ${PROJECT_SOURCE_DIR}/data)
set(KIVO_APP_ID org.kivorra.kivo)
install(FILES ${KIVO_DATA_SRC}/kivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KIVO_DATA_SRC}/${KIVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
    install(FILES ${KIVO_DATA_SRC}/icons/kivo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kivo.png)
endforeach()
install(FILES ${KIVO_DATA_SRC}/icons/kivo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# In the program's own data folder, not in doc/: the program reads it, and a system may leave
# out the documentation folders.
install(FILES ${KIVO_GUIDE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kivo/guide)
# The windows' translations (translations/), where kivo looks beside its bin folder.
install(FILES ${KIVO_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kivo/translations)

# gzip -n leaves out the name and time, so the same page always gives the same bytes.
find_program(KIVO_GZIP gzip REQUIRED)
set(KIVO_GZ_DIR ${CMAKE_BINARY_DIR}/gz)
set(KIVO_GZ_FILES)
function(kivo_gzip source name)
    set(out ${KIVO_GZ_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KIVO_GZ_DIR}
        COMMAND ${KIVO_GZIP} -9n -c ${source} > ${out}
        DEPENDS ${source}
        VERBATIM)
    set(KIVO_GZ_FILES ${KIVO_GZ_FILES} ${out} PARENT_SCOPE)
endfunction()
kivo_gzip(${KIVO_DATA_SRC}/kivo.1 kivo.1)
kivo_gzip(${KIVO_DATA_SRC}/kivo-cli.1 kivo-cli.1)

# The changelog of the package, dated by SOURCE_DATE_EPOCH when it is set.
set(KIVO_PACKAGE_MAINTAINER "KIVO maintainers <maintainers@kivorra.org>"
    CACHE STRING "Maintainer named in the Debian package")
string(TIMESTAMP KIVO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${KIVO_DATA_SRC}/package/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
kivo_gzip(${CMAKE_BINARY_DIR}/package/changelog changelog)
add_custom_target(kivo_gz ALL DEPENDS ${KIVO_GZ_FILES})

install(FILES ${KIVO_GZ_DIR}/kivo.1.gz ${KIVO_GZ_DIR}/kivo-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KIVO_DATA_SRC}/package/copyright ${KIVO_GZ_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)
