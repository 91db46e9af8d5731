# The libraries of the Windows program, cross-built from Debian's source packages into one
# prefix by scripts/windows/build-deps.sh and linked statically. Each becomes a target of the
# same name that pkg-config gives the Linux build, so the rest of the tree links them alike.
set(VANTREL_WINDOWS_DEPS "${PROJECT_BINARY_DIR}/../deps" CACHE PATH
  "Prefix of the cross-built SDL2, libopenmpt, libFLAC, libpng and zlib")
set(ENV{PKG_CONFIG_LIBDIR} "${VANTREL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# vantrel_static_library(TARGET MODULE [DROP items...] [EXTRA items...]): PkgConfig::TARGET
# from MODULE's static flags, less the DROP items, with the EXTRA libraries after them.
function(vantrel_static_library target module)
  cmake_parse_arguments(ARG "" "" "DROP;EXTRA" ${ARGN})
  foreach(part cflags libs)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --${part} ${module}
      OUTPUT_VARIABLE ${part} RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      message(FATAL_ERROR "${module} is not in ${VANTREL_WINDOWS_DEPS}: run scripts/windows/build-deps.sh")
    endif()
    separate_arguments(${part} UNIX_COMMAND "${${part}}")
  endforeach()
  set(includes "")
  set(options "")
  foreach(flag IN LISTS cflags)
    if(flag MATCHES "^-I(.+)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(NOT flag IN_LIST ARG_DROP)
      list(APPEND options "${flag}")
    endif()
  endforeach()
  if(ARG_DROP)
    list(REMOVE_ITEM libs ${ARG_DROP})
  endif()
  add_library(PkgConfig::${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_OPTIONS "${options}"
    INTERFACE_LINK_LIBRARIES "${libs};${ARG_EXTRA}")
endfunction()

# SDL's entry (SDL2main, -mwindows) belongs to the program alone: the tests have a main of
# their own and run as console programs.
vantrel_static_library(SDL2 sdl2 DROP -lmingw32 -lSDL2main -mwindows -Dmain=SDL_main)
# libopenmpt's static library leaves out the COM libraries it calls.
vantrel_static_library(OPENMPT libopenmpt EXTRA ole32 rpcrt4)
vantrel_static_library(PNG libpng)
vantrel_static_library(FLAC flac)
# libFLAC's headers declare its functions as DLL imports unless told it is linked statically.
set_property(TARGET PkgConfig::FLAC APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)
