# A Windows tree's programs run under Wine wherever the build runs one: CTest
# starts each test through tests/support/wine_run.sh, which keeps Wine's
# prefix in the build tree (build-windows/wine-prefix), made by the first
# test that needs it.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()
find_program(KELVARA_WINE wine)
if(NOT KELVARA_WINE)
  message(STATUS "No wine: the Windows tests build but cannot run here (scripts/install-deps --windows)")
  return()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/tests/support/wine_run.sh ${CMAKE_BINARY_DIR}/wine-prefix)
