# The application's identifier header (generated/state/ids.h), written by the
# image builder from the window descriptions: the forms are the one place the
# window and control identifiers are written. Targets that compile application
# code depend on velmora_form_ids and include ${CMAKE_BINARY_DIR}/generated.
function(velmora_form_ids imagebuild)
  set(header ${CMAKE_BINARY_DIR}/generated/state/ids.h)
  file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/forms/*.form)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/state
    COMMAND ${imagebuild} --forms ${CMAKE_SOURCE_DIR}/forms --ids-header ${header}
    DEPENDS ${forms} ${imagebuild}
    COMMENT "Writing the identifier header from the window descriptions")
  add_custom_target(velmora_form_ids DEPENDS ${header})
endfunction()
