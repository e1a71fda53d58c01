# Every target of the project compiles with the same warnings; KELVARA_WERROR
# turns them into errors, as CI builds (.ci/run, make test WERROR=ON).
option(KELVARA_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(KELVARA_WERROR)
  add_compile_options(-Werror)
endif()
