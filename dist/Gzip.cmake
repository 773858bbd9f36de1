# cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P Gzip.cmake
# gzip -9n: the best compression, with no name or time stamp in the header, so the same input
# always gives the same bytes.
execute_process(COMMAND gzip -9nc INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}.tmp"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${status}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
