# Install rules and the ".deb": both programs, the simulator, their manual pages, the menu
# entry and its icon, the copyright and the changelog.
include(GNUInstallDirs)

install(TARGETS tolv_conf tolv-conf-cli tolv-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tolv-conf.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The chip of "read from the controller" stands for the whole program.
install(FILES ${PROJECT_SOURCE_DIR}/ui/main/icons/read-controller.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tolv-conf.svg)

set(TOLV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tolv-conf)
set(TOLV_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package-files)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${TOLV_DOC_DIR})
# The user's guide, which F1 shows too.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${TOLV_DOC_DIR})

# Debian wants the changelog and the manual pages compressed, without a time stamp.
add_custom_command(OUTPUT ${TOLV_PACKAGE_FILES}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLV_PACKAGE_FILES}
  COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${TOLV_PACKAGE_FILES}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog VERBATIM)
set(TOLV_PACKAGE_OUTPUTS ${TOLV_PACKAGE_FILES}/changelog.gz)
install(FILES ${TOLV_PACKAGE_FILES}/changelog.gz DESTINATION ${TOLV_DOC_DIR})

# The manual pages are made from each program's --help, so that the two never differ:
# help2man for the window and the command-line program, and the simulator's --help, which is
# a manual page already, turned into roff.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(TOLV_HELP_ENV ${CMAKE_COMMAND} -E env LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen)
  # The settings file the command-line help names is then "~/.config/...", not the builder's.
  set(TOLV_HELP_HOME_tolv-conf-cli --unset=XDG_CONFIG_HOME HOME=~)
  foreach(program tolv_conf tolv-conf-cli)
    set(page ${TOLV_PACKAGE_FILES}/${program}.1)
    # Run by name, so that the usage line does not show the build folder.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLV_PACKAGE_FILES}
      COMMAND ${TOLV_HELP_ENV} ${TOLV_HELP_HOME_${program}} "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}"
              ${HELP2MAN} --locale=C.UTF-8 --no-info --version-string=${PROJECT_VERSION}
              --include=${CMAKE_CURRENT_LIST_DIR}/${program}.h2m --output=${page} ${program}
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/${program}.h2m VERBATIM)
    list(APPEND TOLV_PACKAGE_OUTPUTS ${page}.gz)
  endforeach()
  set(page ${TOLV_PACKAGE_FILES}/tolv-sim.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLV_PACKAGE_FILES}
    COMMAND ${TOLV_HELP_ENV} sh ${CMAKE_CURRENT_LIST_DIR}/manual-to-roff.sh $<TARGET_FILE:tolv-sim>
            ${PROJECT_VERSION} ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS tolv-sim ${CMAKE_CURRENT_LIST_DIR}/manual-to-roff.sh VERBATIM)
  list(APPEND TOLV_PACKAGE_OUTPUTS ${page}.gz)
  install(FILES ${TOLV_PACKAGE_FILES}/tolv_conf.1.gz ${TOLV_PACKAGE_FILES}/tolv-conf-cli.1.gz
                ${TOLV_PACKAGE_FILES}/tolv-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages (scripts/package.sh installs it)")
endif()
add_custom_target(package_files ALL DEPENDS ${TOLV_PACKAGE_OUTPUTS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolv-conf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of a filling-station controller over its serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "A service engineer connects a PC to the service serial port of a\n"
    "filling-station controller (9600 baud, 8N1) and with tolv-conf reads the\n"
    "controller's configuration, edits it, writes it back and keeps it in files:\n"
    "the station's registration data, fuel grades, tanks with their calibration\n"
    "tables, fuel dispensers, the modem, receipt printer, web exchange and host\n"
    "link settings.\n"
    "\n"
    "The package holds the window (tolv_conf, in Russian), the command-line program\n"
    "tolv-conf-cli for the same reads, writes, files and printed station sheets, and\n"
    "tolv-sim, a controller simulator on a pseudo-terminal for trying both without\n"
    "hardware.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "tolv-conf maintainers <maintainers@users.noreply.c-seed-19c39049.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# Debian ships programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names the Debian Qt and pugixml runtime packages the programs link against;
# the SVG plugins that draw the icons are loaded at run time, so their package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Qt's own dialogs and menus in Russian, as the rest of the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
