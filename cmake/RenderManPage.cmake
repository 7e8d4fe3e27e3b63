# cmake -DMANDOC=mandoc -DINPUT=quill.1 -DOUTPUT=quill.html -DOS="QUILL 2.2.9" -P RenderManPage.cmake
# Renders the man page as one HTML page; OS names the system in its footer,
# which would otherwise be the build host's.
execute_process(COMMAND "${MANDOC}" -T html -I "os=${OS}" "${INPUT}"
  OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "mandoc could not render ${INPUT}: ${status}")
endif()
