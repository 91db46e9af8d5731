# add_e2e_test(NAME DIR SCRIPT TIMEOUT [NO_WINDOW] [SESSION_BUS]) registers the end-to-end script
# tests/DIR/SCRIPT_test.sh as the test NAME and, unless the script never shows the window, once
# more as NAME_software. SDL picks OpenGL where Mesa's drivers are installed and its software
# renderer where they are not, and the two show a window at very different speeds; so a machine
# with Mesa runs the other path too. Each script starts its own X server: they run one at a
# time so that timings stay honest. SESSION_BUS runs the script inside a private session bus
# (dbus-run-session), never the desktop's.
function(add_e2e_test name dir script timeout)
  cmake_parse_arguments(PARSE_ARGV 4 e2e "NO_WINDOW;SESSION_BUS" "" "")
  set(command bash ${PROJECT_SOURCE_DIR}/tests/${dir}/${script}_test.sh ${CMAKE_BINARY_DIR})
  if(e2e_SESSION_BUS)
    list(PREPEND command dbus-run-session --)
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RUN_SERIAL TRUE
    ENVIRONMENT_MODIFICATION SDL_RENDER_DRIVER=unset:)
  if(NOT e2e_NO_WINDOW)
    add_test(NAME ${name}_software COMMAND ${command})
    set_tests_properties(${name}_software PROPERTIES TIMEOUT ${timeout} RUN_SERIAL TRUE
      ENVIRONMENT SDL_RENDER_DRIVER=software)
  endif()
endfunction()
