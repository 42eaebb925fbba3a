# The plug-in's portable parts (no Win32): compiled into dm.dll by
# plugin/CMakeLists.txt and into the native and 32-bit host tests of them.
set(VELMORA_PLUGIN_PORTABLE_SOURCES "")
foreach(file class_registration held_keys search_memo kept_capture look_pool picture_cache picture_list picture_paths picture_search)
  list(APPEND VELMORA_PLUGIN_PORTABLE_SOURCES ${CMAKE_SOURCE_DIR}/plugin/${file}.cpp)
endforeach()
