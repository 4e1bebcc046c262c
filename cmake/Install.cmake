# Installation in the standard layout: the programs and the engine folder under
# <prefix>/lib/<name>, launchers in <prefix>/bin, shared data under <prefix>/share/<name>, the menu
# entry, its icon and the AppStream metadata in their desktop folders. A marker file beside the
# programs makes them work in each user's own folders (src/base/InstalledLayout.h).
set(OGE_PACKAGE_NAME operation-guide-editor)
# cpack and `cmake --install` build only what is installed (see scripts/build-package.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(OGE_APP_ID com.torvane.OperationGuideEditor)
set(OGE_INSTALL_PROGRAM_DIR lib/${OGE_PACKAGE_NAME})
set(OGE_INSTALL_SHARE_DIR share/${OGE_PACKAGE_NAME})

install(TARGETS ${OGE_EXE_NAME} ZarnImp RUNTIME DESTINATION ${OGE_INSTALL_PROGRAM_DIR})
file(WRITE ${CMAKE_BINARY_DIR}/installed-layout.ini
  "; Marks an installed program: each user works in folders of their own.\n"
  "[LAYOUT]\n"
  "SHARE=../../share/${OGE_PACKAGE_NAME}\n")
install(FILES ${CMAKE_BINARY_DIR}/installed-layout.ini DESTINATION ${OGE_INSTALL_PROGRAM_DIR})

# The engine folder as the build makes it (links to the installed engine, its own configuration).
if(FIREBIRD_ROOT_DIR)
  install(DIRECTORY ${OGE_PROGRAM_DIR}/firebird DESTINATION ${OGE_INSTALL_PROGRAM_DIR} USE_SOURCE_PERMISSIONS)
endif()

# The client library beside the programs selects the embedded engine: a link to the system's
# library under its stable name.
get_filename_component(_fb_dir ${FIREBIRD_CLIENT_LIBRARY} DIRECTORY)
set(_fb_soname ${_fb_dir}/libfbclient.so.2)
if(NOT EXISTS ${_fb_soname})
  get_filename_component(_fb_soname ${FIREBIRD_CLIENT_LIBRARY} REALPATH)
endif()

install(CODE "
  set(_lib \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OGE_INSTALL_PROGRAM_DIR}\")
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(CREATE_LINK \"${_fb_soname}\" \"\${_lib}/libfbclient.so\" SYMBOLIC)
  file(CREATE_LINK \"../${OGE_INSTALL_PROGRAM_DIR}/${OGE_EXE_NAME}\" \"\${_bin}/${OGE_PACKAGE_NAME}\" SYMBOLIC)
  file(CREATE_LINK \"../${OGE_INSTALL_PROGRAM_DIR}/ZarnImp\" \"\${_bin}/ZarnImp\" SYMBOLIC)
")

# Shared data: the INI templates under the programs' names, the templates folder, the stations.
install(FILES ${CMAKE_SOURCE_DIR}/resources/program.ini.in
  DESTINATION ${OGE_INSTALL_SHARE_DIR} RENAME ${OGE_EXE_NAME}.ini)
install(FILES ${CMAKE_SOURCE_DIR}/resources/ZarnImp.ini.in
  DESTINATION ${OGE_INSTALL_SHARE_DIR} RENAME ZarnImp.ini)
install(DIRECTORY ${OGE_PROGRAM_DIR}/tables DESTINATION ${OGE_INSTALL_SHARE_DIR})
install(FILES ${OGE_PROGRAM_DIR}/demo.fdb ${OGE_PROGRAM_DIR}/basic.fdb
  DESTINATION ${OGE_INSTALL_SHARE_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Desktop integration.
set(_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${_desktop}/${OGE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_desktop}/${OGE_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_desktop}/${OGE_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# A Debian package of the installation: `cpack -G DEB` in a Release build folder.
set(CPACK_PACKAGE_NAME ${OGE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvane GmbH")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration editor of operator-guided screw-tightening stations")
set(CPACK_PACKAGE_DESCRIPTION "A planner maintains with it the station database that the operator-guidance \
runtime executes: the catalog of groups and jobs with their pictures, product families with models and barcode \
masks, tightening jobs, the tightening sequence, operations with torque and angle limits, tools and programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Station configuration editor developers <editor@localhost>")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OGE_BUILD_NUMBER})
# Libraries the programs link come from dpkg-shlibdeps; what they load at run time is named here:
# the platform and picture-format plugins of Qt and the embedded engine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-image-formats-plugins, firebird3.0-server-core, firebird3.0-common")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
