# Installs the game the way Linux games are laid out: the program and its sounds in a private
# folder, a launcher on PATH, and the shared records folder.
include(GNUInstallDirs)

set(QUINZETTA_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/games/quinzetta")

install(TARGETS quinzetta RUNTIME DESTINATION "${QUINZETTA_PRIVATE_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                    WORLD_READ WORLD_EXECUTE SETGID)
install(FILES ${QUINZETTA_SOUNDS} DESTINATION "${QUINZETTA_PRIVATE_DIR}/suoni")
file(RELATIVE_PATH QUINZETTA_LINK_TARGET "/usr/games" "/usr/${QUINZETTA_PRIVATE_DIR}/quinzetta")
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games\")
  file(CREATE_LINK \"${QUINZETTA_LINK_TARGET}\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/quinzetta\" SYMBOLIC)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/quinzetta\")
")

# The program is setgid games and the records folder and files belong to root:games, so every
# user shares one record and only the game can write it. This needs root; a package does the
# same from its maintainer scripts.
install(CODE "
  set(group \"${QUINZETTA_GAMES_GROUP}\")
  set(dir \"\$ENV{DESTDIR}${QUINZETTA_RECORDS_DIR}\")
  set(exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUINZETTA_PRIVATE_DIR}/quinzetta\")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL \"0\" AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    file(MAKE_DIRECTORY \"\${dir}\")
    foreach(name tavrec5.txt ntavrec5.txt)
      if(NOT EXISTS \"\${dir}/\${name}\")
        file(TOUCH \"\${dir}/\${name}\")
      endif()
      execute_process(COMMAND chown root:\${group} \"\${dir}/\${name}\")
      execute_process(COMMAND chmod 0664 \"\${dir}/\${name}\")
    endforeach()
    execute_process(COMMAND chown root:\${group} \"\${dir}\")
    execute_process(COMMAND chmod 0775 \"\${dir}\")
    execute_process(COMMAND chgrp \${group} \"\${exe}\")
    execute_process(COMMAND chmod 2755 \"\${exe}\")
    message(STATUS \"Records folder: \${dir} (root:\${group} 0775)\")
  else()
    message(STATUS \"Not root: set up \${dir} as root:\${group} 0775 and make the program setgid \${group} by hand\")
  endif()
")
