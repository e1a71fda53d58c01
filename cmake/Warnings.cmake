# kelvara_code: what every target of the project compiles with, and nothing
# else does (GoogleTest built in the tree for Windows keeps its own options):
# the warnings, which KELVARA_WERROR turns into errors, as CI builds
# (.ci/run, make test WERROR=ON), and the include folders, which the top
# CMakeLists.txt adds. kelvara_link_project_code() links it to every target.
option(KELVARA_WERROR "Treat warnings as errors" OFF)
add_library(kelvara_code INTERFACE)
target_compile_options(kelvara_code INTERFACE -Wall -Wextra -Wpedantic)
if(KELVARA_WERROR)
  target_compile_options(kelvara_code INTERFACE -Werror)
endif()
# In a unity build (make UNITY=ON) each source is included by a generated
# file, so GCC takes it for a header and warns of every class that holds a
# type of the source's own unnamed namespace (a lambda's capture, say): true
# of a header, not of a source compiled once. A tree without unity keeps it.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kelvara_code INTERFACE -Wno-subobject-linkage)
endif()

# kelvara_link_project_code(DIRECTORY): links kelvara_code to every target
# defined in DIRECTORY and the folders under it that belong to the project,
# once they are all defined, so that a new target cannot be left without
# the warnings. Folders outside the project's source (GoogleTest's) are
# skipped, as are custom targets, which compile nothing.
function(kelvara_link_project_code directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL "kelvara_code" OR type STREQUAL "UTILITY")
      continue()
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} INTERFACE kelvara_code)
    else()
      target_link_libraries(${target} PRIVATE kelvara_code)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdirectory} NORMALIZE inside)
    if(inside)
      kelvara_link_project_code(${subdirectory})
    endif()
  endforeach()
endfunction()
