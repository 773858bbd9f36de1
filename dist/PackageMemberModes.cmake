# Run by cpack after it packs: the .deb's archive members get mode 0644 in their headers. cpack
# takes the members' modes from the files it wrote just before, which follow the builder's umask,
# so the package's bytes would too (dpkg itself ignores these modes).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(mode_file "${package}.mode")
  file(WRITE "${mode_file}" "100644  ")
  file(SIZE "${package}" size)
  set(offset 8)
  while(offset LESS size)
    # A member header: name 16, date 12, uid 6, gid 6, mode 8, size 10, "`\n"; the data after it
    # is padded to an even length.
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no member header at byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(
      COMMAND dd "of=${package}" bs=1 seek=${mode_at} count=8 conv=notrunc status=none
      INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not set the member modes of ${package}")
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
