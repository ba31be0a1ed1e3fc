# Installation, desktop integration and the Debian package.
#
#   cmake --install build --prefix /usr [DESTDIR=...]    lays out the tree
#   cpack -G DEB --config build/CPackConfig.cmake         builds the .deb
#
# Layout (GNUInstallDirs):
#   bin/miravel-ephemeris, bin/mvcli
#   share/miravel-ephemeris/   the read-only data the programs read at run time:
#       mv.db, user.db, faint.dat, deepsky.dat (built from data/ by tools/catalogs),
#       README.md (sources, licences, acknowledgements), DeltaT/, documents/, scripts/
#   share/applications, share/icons/hicolor, share/mime/packages, share/metainfo,
#   share/man/man1, share/doc/miravel-ephemeris
#
# The programs find share/miravel-ephemeris from their own place (bin/../share/...),
# so the tree can be moved as a whole; run from the build tree they read the
# build's generated data and the repository's data/ instead (store/Paths.cpp).

include(GNUInstallDirs)

set(MV_APP_ID org.miravel.ephemeris)
set(MV_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/miravel-ephemeris)

# ---- where the programs look for their data ----
file(RELATIVE_PATH MV_BIN_TO_DATA
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${MV_DATA_INSTALL_DIR})
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  file(RELATIVE_PATH MV_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/miravel-ephemeris)
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/store/Paths.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  MV_DATA_BIN_TO_DATA="${MV_BIN_TO_DATA}"
  MV_DATA_BUILD_DIR="${CMAKE_BINARY_DIR}"
  MV_DATA_BUILT_DIR="${CMAKE_BINARY_DIR}/data"
  MV_DATA_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data")

if(MV_CORE_ONLY)
  return()
endif()

set(MV_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(MV_ICON_SIZES 16 22 24 32 48 64 128 256)

# ---- the window icon, embedded ----
set(MV_ICON_QRC ${CMAKE_BINARY_DIR}/generated/app/icons.qrc)
set(MV_ICON_QRC_TEXT "<RCC>\n  <qresource prefix=\"/icons\">\n")
foreach(size ${MV_ICON_SIZES})
  string(APPEND MV_ICON_QRC_TEXT
    "    <file alias=\"${size}.png\">${MV_PACKAGING}/icons/hicolor/${size}x${size}/apps/${MV_APP_ID}.png</file>\n")
endforeach()
string(APPEND MV_ICON_QRC_TEXT "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${MV_ICON_QRC} CONTENT "${MV_ICON_QRC_TEXT}")
target_sources(miravel-ephemeris PRIVATE ${MV_ICON_QRC})
set_target_properties(miravel-ephemeris PROPERTIES AUTORCC ON)

# ---- AppStream metainfo: the screenshots of docs/screenshots, as published ----
set(MV_SCREENSHOT_BASE_URL "https://miravel.org/ephemeris/screenshots" CACHE STRING
  "Web address where docs/screenshots is published (AppStream screenshots)")
configure_file(${MV_PACKAGING}/${MV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${MV_APP_ID}.metainfo.xml @ONLY)

# ---- manual pages (compressed as Debian wants them: gzip -9n) ----
set(MV_MAN_PAGES mvcli.1 miravel-ephemeris.1)
set(MV_MAN_OUTPUTS "")
foreach(page ${MV_MAN_PAGES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND MV_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

# ---- the Debian changelog (a native package: its top entry is this version) ----
file(STRINGS ${MV_PACKAGING}/debian/changelog MV_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT MV_CHANGELOG_TOP MATCHES "^miravel-ephemeris \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/debian/changelog has no entry for version ${PROJECT_VERSION}")
endif()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${MV_PACKAGING}/debian/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${MV_PACKAGING}/debian/changelog
  COMMENT "Compressing the package changelog"
  VERBATIM)
add_custom_target(mv_install_files ALL DEPENDS ${MV_MAN_OUTPUTS} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

# ---- install rules ----
install(TARGETS miravel-ephemeris mvcli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
  ${CMAKE_BINARY_DIR}/data/mv.db ${CMAKE_BINARY_DIR}/data/user.db
  ${CMAKE_BINARY_DIR}/data/faint.dat ${CMAKE_BINARY_DIR}/data/deepsky.dat
  ${CMAKE_SOURCE_DIR}/data/README.md
  DESTINATION ${MV_DATA_INSTALL_DIR})
install(DIRECTORY
  ${CMAKE_SOURCE_DIR}/data/DeltaT ${CMAKE_SOURCE_DIR}/data/documents ${CMAKE_SOURCE_DIR}/data/scripts
  DESTINATION ${MV_DATA_INSTALL_DIR})
# The element catalogues (mvcli smallbody) and the default small-body data
# files built from them (tools/smallbodies).
install(FILES ${CMAKE_SOURCE_DIR}/data/smallbodies/asteroids.csv ${CMAKE_SOURCE_DIR}/data/smallbodies/comets.csv
  DESTINATION ${MV_DATA_INSTALL_DIR}/smallbodies)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/smallbodies/ DESTINATION ${MV_DATA_INSTALL_DIR}/smallbodies
  FILES_MATCHING PATTERN "*.mvd")

install(FILES ${MV_PACKAGING}/${MV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${MV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MV_PACKAGING}/${MV_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${MV_APP_ID}.xml)
install(FILES ${MV_PACKAGING}/icons/hicolor/scalable/apps/${MV_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MV_PACKAGING}/icons/hicolor/scalable/mimetypes/application-x-miravel-ephemeris.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
foreach(size ${MV_ICON_SIZES})
  install(FILES ${MV_PACKAGING}/icons/hicolor/${size}x${size}/apps/${MV_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MV_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MV_PACKAGING}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/miravel-ephemeris)

# ---- the Debian package ----
set(MV_DEB_MAINTAINER "Miravel Ephemeris developers <packaging@miravel.org>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME miravel-ephemeris)
set(CPACK_PACKAGE_VENDOR "Miravel Ephemeris developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MV_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop ephemeris calculator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MV_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends: the shared libraries the programs link (Qt Core, Gui, Widgets and
# PrintSupport, QScintilla, SQLite, the C and C++ runtimes), from
# dpkg-shlibdeps; Qt's X11 platform plugin comes with libqt6gui6. The native
# Wayland plugin is optional (without it Qt runs through XWayland).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
file(READ ${MV_PACKAGING}/debian/description MV_DEB_DESCRIPTION)
string(STRIP "${MV_DEB_DESCRIPTION}" MV_DEB_DESCRIPTION)
# CPack puts the summary (CPACK_PACKAGE_DESCRIPTION_SUMMARY) first itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${MV_DEB_DESCRIPTION}")
include(CPack)

# ---- tests of the installed tree and the package ----
add_test(NAME install.DesktopFiles
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/validate_desktop_files.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/packaging/${MV_APP_ID}.metainfo.xml)
add_test(NAME install.InstalledTree
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/installed_tree_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_test(NAME install.DebianPackage
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/debian_package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(install.InstalledTree install.DebianPackage PROPERTIES TIMEOUT 600)
