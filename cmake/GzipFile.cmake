# cmake -DINPUT=file -DOUTPUT=file.gz -P GzipFile.cmake
# Compresses INPUT at the highest level without its name or time stamp, so
# the same input gives the same bytes in every build.
execute_process(COMMAND gzip -9 -n -c INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip of ${INPUT} failed: ${status}")
endif()
