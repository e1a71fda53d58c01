# kelvara_add_jack_test(NAME COMMAND cmd args... [ENVIRONMENT VAR=value ...])
#
# A test that runs against a real JACK server. The server is started once per
# build tree by the CTest fixture test jack_server_start and stopped by
# jack_server_stop (tests/support/jack_server.sh); its name comes from the
# build directory, so that build trees (plain, ASan, TSan) and parallel CTest
# runs each have their own. The tests see it through JACK_DEFAULT_SERVER and
# run one at a time (they share the server's port names). A server of its own
# is not enough: libjack names a client's socket in /dev/shm after the client
# alone, so the Makefile runs a tree's tests with a /dev/shm of their own
# (tests/support/private_shm.sh); ctest run by hand beside another tree's
# JACK tests can see clients refused.
string(MD5 _kelvara_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_kelvara_build_hash}" 0 10 _kelvara_build_hash)
set(KELVARA_JACK_SERVER "kelvara-${_kelvara_build_hash}" CACHE INTERNAL "JACK server of this build tree")
set(KELVARA_JACK_SCRIPT "${PROJECT_SOURCE_DIR}/tests/support/jack_server.sh")

function(_kelvara_define_jack_fixture)
  get_property(defined GLOBAL PROPERTY KELVARA_JACK_FIXTURE_DEFINED)
  if(defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY KELVARA_JACK_FIXTURE_DEFINED TRUE)
  set(state_dir "${CMAKE_BINARY_DIR}/jack-server")
  # A period of 1024 frames (21 ms) leaves a client, slowed by a sanitizer
  # or by the tests running beside it, time to finish its cycle: a cycle it
  # misses (an xrun) loses MIDI data. The benchmark keeps the usual 256.
  add_test(NAME jack_server_start
           COMMAND ${KELVARA_JACK_SCRIPT} start ${KELVARA_JACK_SERVER} ${state_dir} 1024)
  add_test(NAME jack_server_stop
           COMMAND ${KELVARA_JACK_SCRIPT} stop ${KELVARA_JACK_SERVER} ${state_dir})
  # With KELVARA_TEST_XRUNS set in the environment, a client that runs late
  # twice a second starts beside the server (tests/support/late_client.sh).
  set_tests_properties(jack_server_start PROPERTIES
    FIXTURES_SETUP kelvara_jack RESOURCE_LOCK kelvara_jack TIMEOUT 30 LABELS jack
    ENVIRONMENT "KELVARA_LATE_CLIENT=$<TARGET_FILE:jack_late_client>")
  set_tests_properties(jack_server_stop PROPERTIES
    FIXTURES_CLEANUP kelvara_jack RESOURCE_LOCK kelvara_jack TIMEOUT 30 LABELS jack)
endfunction()

function(kelvara_add_jack_test name)
  cmake_parse_arguments(T "" "" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT T_COMMAND)
    message(FATAL_ERROR "kelvara_add_jack_test(${name}): COMMAND is required")
  endif()
  _kelvara_define_jack_fixture()
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED kelvara_jack
    RESOURCE_LOCK kelvara_jack
    RUN_SERIAL TRUE
    LABELS jack
    TIMEOUT 300
    ENVIRONMENT "JACK_DEFAULT_SERVER=${KELVARA_JACK_SERVER};${T_ENVIRONMENT}")
endfunction()
