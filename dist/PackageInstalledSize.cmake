# Run by cpack after it packs, before the member modes are set: the control data's Installed-Size
# is counted from the package's files (installed_size.py tells how), not from the sizes of the
# staging folders, which the build folder's filesystem decides.
find_program(PENTIX_PYTHON NAMES python3 REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND "${PENTIX_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/installed_size.py"
                          "${package}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not set the Installed-Size of ${package}")
  endif()
endforeach()
