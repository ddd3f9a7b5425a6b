# What ./package.sh makes with CPack: on Linux the Debian package, on Windows
# (the mingw-w64 cross build) the portable zip and the installer. All carry the
# program, its assets folder and the research note; the layouts differ:
#
#   .deb  /usr/bin/tirrow, /usr/share/tirrow/{assets,RESEARCH_BASIS.md}, two
#         desktop entries, the icon in the hicolor sizes, copyright and changelog
#   zip   tirrow-<version>-windows-x64/ with tirrow.exe, assets, the research
#         note, README.txt (Korean), report.cmd and licenses/ (the game's own
#         and the linked libraries')
#   setup the zip's files (report.cmd and README.txt replaced by Start-menu
#         shortcuts and a README of its own) in %LOCALAPPDATA%\Programs\Tirrow
#
# The program finds its assets either way (platform_utils: beside the program,
# or <prefix>/share/tirrow for <prefix>/bin/tirrow). The assets folder is the
# one the build puts beside the program (tirrow_assets, which the program
# depends on), so what the build adds to it ships too.

# package.sh builds the program alone before packing it; installing must not
# build everything else (tests, bench) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME tirrow)
set(CPACK_PACKAGE_VENDOR "Tirrow developers")
set(CPACK_PACKAGE_CONTACT "Tirrow developers <tirrow@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calm picture-finding game for older adults")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# Files made by configure_file below carry the version; nothing else changes
# between two builds of one version.
set(TIRROW_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

if(WIN32)
  install(TARGETS tirrow RUNTIME DESTINATION .)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/assets DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/RESEARCH_BASIS.md DESTINATION .)
  # Notepad and cmd.exe read CR LF; the files are kept with LF in the clone.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${TIRROW_PACKAGING_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/report.cmd ${TIRROW_PACKAGING_DIR}/report.cmd
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${TIRROW_PACKAGING_DIR}/README.txt ${TIRROW_PACKAGING_DIR}/report.cmd DESTINATION .)
  # licenses/ holds the game's own licence and those of what is linked into
  # tirrow.exe, which package.sh gathers.
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${TIRROW_PACKAGING_DIR}/licenses/Tirrow.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${TIRROW_PACKAGING_DIR}/licenses/Tirrow.txt DESTINATION licenses)
  # The report's chart library ships in assets/report; its licences come with
  # it from npm.
  install(FILES ${TIRROW_CHART_WORK}/node_modules/d3/LICENSE DESTINATION licenses RENAME D3.txt)
  install(FILES ${TIRROW_CHART_WORK}/node_modules/@observablehq/plot/LICENSE
          DESTINATION licenses RENAME Observable-Plot.txt)
  set(TIRROW_LICENSES_DIR "" CACHE PATH "A folder with the licences of the libraries linked into tirrow.exe")
  if(TIRROW_LICENSES_DIR)
    install(DIRECTORY ${TIRROW_LICENSES_DIR}/ DESTINATION licenses)
  endif()

  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME tirrow-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

  # The installer: our own NSIS script (per user, Korean) in place of CPack's,
  # which wants administrator rights. It adds its own README and the note that
  # sends an installed copy's records to the user's data folder; the CPACK_
  # names reach the script through CPack's configuration.
  set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README-installed.txt
                 ${TIRROW_PACKAGING_DIR}/README-installed.txt @ONLY NEWLINE_STYLE CRLF)
  # Its name is the program's INSTALLED_NOTE.
  set(CPACK_TIRROW_INSTALLED_NOTE_NAME installed.txt)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/installed.txt
                 ${TIRROW_PACKAGING_DIR}/installed.txt @ONLY NEWLINE_STYLE CRLF)
  set(CPACK_TIRROW_INSTALLED_NOTE ${TIRROW_PACKAGING_DIR}/installed.txt)
  set(CPACK_TIRROW_INSTALLED_README ${TIRROW_PACKAGING_DIR}/README-installed.txt)
  set(CPACK_TIRROW_ICON ${CMAKE_SOURCE_DIR}/assets/app_icon/tirrow.ico)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/cpack_per_generator.cmake)
else()
  include(GNUInstallDirs)
  install(TARGETS tirrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/assets DESTINATION ${CMAKE_INSTALL_DATADIR}/tirrow)
  install(FILES ${CMAKE_SOURCE_DIR}/RESEARCH_BASIS.md DESTINATION ${CMAKE_INSTALL_DATADIR}/tirrow)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/tirrow.desktop
                ${CMAKE_SOURCE_DIR}/packaging/linux/tirrow-report.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/assets/app_icon/tirrow-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tirrow.png)
  endforeach()

  # Debian wants the copyright file and a changelog compressed without a time stamp.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/changelog.in ${TIRROW_PACKAGING_DIR}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${TIRROW_PACKAGING_DIR}/changelog RESULT_VARIABLE gzip_failed)
  if(gzip_failed)
    message(FATAL_ERROR "gzip could not compress ${TIRROW_PACKAGING_DIR}/changelog")
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/copyright ${TIRROW_PACKAGING_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/tirrow.1 ${TIRROW_PACKAGING_DIR}/tirrow.1 @ONLY)
  execute_process(COMMAND gzip -9nf ${TIRROW_PACKAGING_DIR}/tirrow.1 RESULT_VARIABLE gzip_failed)
  if(gzip_failed)
    message(FATAL_ERROR "gzip could not compress ${TIRROW_PACKAGING_DIR}/tirrow.1")
  endif()
  install(FILES ${TIRROW_PACKAGING_DIR}/tirrow.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Debian's games section means a program in /usr/games; this one is on every
  # user's PATH in /usr/bin, and it is a training aid.
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # CPack puts the summary above this and indents it; an empty line becomes " .".
  set(CPACK_PACKAGE_DESCRIPTION
    "Each question shows a grid of copies of one picture of an everyday object;
exactly one copy is different, and the player picks it. Twenty levels of
five questions train visual discrimination and sustained attention. There is
no time limit, the text is large, and all text on screen is Korean.

Every game is recorded as one row of a CSV file in the player's own data
folder (~/.local/share/tirrow/session_logs) for later review.")
endif()

include(CPack)
