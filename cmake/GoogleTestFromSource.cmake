# GoogleTest built with the project's own compiler from the source Debian's
# libgtest-dev ships (/usr/src/googletest), for a cross-build whose target
# has no GoogleTest package (the Windows build). The targets get the names
# find_package(GTest) gives.
set(KELVARA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
if(NOT EXISTS ${KELVARA_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The tests need GoogleTest's source in ${KELVARA_GOOGLETEST_SOURCE}: "
                      "run scripts/install-deps --windows (or configure with -DKELVARA_TESTS=OFF)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# GoogleTest's own code is not held to the project's warnings. Its build
# names its targets GTest::gtest and so on already.
add_subdirectory(${KELVARA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
set(GTest_FOUND TRUE)
