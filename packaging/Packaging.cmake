# Install rules and the ".deb": both programs, the simulator, the menu entry and its icon.
include(GNUInstallDirs)

install(TARGETS tolv_conf tolv-conf-cli tolv-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tolv-conf.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The chip of "read from the controller" stands for the whole program.
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/read-controller.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tolv-conf.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolv-conf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for a filling-station controller over its serial service port")
set(CPACK_PACKAGE_CONTACT "tolv-conf maintainers <tolv-conf@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# dpkg-shlibdeps names the Debian Qt and pugixml runtime packages the programs link against;
# the SVG plugins that draw the icons are loaded at run time, so their package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Qt's own dialogs and menus in Russian, as the rest of the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
