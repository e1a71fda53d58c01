# KELVARA_SANITIZE=address,undefined or KELVARA_SANITIZE=thread builds the
# whole tree instrumented, so that the tests run as they do in CI.
set(KELVARA_SANITIZE "" CACHE STRING "Sanitizers: address,undefined | thread | empty")
if(KELVARA_SANITIZE)
  # A sanitized tree is built to run the tests, with -g1, the line tables a
  # report's stack traces need (files, lines, inlined frames), without the
  # types and variables only a debugger reads (a fifth of the compile time).
  # After the build type's flags, so that they win, the level each compiles
  # fastest at for the same checks and reports: the tests mostly wait (MIDI
  # at cable speed, virtual time), so the time that counts is the build's.
  # ThreadSanitizer at -O1: at -O0 every load and store it instruments is
  # kept, and JACK's real-time thread under it is slow enough already.
  # AddressSanitizer and UBSan at -O0: their checks stay, and a batch of the
  # run's tests compiles in 24 s, 51 s at -O1 (UBSan's checks make most of
  # that); at -O2 the inlining grows the instrumented code further.
  if(KELVARA_SANITIZE MATCHES "thread")
    set(kelvara_sanitized_level -O1)
  else()
    set(kelvara_sanitized_level -O0)
  endif()
  add_compile_options(-fsanitize=${KELVARA_SANITIZE} -fno-omit-frame-pointer
                      ${kelvara_sanitized_level} -g1)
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
