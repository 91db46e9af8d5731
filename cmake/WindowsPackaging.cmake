# The Windows program's resources: its icon at every size the desktop asks for, its version
# information, and a manifest that makes it DPI-aware per monitor (the window's scale then
# follows the monitor and the system does not stretch its pixels) and reads its file names in
# UTF-8. The zip around the program is made by scripts/build-windows.sh.
enable_language(RC)
set(windows_packaging ${PROJECT_SOURCE_DIR}/packaging/windows)
set(windows_generated ${CMAKE_BINARY_DIR}/packaging/windows)

set(VANTREL_WINDOWS_ICON ${windows_generated}/${VANTREL_APP_ID}.ico)
add_custom_command(
  OUTPUT ${VANTREL_WINDOWS_ICON}
  COMMAND vantrel_host_dump ico ${VANTREL_WINDOWS_ICON} ${VANTREL_ICON_SIZES}
  COMMENT "Drawing the Windows icon"
  VERBATIM)
add_custom_target(vantrel_windows_icon DEPENDS ${VANTREL_WINDOWS_ICON})

set(VANTREL_WINDOWS_MANIFEST ${windows_generated}/${VANTREL_APP_ID}.manifest)
configure_file(${windows_packaging}/${VANTREL_APP_ID}.manifest.in ${VANTREL_WINDOWS_MANIFEST}
  @ONLY)
configure_file(${windows_packaging}/${VANTREL_APP_ID}.rc.in
  ${windows_generated}/${VANTREL_APP_ID}.rc @ONLY)
configure_file(${windows_packaging}/README.txt.in ${windows_generated}/README.txt @ONLY
  NEWLINE_STYLE CRLF)

set(resources ${windows_generated}/${VANTREL_APP_ID}.rc)
set_source_files_properties(${resources} PROPERTIES
  OBJECT_DEPENDS "${VANTREL_WINDOWS_ICON};${VANTREL_WINDOWS_MANIFEST}")
target_sources(vantrel-n-beeps PRIVATE ${resources})
add_dependencies(vantrel-n-beeps vantrel_windows_icon)

# The licences of the libraries linked into the program, whose notices travel with it.
set(third_party ${windows_generated}/THIRD-PARTY-LICENSES.txt)
file(WRITE ${third_party} "The program contains these libraries, under their own licences.\n")
foreach(library SDL2 libopenmpt libFLAC mingw-w64-runtime)
  set(text ${VANTREL_WINDOWS_DEPS}/licences/${library}.txt)
  if(NOT EXISTS ${text})
    message(FATAL_ERROR "${text} is missing: run scripts/windows/build-deps.sh")
  endif()
  file(READ ${text} licence)
  file(APPEND ${third_party} "\n==== ${library} ====\n\n${licence}")
endforeach()

# The zip for Windows users (cpack in the build folder): the program, stripped, with the
# licences and a short readme, in a folder named after the release.
install(TARGETS vantrel-n-beeps RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${windows_generated}/README.txt ${third_party}
  DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${VANTREL_APP_ID})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${VANTREL_APP_ID}-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
