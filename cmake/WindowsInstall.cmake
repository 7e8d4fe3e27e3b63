# The Windows installation, one flat directory as a user unpacks it from the
# ZIP archive (`cpack -G ZIP`, quill-<version>-win64.zip): quill.exe, the
# README, the man page rendered as HTML, and a batch example with the
# example profile it works on.
install(TARGETS quill RUNTIME DESTINATION . COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/examples/app.ini ${PROJECT_SOURCE_DIR}/examples/read_and_write.bat
  DESTINATION . COMPONENT program)

# The man page as a page a browser shows, rendered by mandoc at build time.
find_program(QUILL_MANDOC mandoc)
if(QUILL_MANDOC)
  set(QUILL_MAN_PAGE_HTML ${CMAKE_BINARY_DIR}/quill.html)
  add_custom_command(OUTPUT ${QUILL_MAN_PAGE_HTML}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${QUILL_MANDOC} -DINPUT=${PROJECT_SOURCE_DIR}/doc/quill.1
            -DOUTPUT=${QUILL_MAN_PAGE_HTML} "-DOS=QUILL ${PROJECT_VERSION}"
            -P ${CMAKE_CURRENT_LIST_DIR}/RenderManPage.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/quill.1 ${CMAKE_CURRENT_LIST_DIR}/RenderManPage.cmake
    COMMENT "Rendering the man page as HTML" VERBATIM)
  add_custom_target(quill_man_page_html ALL DEPENDS ${QUILL_MAN_PAGE_HTML})
  install(FILES ${QUILL_MAN_PAGE_HTML} DESTINATION . COMPONENT program)
else()
  message(STATUS "mandoc not found: the archive holds no HTML man page (install mandoc)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
