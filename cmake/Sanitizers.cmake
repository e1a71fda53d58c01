# KELVARA_SANITIZE=address,undefined or KELVARA_SANITIZE=thread builds the
# whole tree instrumented, so that the tests run as they do in CI.
set(KELVARA_SANITIZE "" CACHE STRING "Sanitizers: address,undefined | thread | empty")
if(KELVARA_SANITIZE)
  # A sanitized tree is built to run the tests. After the build type's
  # flags, so that they win: -O1, which the sanitizers' documentation
  # suggests (at -O2 the inlining grows the instrumented code: a test file
  # under ASan/UBSan compiles in 15 s at -O1, 24 s at -O2), and -g1, the
  # line tables a report's stack traces need (files, lines, inlined
  # frames), without the types and variables only a debugger reads (a
  # further fifth of the compile time).
  add_compile_options(-fsanitize=${KELVARA_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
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
