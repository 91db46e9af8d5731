# Install rules and the Debian package. `cmake --install` puts the program in bin, the audio
# library in a private lib/vantrel-n-beeps (found through the program's run path, relative to
# the program, so the installed tree can move), the desktop entry, the software centres'
# listing and the program's icons.
# vantrel-dump, the song compiler and the tests stay in the build tree.
include(GNUInstallDirs)

# The architecture's own library folder holds the private one, as Debian lays out private
# libraries; under it no linker cache is involved, so the package runs no ldconfig.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VANTREL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/${VANTREL_APP_ID})
else()
  set(VANTREL_PRIVATE_LIBDIR lib/${VANTREL_APP_ID})
endif()
# The package's Maintainer, with an address; the default is a placeholder on a reserved
# domain that can never receive mail.
set(VANTREL_MAINTAINER "Vantrel'n'Beeps developers <maintainers@vantrel-n-beeps.invalid>"
  CACHE STRING "Maintainer of the Debian package: Name <address>")
set(VANTREL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${VANTREL_APP_ID})

set_target_properties(vantrel-n-beeps PROPERTIES
  INSTALL_RPATH "$ORIGIN/../${VANTREL_PRIVATE_LIBDIR}")
install(TARGETS vantrel-n-beeps RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vantrel LIBRARY DESTINATION ${VANTREL_PRIVATE_LIBDIR} NAMELINK_SKIP)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VANTREL_DESKTOP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The AppStream listing that software centres show, named and identified as the desktop entry
# is. Its track list comes from the menu lines: "<li>Title, by Composer</li>".
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/menu.txt menu_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/assets/menu.txt)
set(VANTREL_METAINFO_TRACKS "")
foreach(line IN LISTS menu_lines)
  if(NOT line MATCHES "^(.*[^.])\\.\\.\\.\\.+\\(([^)]+)\\)$")
    message(FATAL_ERROR "assets/menu.txt: '${line}' is not a title, dots and (composer)")
  endif()
  set(title ${CMAKE_MATCH_1})
  set(composer ${CMAKE_MATCH_2})
  foreach(text IN ITEMS title composer)
    string(REPLACE "&" "&amp;" ${text} "${${text}}")
    string(REPLACE "<" "&lt;" ${text} "${${text}}")
  endforeach()
  string(APPEND VANTREL_METAINFO_TRACKS "      <li>${title}, by ${composer}</li>\n")
endforeach()
set(metainfo ${CMAKE_BINARY_DIR}/packaging/${VANTREL_DESKTOP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vantrel-n-beeps.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program's icon at the sizes desktops ask for, drawn at build time by vantrel-dump.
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

# The manual page and the changelog, compressed as Debian keeps them (gzip -9, no name or time
# stamp), and the machine-readable copyright.
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(compressed_docs "")
foreach(doc IN ITEMS ${VANTREL_APP_ID}.6 changelog)
  configure_file(${packaging_dir}/${doc}.in ${CMAKE_BINARY_DIR}/packaging/${doc} @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/${doc} -c > ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${doc} ${packaging_dir}/${doc}.in
    COMMENT "Compressing ${doc}")
  list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
endforeach()
add_custom_target(vantrel_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VANTREL_APP_ID}.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${packaging_dir}/copyright
  DESTINATION ${VANTREL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VANTREL_APP_ID})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantrel'n'Beeps")
set(CPACK_PACKAGE_CONTACT "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music disk: 14 tracker modules and an animated title screen")
# Debian wants the lines of the long description under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vantrel'n'Beeps #02 is a music disk for the Linux desktop: one small window"
  "that plays 14 original tracker modules (13 XM, one IT) built into the"
  "program, while a checkerboard turns and zooms behind the title, a track menu"
  "and a sine-wave scroller."
  "Pick a track with Up, Down and Enter; Alt+Enter switches to full screen;"
  "Esc quits.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the installed files and declares exactly the libraries they load, with
# the versions they need; a library linked or dropped later changes the list by itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
