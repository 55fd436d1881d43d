# Installation and the Debian package. The programs look up shipped files through FindShippedFile:
# their own folder (the build tree) first, then ../share/kelvaro (an installation). The reference
# data and the kind catalogue are compiled in as Qt resources and need no files.
include(GNUInstallDirs)

set(KELVARO_APP_ID ua.tamsel.kelvaro)
set(KELVARO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kelvaro)
# Folders of data/ the program opens at run time; one that does not exist yet is skipped.
set(KELVARO_SHIPPED_DIRS Dovidka Reports-FR Template)

install(TARGETS kelvaro kelvaro-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(_d ${KELVARO_SHIPPED_DIRS})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/${_d} DESTINATION ${KELVARO_DATA_DIR} OPTIONAL)
endforeach()
# For the administrator who creates the database on SQL Server.
install(FILES ${CMAKE_SOURCE_DIR}/data/sql/mssql/schema.sql DESTINATION ${KELVARO_DATA_DIR}/sql/mssql)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${KELVARO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${KELVARO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${KELVARO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The report templates are copied beside the program by src/reports (kelvaro_report_templates).
add_dependencies(kelvaro kelvaro_report_templates)

if(KELVARO_BUILD_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    message(WARNING "desktop-file-validate or appstreamcli is missing (scripts/bootstrap installs them); "
                    "their tests will fail")
  endif()
  add_test(NAME install/desktop-entry
           COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/data/desktop/${KELVARO_APP_ID}.desktop)
  # Hints are advice; warnings and errors fail.
  set_tests_properties(install/desktop-entry PROPERTIES FAIL_REGULAR_EXPRESSION "(error|warning):")
  add_test(NAME install/metainfo
           COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --explain
                   ${CMAKE_SOURCE_DIR}/data/desktop/${KELVARO_APP_ID}.metainfo.xml)
endif()

set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Tamsel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rating of a university's academic staff")
set(CPACK_PACKAGE_DESCRIPTION
    "Staff record each teaching year's work in three categories; every activity kind has a form whose
fields yield points, and from the points the program computes the rating of each person, department
and head of department. Contains the desktop client (kelvaro) and the headless administration tool
(kelvaro-admin). The data lives in an embedded SQLite file or on SQL Server through ODBC.")
set(CPACK_PACKAGE_CONTACT "Kelvaro developers <kelvaro@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Libraries from the binaries; Qt's plugins are loaded at run time, so shlibdeps cannot see them:
# the database drivers. The platform plugins (xcb, offscreen) ship in
# libqt6gui6 on Debian 12, which shlibdeps already names with its version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-odbc, libqt6sql6-psql, qt6-translations-l10n")
# The SQL Server driver and the fonts the reports are laid out with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc, fonts-dejavu-core")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-.*/")
include(CPack)
