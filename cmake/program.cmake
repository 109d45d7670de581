# The program: every Win32 layer over the portable logic, plus the carried resources.
set(QUORVEL_WIN32_LAYERS quorvel_shell_win32 quorvel_ui_win32 quorvel_links_win32
  quorvel_skin_win32)
set(QUORVEL_SYSTEM_LIBRARIES ole32 oleaut32 uuid gdi32 user32 kernel32)

# quorvel_program(<target> <output dir> <source or object>...): one build of the exe.
# Test builds swap single pieces (the event bindings, the resources) for their own.
function(quorvel_program target output_dir)
  add_executable(${target} WIN32 ${CMAKE_SOURCE_DIR}/shell/win32/winmain_win32.cpp
    ${CMAKE_SOURCE_DIR}/shell/win32/library_failures_win32.cpp ${ARGN})
  foreach(layer IN LISTS QUORVEL_WIN32_LAYERS)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${layer}>)
    target_link_libraries(${target} PRIVATE ${layer})
  endforeach()
  # Every build carries the skin library and the skins; the test builds would fail without.
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:quorvel_carried_data>)
  target_link_libraries(${target} PRIVATE ${QUORVEL_SYSTEM_LIBRARIES})
  quorvel_target_defaults(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

quorvel_program(quorvel ${CMAKE_SOURCE_DIR}/dist
  ${CMAKE_SOURCE_DIR}/ui/program_events.cpp
  $<TARGET_OBJECTS:quorvel_resources>)
