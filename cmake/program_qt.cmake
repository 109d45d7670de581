# The Linux program: every Qt layer over the portable logic, plus the carried pictures.
set(QUORVEL_QT_LAYERS quorvel_shell_qt quorvel_ui_qt quorvel_links_qt quorvel_skin_qt
  quorvel_skin_look_qt)

# The thirty-three skins a build carries: the exe's own files, unless a test build names
# another folder of them (QUORVEL_QT_SKIN_DIR, set before the call).
set(QUORVEL_QT_SKIN_DIR ${CMAKE_SOURCE_DIR}/resources/skins)

# quorvel_program_qt(<target> <output dir> <banner picture> <source>...): one build of the
# program. Test builds swap single pieces (the banner, the skins, the heap) for their own.
function(quorvel_program_qt target output_dir banner)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/shell/qt/main_qt.cpp
    ${CMAKE_SOURCE_DIR}/resources/qt/carried_data_qt.cpp ${ARGN})
  foreach(layer IN LISTS QUORVEL_QT_LAYERS)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${layer}>)
    target_link_libraries(${target} PRIVATE ${layer})
  endforeach()
  target_link_libraries(${target} PRIVATE quorvel_heap_qt Qt6::Widgets Qt6::DBus)
  set(icon ${CMAKE_SOURCE_DIR}/resources/quorvel.ico)
  set(skins)
  foreach(number RANGE 1 33)
    string(LENGTH ${number} digits)
    if(digits EQUAL 1)
      set(number 0${number})
    endif()
    list(APPEND skins ${QUORVEL_QT_SKIN_DIR}/skin${number}.she)
  endforeach()
  target_compile_definitions(${target} PRIVATE QUORVEL_BANNER_FILE="${banner}"
    QUORVEL_ICON_FILE="${icon}" QUORVEL_SKIN_DIR="${QUORVEL_QT_SKIN_DIR}")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/qt/carried_data_qt.cpp
    TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${banner};${icon};${skins}")
  quorvel_target_defaults(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

quorvel_program_qt(quorvel ${CMAKE_SOURCE_DIR}/dist/linux
  ${CMAKE_SOURCE_DIR}/resources/banner.jpg ${CMAKE_SOURCE_DIR}/ui/program_events.cpp)
