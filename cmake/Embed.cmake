# vantrel_embed(OUTPUT <file.cpp> NAMESPACE <ns> FILES <symbol>=<path> ...)
# Generates a C++ source holding each file's bytes as a constant array with its exact size.
function(vantrel_embed)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(inputs)
  foreach(pair IN LISTS ARG_FILES)
    string(REGEX REPLACE "^[^=]*=" "" path "${pair}")
    list(APPEND inputs "${path}")
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND embed ${ARG_OUTPUT} ${ARG_NAMESPACE} ${ARG_FILES}
    DEPENDS embed ${inputs}
    COMMENT "Embedding ${ARG_NAMESPACE} data"
    VERBATIM)
endfunction()
