# The Debian package, kelvara_VERSION_ARCH.deb (make package): CPack's DEB
# generator packs what the install rules lay out under /usr, strips the
# programs, and has dpkg-shlibdeps compute the dependencies from them. The
# version is the program's own (res/version.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VERSION ${KELVARA_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvara developers")
set(CPACK_PACKAGE_CONTACT ${KELVARA_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${KELVARA_HOMEPAGE}/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "back up and restore the programs of a GSP-2101 MIDI effects device")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Kelvara saves the programs stored in a GSP-2101 effects device, one file
per program, and sends them back to the device when they are needed. It
asks the device for each program of a range over MIDI System Exclusive
and writes what comes back byte for byte. A file is replaced only once
its new version is complete, so a failed write never spoils an earlier
backup.

The dialog, kelvara, starts from the desktop's menu. The commands
kelvara-retrieve and kelvara-send make backups and restores from scripts
and terminals. Kelvara reaches the device through ALSA or a JACK server;
a built-in simulated device lets you try it without one.]=])
include(CPack)

# What only the package holds: lintian's overrides, each with its reason.
option(KELVARA_DEBIAN_PACKAGE "Install what only the Debian package holds" OFF)
if(KELVARA_DEBIAN_PACKAGE)
  install(FILES ${PROJECT_SOURCE_DIR}/res/package/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvara)
endif()
