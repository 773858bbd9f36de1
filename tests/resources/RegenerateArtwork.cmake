# Runs the artwork program into a scratch folder and compares every file it writes, byte for
# byte, with the committed one in resources/. It runs twice: once as the machine is, and once
# with the processor's vector extensions hidden from Qt and the C library, as on an older
# machine, since those choose the code that blends and computes sines.
#
#   cmake -DARTWORK=<program> -DRESOURCES=<resources folder> -DSCRATCH=<folder> -P <this file>
foreach(var ARTWORK RESOURCES SCRATCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(plain_machine
    "QT_NO_CPU_FEATURE=sse3 ssse3 sse4.1 sse4.2 avx avx2 avx512f f16c fma bmi bmi2 popcnt"
    "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX2,-FMA,-FMA4,-AVX,-SSE4_2,-SSE4_1,-SSSE3")
set(failures "")
foreach(run this-machine plain-machine)
  set(out ${SCRATCH}/${run})
  file(REMOVE_RECURSE ${out})
  file(MAKE_DIRECTORY ${out})
  set(env "")
  if(run STREQUAL "plain-machine")
    set(env ${CMAKE_COMMAND} -E env ${plain_machine})
  endif()
  execute_process(COMMAND ${env} ${ARTWORK} ${out} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run}: the artwork program failed: ${rc}")
  endif()
  file(GLOB written RELATIVE ${out} ${out}/*)
  list(LENGTH written count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${run}: the artwork program wrote nothing")
  endif()
  foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/${name} ${RESOURCES}/${name}
                    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
    if(differs)
      list(APPEND failures "${run}: ${name}")
    endif()
  endforeach()
  message(STATUS "${run}: ${count} files compared")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Regenerated pictures differ from the committed ones (see ${SCRATCH}):\n  "
                      "${text}\nRedraw them with `cmake --build build --target artwork` and commit.")
endif()
