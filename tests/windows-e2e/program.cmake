# End-to-end test program of the runtime's windows, run under Wine by
# test_windows.py. Copied with its JPEG to dist/<arch>/tools.
add_executable(velmora-windows-e2e windows_e2e.cpp)
target_link_libraries(velmora-windows-e2e PRIVATE velmora_runtime_windows velmora_bmp_file)
target_compile_definitions(velmora-windows-e2e PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(velmora-windows-e2e PRIVATE -O2 -Wall -Wextra)
target_link_options(velmora-windows-e2e PRIVATE -municode -static -static-libgcc -static-libstdc++)

# A small solid green JPEG for the picture box's JPEG path.
find_program(VELMORA_CONVERT convert REQUIRED)
set(jpeg ${CMAKE_CURRENT_BINARY_DIR}/tiny.jpg)
add_custom_command(OUTPUT ${jpeg}
  COMMAND ${VELMORA_CONVERT} -size 24x24 "xc:rgb(0,200,0)" -quality 95 ${jpeg}
  VERBATIM)
add_custom_target(velmora-windows-e2e-jpeg DEPENDS ${jpeg})
add_dependencies(velmora-windows-e2e velmora-windows-e2e-jpeg)
add_custom_command(TARGET velmora-windows-e2e POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_OUT}/tools
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velmora-windows-e2e> ${jpeg} ${VELMORA_OUT}/tools/)
