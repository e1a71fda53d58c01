# KELVARA_SANITIZE=address,undefined or KELVARA_SANITIZE=thread builds the
# whole tree instrumented, so that the tests run as they do in CI.
set(KELVARA_SANITIZE "" CACHE STRING "Sanitizers: address,undefined | thread | empty")
if(KELVARA_SANITIZE)
  add_compile_options(-fsanitize=${KELVARA_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${KELVARA_SANITIZE})
  if(KELVARA_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# KELVARA_FUZZ_COVERAGE=ON (clang) gives the whole tree libFuzzer's coverage
# instrumentation, so that the fuzz targets steer by the code they exercise,
# not only by their own files; scripts/fuzz builds its tree so.
option(KELVARA_FUZZ_COVERAGE "Instrument the tree for libFuzzer's coverage (clang only)" OFF)
if(KELVARA_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
