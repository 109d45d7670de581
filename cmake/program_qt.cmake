# The Linux program: every Qt layer over the portable logic, plus the carried pictures.
set(QUORVEL_QT_LAYERS quorvel_shell_qt quorvel_ui_qt quorvel_links_qt quorvel_skin_qt
  quorvel_skin_look_qt)

# The built-in skins a build carries: the exe's own files, unless a test build names another
# folder of them (QUORVEL_QT_SKIN_DIR, set before the call).
set(QUORVEL_QT_SKIN_DIR ${CMAKE_SOURCE_DIR}/resources/skins)

# The applied skin's content, unpacked at build time from the skin folder a build carries
# (quorvel_applied_skin_content(<skin folder> <output file>)): the program carries it beside
# the skin file, so that its first frame has nothing to unpack.
add_executable(unpack_applied_skin ${CMAKE_SOURCE_DIR}/tools/unpack_applied_skin.cpp)
target_include_directories(unpack_applied_skin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(unpack_applied_skin PRIVATE skinlib_format)
quorvel_target_defaults(unpack_applied_skin)
function(quorvel_applied_skin_content skin_dir output)
  quorvel_builtin_skin_files(${skin_dir} skins)
  add_custom_command(OUTPUT ${output}
    COMMAND unpack_applied_skin ${skin_dir} ${output}
    DEPENDS unpack_applied_skin ${skins}
    COMMENT "Unpacking the applied skin of ${skin_dir}" VERBATIM)
endfunction()

# quorvel_program_qt(<target> <output dir> <banner picture> <source>...): one build of the
# program. Test builds swap single pieces (the banner, the skins, the heap) for their own.
# What it carries is the object library <target>_carried, which tests can link as well.
function(quorvel_program_qt target output_dir banner)
  add_library(${target}_carried OBJECT ${CMAKE_SOURCE_DIR}/resources/qt/carried_data_qt.cpp)
  set(icon ${CMAKE_SOURCE_DIR}/resources/quorvel.ico)
  quorvel_builtin_skin_files(${QUORVEL_QT_SKIN_DIR} skins)
  target_include_directories(${target}_carried PRIVATE ${CMAKE_SOURCE_DIR})
  set(content ${CMAKE_CURRENT_BINARY_DIR}/${target}_applied_skin.content)
  quorvel_applied_skin_content(${QUORVEL_QT_SKIN_DIR} ${content})
  target_sources(${target}_carried PRIVATE ${content})
  target_compile_definitions(${target}_carried PRIVATE QUORVEL_BANNER_FILE="${banner}"
    QUORVEL_ICON_FILE="${icon}" QUORVEL_SKIN_DIR="${QUORVEL_QT_SKIN_DIR}"
    QUORVEL_APPLIED_SKIN_CONTENT_FILE="${content}")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/qt/carried_data_qt.cpp
    TARGET_DIRECTORY ${target}_carried PROPERTIES
    OBJECT_DEPENDS "${banner};${icon};${skins};${content}")
  quorvel_target_defaults(${target}_carried)

  add_executable(${target} ${CMAKE_SOURCE_DIR}/shell/qt/main_qt.cpp
    $<TARGET_OBJECTS:${target}_carried> ${ARGN})
  foreach(layer IN LISTS QUORVEL_QT_LAYERS)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${layer}>)
    target_link_libraries(${target} PRIVATE ${layer})
  endforeach()
  target_link_libraries(${target} PRIVATE quorvel_heap_qt Qt6::Widgets Qt6::DBus)
  quorvel_target_defaults(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

quorvel_program_qt(quorvel ${CMAKE_SOURCE_DIR}/dist/linux
  ${CMAKE_SOURCE_DIR}/resources/banner.jpg ${CMAKE_SOURCE_DIR}/ui/program_events.cpp)
