# SPDX-License-Identifier: MIT
# Installs the game the way Debian lays out games: the program in games/, its sounds among the
# data (share/quinzetta), and the shared records folder.

install(TARGETS quinzetta RUNTIME DESTINATION games)
# Il registro, for parents and teachers.
# Il registro is no game, and root reads it too: in the commands' folder, on every PATH.
install(TARGETS quinzetta-registro RUNTIME DESTINATION bin)
# The record keeper service, started by the system (debian/ has its systemd units).
install(TARGETS quinzetta-keeper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
install(FILES ${QUINZETTA_SOUNDS} DESTINATION "${QUINZETTA_DATA_DIR}/suoni")
# A school's record: the schema a PostgreSQL server is given, the drop-in that lets the
# keeper service reach the server, and the keeper's configuration (empty: the record stays on
# the machine).
install(FILES data/school.sql data/quinzetta-keeper-school.conf DESTINATION "${QUINZETTA_DATA_DIR}")
install(FILES data/keeper.conf data/partite.conf DESTINATION "${QUINZETTA_CONFIG_DIR}")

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
  elseif(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    message(STATUS \"Records: as root, run cmake -DRECORDS_DIR=${QUINZETTA_RECORDS_DIR} -DGROUP=${QUINZETTA_GAMES_GROUP} -DEXE=<installed program> -P cmake/setup-records.cmake\")
  endif()
")
