# What every Windows target of the build shares: Windows 7 as the floor, a static C++
# runtime (the exe needs only system DLLs), reproducible images, tests run under Wine.
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 NTDDI_VERSION=0x06010000)
add_link_options(-static -static-libgcc -static-libstdc++ -s
  -Wl,--no-insert-timestamp
  -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,1
  -Wl,--major-os-version,6 -Wl,--minor-os-version,1)
# Smaller images: unreferenced functions and data are dropped, and the terminate handler is
# plain abort() - the verbose one would print to a console a GUI program does not have,
# and it drags the C++ demangler in.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
# Exes lay their sections out in the file as in memory: Wine then maps them from the file
# rather than reading the whole image, resources and all, into private memory at start.
# The skin library keeps the fixed size it is padded to.
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--file-alignment,4096>")

# The tests' template prefix, the lanes they run in side by side (see wine-run.sh), and
# the folders the end-to-end mount fixture makes.
set(QUORVEL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(QUORVEL_WINE_LANES "${CMAKE_BINARY_DIR}/lanes")
set(QUORVEL_MOUNTS ${CMAKE_BINARY_DIR}/mounts)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
# What every test run under Wine shares: never the caller's display (each lane has its
# own), and the lanes' wineservers and screens stopped once the tests are done. The
# end-to-end tests require their mount fixture instead, which ends the lanes too.
set(QUORVEL_WINE_TEST_PROPERTIES ENVIRONMENT_MODIFICATION DISPLAY=unset:
  FIXTURES_REQUIRED wine_lanes)
add_test(NAME wine_lanes_stop COMMAND ${CMAKE_BINARY_DIR}/wine-run.sh --stop-lanes)
set_tests_properties(wine_lanes_stop PROPERTIES FIXTURES_CLEANUP "wine_lanes;e2e_mounts")

# GoogleTest built by this tree for MinGW.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# libjpeg and liblzma cross-built by scripts/setup.sh from Debian's source packages.
set(QUORVEL_MINGW_CACHE ${CMAKE_SOURCE_DIR}/build/cache/mingw)
foreach(lib jpeg lzma)
  if(NOT EXISTS ${QUORVEL_MINGW_CACHE}/lib/lib${lib}.a)
    message(FATAL_ERROR "lib${lib}.a for MinGW is missing: run scripts/setup.sh")
  endif()
endforeach()
# libjpeg takes its memory from the program's allocator: its calls of malloc and free go,
# in a copy of its archive, to the program's pair, so a refused request inside the decoder
# ends like any other. Only libjpeg's own calls are renamed.
set(QUORVEL_ROUTED_JPEG ${CMAKE_BINARY_DIR}/libjpeg/libjpeg.a)
add_custom_command(OUTPUT ${QUORVEL_ROUTED_JPEG}
  COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/route_libjpeg_memory.sh ${CMAKE_OBJCOPY} ${CMAKE_NM}
          ${QUORVEL_MINGW_CACHE}/lib/libjpeg.a ${QUORVEL_ROUTED_JPEG}
  DEPENDS ${QUORVEL_MINGW_CACHE}/lib/libjpeg.a ${CMAKE_SOURCE_DIR}/cmake/route_libjpeg_memory.sh
  VERBATIM)
add_custom_target(quorvel_routed_jpeg DEPENDS ${QUORVEL_ROUTED_JPEG})
add_library(quorvel_jpeg STATIC IMPORTED)
set_target_properties(quorvel_jpeg PROPERTIES IMPORTED_LOCATION ${QUORVEL_ROUTED_JPEG}
  INTERFACE_INCLUDE_DIRECTORIES ${QUORVEL_MINGW_CACHE}/include)
add_dependencies(quorvel_jpeg quorvel_routed_jpeg)
add_library(quorvel_lzma STATIC IMPORTED)
set_target_properties(quorvel_lzma PROPERTIES IMPORTED_LOCATION ${QUORVEL_MINGW_CACHE}/lib/liblzma.a
  INTERFACE_INCLUDE_DIRECTORIES ${QUORVEL_MINGW_CACHE}/include
  INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)

include(GoogleTest)
