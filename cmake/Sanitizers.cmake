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
