# SPDX-License-Identifier: MIT
# Installs the game the way Debian lays out games: the program in games/, its sounds among the
# data (share/quinzetta), and the shared records folder.

install(TARGETS quinzetta RUNTIME DESTINATION games)
# The record keeper service, started by the system (debian/ has its systemd units).
install(TARGETS quinzetta-keeper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
install(FILES ${QUINZETTA_SOUNDS} DESTINATION "${QUINZETTA_DATA_DIR}/suoni")

# The program is setgid games and the records folder and files belong to root:games, so every
# user shares one record and only the game can write it. This needs root; staged installs (a
# DESTDIR, as packaging does) leave it to the package's maintainer scripts.
install(CODE "
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL \"0\" AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(RECORDS_DIR \"${QUINZETTA_RECORDS_DIR}\")
    set(GROUP \"${QUINZETTA_GAMES_GROUP}\")
    set(EXE \"\${CMAKE_INSTALL_PREFIX}/games/quinzetta\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/setup-records.cmake\")
  else()
    message(STATUS \"Records: as root, run cmake -DRECORDS_DIR=${QUINZETTA_RECORDS_DIR} -DGROUP=${QUINZETTA_GAMES_GROUP} -DEXE=<installed program> -P cmake/setup-records.cmake\")
  endif()
")

# Desktop integration: menu entry, software-centre metadata, icons, manual page.
set(QUINZETTA_APP_ID "io.github.quinzetta.Quinzetta")
install(FILES data/${QUINZETTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(data/${QUINZETTA_APP_ID}.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/${QUINZETTA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUINZETTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/icona.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUINZETTA_APP_ID}.svg)
qt_add_executable(render_icon tools/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg quinzetta_warnings)
set(QUINZETTA_ICONS)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${QUINZETTA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
    COMMAND render_icon ${PROJECT_SOURCE_DIR}/assets/icona.svg ${size} ${png}
    DEPENDS render_icon assets/icona.svg VERBATIM)
  list(APPEND QUINZETTA_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${QUINZETTA_ICONS})
# Manual pages are installed compressed, as Debian's are.
configure_file(data/quinzetta.6 ${CMAKE_CURRENT_BINARY_DIR}/quinzetta.6 @ONLY)
set(QUINZETTA_MAN ${CMAKE_CURRENT_BINARY_DIR}/quinzetta.6.gz)
add_custom_command(OUTPUT ${QUINZETTA_MAN}
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/quinzetta.6 > ${QUINZETTA_MAN}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quinzetta.6 VERBATIM)
add_custom_target(manual ALL DEPENDS ${QUINZETTA_MAN})
install(FILES ${QUINZETTA_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
configure_file(data/quinzetta-keeper.8 ${CMAKE_CURRENT_BINARY_DIR}/quinzetta-keeper.8 @ONLY)
set(QUINZETTA_KEEPER_MAN ${CMAKE_CURRENT_BINARY_DIR}/quinzetta-keeper.8.gz)
add_custom_command(OUTPUT ${QUINZETTA_KEEPER_MAN}
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/quinzetta-keeper.8 > ${QUINZETTA_KEEPER_MAN}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quinzetta-keeper.8 VERBATIM)
add_custom_target(keeper_manual ALL DEPENDS ${QUINZETTA_KEEPER_MAN})
install(FILES ${QUINZETTA_KEEPER_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
# A distribution says the licence in its own way (Debian: debian/copyright).
option(QUINZETTA_INSTALL_LICENSE "Install LICENSE as the documentation's copyright file" ON)
if(QUINZETTA_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
