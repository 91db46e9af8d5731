# Install rules and the Debian package. `cmake --install` puts the program in bin, the audio
# library in a private lib/vantrel-n-beeps (found through the program's run path, relative to
# the program, so the installed tree can move), the desktop entry and the program's icons.
# vantrel-dump, the song compiler and the tests stay in the build tree.
include(GNUInstallDirs)

set(VANTREL_PRIVATE_LIBDIR lib/vantrel-n-beeps)
set(VANTREL_APP_ID vantrel-n-beeps)

set_target_properties(vantrel-n-beeps PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${VANTREL_PRIVATE_LIBDIR}")
install(TARGETS vantrel-n-beeps RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vantrel LIBRARY DESTINATION ${VANTREL_PRIVATE_LIBDIR} NAMELINK_SKIP)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VANTREL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The program's icon at the sizes desktops ask for, drawn at build time by vantrel-dump.
set(VANTREL_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_files "")
foreach(size IN LISTS VANTREL_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${VANTREL_APP_ID}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND vantrel-dump icon ${size} ${icon}
    DEPENDS vantrel-dump
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(vantrel_icons ALL DEPENDS ${icon_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VANTREL_APP_ID})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantrel'n'Beeps")
set(CPACK_PACKAGE_CONTACT "Vantrel'n'Beeps developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music disk: 14 tracker modules and an animated title screen")
set(CPACK_PACKAGE_DESCRIPTION
  "Vantrel'n'Beeps #02 is a music disk for the Linux desktop: one 400 x 300 window that plays \
14 original tracker modules (13 XM, one IT) built into the program, while a checkerboard \
turns and zooms behind the title, a track menu and a sine-wave scroller. Pick a track with \
Up, Down and Enter; Alt+Enter switches to full screen; Esc quits.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the installed files and declares exactly the libraries they load, with
# the versions they need; a library linked or dropped later changes the list by itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
