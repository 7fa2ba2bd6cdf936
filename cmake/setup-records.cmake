# SPDX-License-Identifier: MIT
# Sets up the machine-wide records: the folder root:GROUP 0755 with the two record files, the
# save journal and the history root:GROUP 0660, and the program EXE setgid GROUP, so that only
# the game reads, locks and writes the record. The installed game never creates these files.
# cmake -DRECORDS_DIR=... -DGROUP=games -DEXE=... -P setup-records.cmake (as root)
foreach(variable RECORDS_DIR GROUP EXE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "setup-records: ${variable} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "setup-records: '${ARGN}' failed")
  endif()
endfunction()

# The folder first: from then on only root writes in it (the game creates nothing there).
file(MAKE_DIRECTORY "${RECORDS_DIR}")
run(chown root:${GROUP} "${RECORDS_DIR}")
run(chmod 0755 "${RECORDS_DIR}")
foreach(name tavrec5.txt ntavrec5.txt tavrec5.journal tavrec5.history)
  set(file "${RECORDS_DIR}/${name}")
  if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND IS_DIRECTORY "${file}"))
    message(FATAL_ERROR "setup-records: ${file} is not a regular file")
  endif()
  if(NOT EXISTS "${file}")
    file(TOUCH "${file}")
  endif()
  run(chown root:${GROUP} "${file}")
  run(chmod 0660 "${file}")
endforeach()
run(chgrp ${GROUP} "${EXE}")
run(chmod 2755 "${EXE}")
message(STATUS "Records: ${RECORDS_DIR} (root:${GROUP}), ${EXE} setgid ${GROUP}")
