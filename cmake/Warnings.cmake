# Every target of the project compiles with the same warnings; KELVARA_WERROR
# turns them into errors, as CI builds (.ci/run, make test WERROR=ON).
option(KELVARA_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(KELVARA_WERROR)
  add_compile_options(-Werror)
endif()
# In a unity build (make UNITY=ON) each source is included by a generated
# file, so GCC takes it for a header and warns of every class that holds a
# type of the source's own unnamed namespace (a lambda's capture, say): true
# of a header, not of a source compiled once. A tree without unity keeps it.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
