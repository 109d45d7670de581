# Debian's hardening for the Linux program and everything built with it: the flags
# dpkg-buildflags gives with every hardening feature on and not with them all off (fortified
# calls, the stack protector, full RELRO with bind-now). QUORVEL_BIND_NOW=OFF leaves the
# bind-now out, for the benchmark's side-by-side start-up.
option(QUORVEL_BIND_NOW "Resolve every symbol at start (-z now), as Debian's hardening asks" ON)

function(quorvel_hardening_flags kind out)
  foreach(state on off)
    set(features +all)
    if(state STREQUAL off)
      set(features -all)
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features}
              DEB_BUILD_OPTIONS= dpkg-buildflags --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (package dpkg-dev)")
    endif()
    separate_arguments(flags_${state} UNIX_COMMAND "${flags}")
  endforeach()
  set(added ${flags_on})
  list(REMOVE_ITEM added ${flags_off})
  set(${out} ${added} PARENT_SCOPE)
endfunction()

quorvel_hardening_flags(CPPFLAGS hardening_cpp)
quorvel_hardening_flags(CXXFLAGS hardening_compile)
quorvel_hardening_flags(LDFLAGS hardening_link)
if(NOT QUORVEL_BIND_NOW)
  list(REMOVE_ITEM hardening_link -Wl,-z,now)
endif()
add_compile_options(${hardening_cpp} ${hardening_compile})
add_link_options(${hardening_link})
list(JOIN hardening_cpp " " cpp)
list(JOIN hardening_compile " " compile)
list(JOIN hardening_link " " link)
message(STATUS "Hardening: ${cpp} ${compile} ${link}")
