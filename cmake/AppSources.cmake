# The application's folders and the sources compiled from them: into the
# image (cmake/AppImage.cmake), natively against the fake runtime
# (tests/fake), with ThreadSanitizer (tests/workers). The 32-bit test host
# takes the application's code from the image itself.
set(VELMORA_APP_DIRS app state ui game input timing dance workers status platform)

# Sets OUT to the application's .cpp files. The freestanding support
# (platform/freestanding: memory routines, operator new over the runtime
# heap) only belongs in the image: FREESTANDING adds it.
function(velmora_app_sources out)
  cmake_parse_arguments(ARG "FREESTANDING" "" "" ${ARGN})
  set(sources "")
  foreach(dir ${VELMORA_APP_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/tests?/")
  if(NOT ARG_FREESTANDING)
    list(FILTER sources EXCLUDE REGEX "/freestanding/")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The reference pictures as constant byte blocks (workers/pictures.cpp),
# written by the picture generator PICGEN into generated/embedded_pictures.h;
# OUT is set to that header, for the target that compiles the application.
function(velmora_embedded_pictures out picgen)
  set(header ${CMAKE_BINARY_DIR}/generated/embedded_pictures.h)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${picgen} --header ${header}
    DEPENDS ${picgen}
    COMMENT "Embedding the reference pictures")
  set(${out} ${header} PARENT_SCOPE)
endfunction()

# The fake runtime with its simulated and real-time systems (tests/fake), for
# the test programs that compile it with their own flags instead of linking
# its libraries: ThreadSanitizer (tests/workers) and the 32-bit host.
set(VELMORA_FAKE_SOURCES "")
foreach(file fake_runtime sim_system fake_automation fake_files live_system)
  list(APPEND VELMORA_FAKE_SOURCES ${CMAKE_SOURCE_DIR}/tests/fake/${file}.cpp)
endforeach()
# The simulated system's input hooks stamp the runtime's own record.
list(APPEND VELMORA_FAKE_SOURCES ${CMAKE_SOURCE_DIR}/runtime/user_input/user_input_record.cpp)
