# Where an install puts the project's files, from the GNU install folders a packager may set
# (CMAKE_INSTALL_BINDIR, LIBDIR, LIBEXECDIR, DATADIR, MANDIR, DOCDIR): every install rule
# names one of these, and the programs' run-time lookups are compiled from the same ones.
include(GNUInstallDirs)

# The documentation's folder is named as the package is, in lower case as distributions name
# it, unless the packager gave one.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/duovue")
  GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()

# The play control's artwork and the program icon: one data folder, read by every program
# and by the control.
set(DUOVUE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/duovue")
# The control module, in a folder of its own, where a satellite beside it belongs to it alone.
set(DUOVUE_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/duovue")
# The picture helper, run by the players and not by people.
set(DUOVUE_INSTALL_HELPERDIR "${CMAKE_INSTALL_LIBEXECDIR}/duovue")
# The desktop's own folders inside the data folder, as freedesktop.org names them.
set(DUOVUE_INSTALL_APPLICATIONSDIR "${CMAKE_INSTALL_DATADIR}/applications")
set(DUOVUE_INSTALL_MIMEDIR "${CMAKE_INSTALL_DATADIR}/mime/packages")
set(DUOVUE_INSTALL_ICONDIR "${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps")

set(DUOVUE_INSTALL_FULL_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/duovue")
set(DUOVUE_INSTALL_FULL_MODULEDIR "${CMAKE_INSTALL_FULL_LIBDIR}/duovue")
set(DUOVUE_INSTALL_FULL_HELPERDIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/duovue")
