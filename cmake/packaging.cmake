# Install layout and packages. Linux: FHS places (GNUInstallDirs) and a .deb
# whose dependencies dpkg-shlibdeps reads off the binaries. Windows: a flat
# folder (WEXAL.exe, tbdunscramble.exe, the simulator's GobiApi.dll in a
# folder of its own) packed as a .zip.

if(WIN32)
  # Windows line ends, so Notepad and `type` show the lines as lines; the
  # copies follow the sources at every configure.
  foreach(pair README.md:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 copy)
    configure_file(${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/doc/${copy} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/doc/${copy} DESTINATION .)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/doc/wexal-report.schema.json DESTINATION .)
else()
  # Debian wants manual pages and the changelog compressed, reproducibly.
  set(WEXAL_DOC_OUT ${CMAKE_BINARY_DIR}/doc)
  set(WEXAL_COMPRESSED_DOCS)
  foreach(source doc/wexal.1 doc/tbdunscramble.1 doc/wexal-report.1 packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(target_file ${WEXAL_DOC_OUT}/${name}.gz)
    add_custom_command(OUTPUT ${target_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${WEXAL_DOC_OUT}
      COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${target_file}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND WEXAL_COMPRESSED_DOCS ${target_file})
  endforeach()
  add_custom_target(wexal_docs ALL DEPENDS ${WEXAL_COMPRESSED_DOCS})
  install(FILES ${WEXAL_DOC_OUT}/wexal.1.gz ${WEXAL_DOC_OUT}/tbdunscramble.1.gz ${WEXAL_DOC_OUT}/wexal-report.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${WEXAL_DOC_OUT}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/wexal-report.schema.json
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # An example for stations without root, never installed where udev reads
  # rules: the README says how to enable it and what it grants.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/udev/70-wexal-modem-ports.rules
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

set(CPACK_PACKAGE_NAME wexal)
set(CPACK_PACKAGE_VENDOR "The WEXAL developers")
set(CPACK_PACKAGE_CONTACT "The WEXAL developers <wexal@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagnostic and factory-test tool for cellular WWAN modems")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME wexal-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The modem libraries live in a private folder and are loaded at run time,
  # so no other binary names them and shlibdeps needs no search path for them.
  # CPack puts the summary line first; this is the extended description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"wexal finds the WWAN modem module of a PC and prints its identity (IMEI,
ICCID, configuration), signal strength samples, factory-test-mode RSSI
sweeps with pass/fail verdicts, antenna-selection and SAR tables, and the
PC's SMBIOS strings, as text or XML, for operators and test-station
scripts. It also changes the SIM PIN and the USB composition and saves
crash dumps. It talks to the modem through a modem library: the vendor's,
the included one for QMI modems (over libqmi), or the included simulator.
wexal-report renders XML and JSON reports as one offline HTML page with plots.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
