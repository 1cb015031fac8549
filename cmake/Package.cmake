# `make package`: the Debian package kivo_<version>_<arch>.deb in the build directory,
# from the install rules of Install.cmake. dpkg-shlibdeps works out the libraries it
# needs; the SQLite driver is a plugin Qt loads at run time, so it is named by hand.
find_program(KIVO_DPKG dpkg)
if(KIVO_DPKG)
    execute_process(COMMAND ${KIVO_DPKG} --print-architecture
                    OUTPUT_VARIABLE KIVO_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
    set(KIVO_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "class editor of a Quake2 modification")
# The lines after the summary; CPack indents each one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KIVO keeps named class configurations of a Quake2 mod and edits every
player class of a configuration: model, skins, limits, ammunition, weapon
and grenade slots, items and special abilities. It exports a configuration
as the class file the mod reads, plain or scrambled, imports class files,
and edits the reference tables of weapons, grenades, items and abilities.
.
kivo-cli does the same store and file work for scripts and build pipelines.")
set(CPACK_DEBIAN_FILE_NAME kivo_${PROJECT_VERSION}_${KIVO_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KIVO_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KIVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6sql6-sqlite)
# PostgreSQL's client library, loaded for the stores on a team's server (--server); Qt's own
# translations, for the buttons of its dialogs in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
