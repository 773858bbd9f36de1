# Runs at install time, after PENTIX_DESKTOP_IN, PENTIX_BINDIR and PENTIX_APPLICATIONS_DIR are
# set: writes the desktop entry with Exec naming the program where this install puts it, which
# only the install's own prefix tells (a package, `make install PREFIX=...`, a staging DESTDIR).
foreach(var BINDIR APPLICATIONS_DIR)
  if(IS_ABSOLUTE "${PENTIX_${var}}")
    set(${var} "${PENTIX_${var}}")
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${PENTIX_${var}}")
  endif()
endforeach()
set(PENTIX_EXEC "${BINDIR}/pentix")
set(entry "${APPLICATIONS_DIR}/pentix.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
file(READ "${PENTIX_DESKTOP_IN}" template)
string(CONFIGURE "${template}" text @ONLY)
# Written in the build folder and installed from there, so that the folders made for it get the
# install's folder modes, not the umask's.
file(WRITE "${PENTIX_DESKTOP_STAGED}" "${text}")
file(INSTALL "${PENTIX_DESKTOP_STAGED}" DESTINATION "${APPLICATIONS_DIR}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ MESSAGE_NEVER)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
