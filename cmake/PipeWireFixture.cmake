# kelvara_add_pipewire_jack_test(NAME COMMAND cmd args... [ENVIRONMENT VAR=value ...])
#
# A test whose processes are JACK clients of PipeWire rather than of jackd.
# A private PipeWire session is started once per build tree by the CTest
# fixture test pipewire_session_start and stopped by pipewire_session_stop
# (tests/support/pipewire_session.sh); COMMAND runs under pw-jack with that
# session's environment. Its runtime directory is named after the build
# directory, like the JACK server, so build trees and parallel CTest runs
# never share one. Where PipeWire cannot start, the fixture and the tests
# say why and are skipped.
#
# Labelled jack-programs, like the tests of our programs over jackd: the
# Makefile's test-tsan leaves them out, the fixture with them.
include_guard(GLOBAL)

string(MD5 _kelvara_pipewire_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_kelvara_pipewire_hash}" 0 10 _kelvara_pipewire_hash)
# Under /tmp, not the build tree: the session's sockets live here, and a unix
# socket's address holds about 100 characters.
set(KELVARA_PIPEWIRE_RUNTIME_DIR "/tmp/kelvara-pipewire-${_kelvara_pipewire_hash}"
    CACHE INTERNAL "Runtime directory of this build tree's PipeWire session")
set(KELVARA_PIPEWIRE_STATE_DIR "${CMAKE_BINARY_DIR}/pipewire-session"
    CACHE INTERNAL "Pids and logs of this build tree's PipeWire session")
set(KELVARA_PIPEWIRE_SCRIPT "${PROJECT_SOURCE_DIR}/tests/support/pipewire_session.sh")
set(_kelvara_pipewire_skip 77)  # the script's code for "PipeWire cannot run here"

function(_kelvara_define_pipewire_fixture)
  get_property(defined GLOBAL PROPERTY KELVARA_PIPEWIRE_FIXTURE_DEFINED)
  if(defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY KELVARA_PIPEWIRE_FIXTURE_DEFINED TRUE)
  set(dirs ${KELVARA_PIPEWIRE_STATE_DIR} ${KELVARA_PIPEWIRE_RUNTIME_DIR})
  add_test(NAME pipewire_session_start COMMAND ${KELVARA_PIPEWIRE_SCRIPT} start ${dirs})
  add_test(NAME pipewire_session_stop COMMAND ${KELVARA_PIPEWIRE_SCRIPT} stop ${dirs})
  set_tests_properties(pipewire_session_start PROPERTIES
    ENVIRONMENT "KELVARA_LATE_CLIENT=$<TARGET_FILE:jack_late_client>"
    FIXTURES_SETUP kelvara_pipewire RESOURCE_LOCK kelvara_pipewire TIMEOUT 30
    SKIP_RETURN_CODE ${_kelvara_pipewire_skip} LABELS "pipewire;jack-programs")
  set_tests_properties(pipewire_session_stop PROPERTIES
    FIXTURES_CLEANUP kelvara_pipewire RESOURCE_LOCK kelvara_pipewire TIMEOUT 30
    LABELS "pipewire;jack-programs")
endfunction()

function(kelvara_add_pipewire_jack_test name)
  cmake_parse_arguments(T "" "" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT T_COMMAND)
    message(FATAL_ERROR "kelvara_add_pipewire_jack_test(${name}): COMMAND is required")
  endif()
  _kelvara_define_pipewire_fixture()
  add_test(NAME ${name}
           COMMAND ${KELVARA_PIPEWIRE_SCRIPT} run
                   ${KELVARA_PIPEWIRE_STATE_DIR} ${KELVARA_PIPEWIRE_RUNTIME_DIR} ${T_COMMAND})
  # Run alone, as the tests over jackd do: a client that misses its cycle
  # on a loaded machine loses MIDI data.
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED kelvara_pipewire
    RESOURCE_LOCK kelvara_pipewire
    RUN_SERIAL TRUE
    SKIP_RETURN_CODE ${_kelvara_pipewire_skip}
    LABELS "jack;jack-programs;pipewire"
    TIMEOUT 300
    ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()
