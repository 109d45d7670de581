# Warnings as errors for the project's own code; no build paths in the objects.
function(quorvel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
endfunction()
