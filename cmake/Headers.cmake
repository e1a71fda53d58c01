# kelvara_headers(TARGET [PRIVATE|INTERFACE] [HEADERS file ...])
#
# Who may include what. Includes are written from the project root
# ("platform/clock/clock.h"), but the root itself is on no include path:
# each target gets a folder of its own in the build tree,
# build/include/TARGET, holding links to its own headers at their
# root-relative paths, and includes from there. The folder is PUBLIC (what
# links the target sees its headers) unless PRIVATE (an executable's own
# headers) or INTERFACE (a header-only target). So a file finds the headers
# of its own target and of the targets it links, and nothing else: an
# include of a folder it must not know fails to build.
#
# HEADERS: the target's headers in the current source folder; without it,
# every header there (a folder that holds one target). The links are made
# when CMake configures; a header added to a folder makes the build
# configure again.
function(kelvara_headers target)
  cmake_parse_arguments(H "PRIVATE;INTERFACE" "" "HEADERS" ${ARGN})
  set(scope PUBLIC)
  if(H_PRIVATE)
    set(scope PRIVATE)
  elseif(H_INTERFACE)
    set(scope INTERFACE)
  endif()
  if(NOT H_HEADERS)
    file(GLOB H_HEADERS CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
         "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()

  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(links "")
  foreach(header IN LISTS H_HEADERS)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
      message(FATAL_ERROR "kelvara_headers(${target}): no ${folder}/${header}")
    endif()
    set(link "${root}/${folder}/${header}")
    list(APPEND links "${link}")
    get_filename_component(linkDir "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${linkDir}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${link}" SYMBOLIC)
  endforeach()
  # A header that moved away must not stay reachable through an old link.
  file(GLOB_RECURSE existing LIST_DIRECTORIES false "${root}/*")
  foreach(old IN LISTS existing)
    if(IS_SYMLINK "${old}" AND NOT old IN_LIST links)
      file(REMOVE "${old}")
    endif()
  endforeach()

  file(MAKE_DIRECTORY "${root}")
  target_include_directories(${target} ${scope} "${root}")
endfunction()
