# Builds the application image for the current cross architecture:
# freestanding objects -> one relocatable object (ld -r, with libgcc) ->
# the image builder -> velmora.img, which the loader carries in its .data.

set(VELMORA_APP_DIRS app ui game input dance workers platform)
set(VELMORA_APP_SOURCES "")
foreach(dir ${VELMORA_APP_DIRS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND VELMORA_APP_SOURCES ${found})
endforeach()
list(FILTER VELMORA_APP_SOURCES EXCLUDE REGEX "/tests?/")

set(VELMORA_FREESTANDING_FLAGS
  -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -fno-stack-protector -fno-jump-tables -fno-threadsafe-statics
  -fno-use-cxa-atexit -fno-builtin -fno-tree-loop-distribute-patterns -O2 -Wall -Wextra)
if(VELMORA_ARCH STREQUAL "x86_64")
  # Everything relative to the instruction pointer, no .refptr indirection.
  list(APPEND VELMORA_FREESTANDING_FLAGS -mcmodel=small)
endif()

add_library(velmora_app OBJECT ${VELMORA_APP_SOURCES})
target_compile_options(velmora_app PRIVATE ${VELMORA_FREESTANDING_FLAGS})
target_compile_definitions(velmora_app PRIVATE VELMORA_IMAGE=1)
target_include_directories(velmora_app PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE VELMORA_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)

set(VELMORA_APP_OBJECT ${CMAKE_BINARY_DIR}/velmora_app.o)
add_custom_command(
  OUTPUT ${VELMORA_APP_OBJECT}
  COMMAND ${CMAKE_LINKER} -r -o ${VELMORA_APP_OBJECT} $<TARGET_OBJECTS:velmora_app> ${VELMORA_LIBGCC}
  DEPENDS $<TARGET_OBJECTS:velmora_app>
  COMMAND_EXPAND_LISTS
  COMMENT "Merging the application objects")

file(GLOB VELMORA_FORMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/forms/*.form)
file(GLOB VELMORA_FORM_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/forms/*)
set(VELMORA_IMAGE ${CMAKE_BINARY_DIR}/velmora.img)
set(VELMORA_IMAGEBUILD ${VELMORA_TOOLS}/builder/velmora-imagebuild)
add_custom_command(
  OUTPUT ${VELMORA_IMAGE}
  COMMAND ${VELMORA_IMAGEBUILD} --arch ${VELMORA_ARCH} --object ${VELMORA_APP_OBJECT}
          --forms ${CMAKE_SOURCE_DIR}/ui/forms --assets ${CMAKE_BINARY_DIR}/generated/assets
          --entry VelmoraMain --out ${VELMORA_IMAGE}
  DEPENDS ${VELMORA_APP_OBJECT} ${VELMORA_FORM_ASSETS} ${VELMORA_IMAGEBUILD}
  COMMENT "Building the application image (${VELMORA_ARCH})")
add_custom_target(velmora_image_file ALL DEPENDS ${VELMORA_IMAGE})
