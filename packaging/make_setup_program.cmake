# Makes the Windows setup program (installer.nsi) from the build's files:
# jackpot.exe stripped as CPack strips it for the zip, README.txt and the
# licence, with the commit's time as the executable's time stamp (the PE
# header's, which strip writes from SOURCE_DATE_EPOCH), so that the program
# it installs is the zip's, byte for byte.
#   cmake -DSOURCE_DIR=<source tree> -DFALLBACK_EPOCH=<seconds> -DSTRIP=<strip>
#         -DMAKENSIS=<makensis> -DPROGRAM=<jackpot.exe> -DREADME=<README.txt>
#         -DICON=<.ico> -DVERSION=<x.y.z> -DPUBLISHER=<name> -DHOMEPAGE=<address>
#         -DFILES=<scratch folder> -DOUTFILE=<setup.exe> -P make_setup_program.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/commit_epoch.cmake)
release_epoch(epoch "${SOURCE_DIR}" "${FALLBACK_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

file(REMOVE_RECURSE "${FILES}")
file(MAKE_DIRECTORY "${FILES}")
execute_process(COMMAND "${STRIP}" -o "${FILES}/jackpot.exe" "${PROGRAM}" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${README}" "${FILES}/README.txt")
file(COPY_FILE "${SOURCE_DIR}/LICENSE" "${FILES}/LICENSE.txt")
execute_process(COMMAND "${MAKENSIS}" -V2 -DVERSION=${VERSION} "-DFILES=${FILES}" "-DICON=${ICON}"
  "-DPUBLISHER=${PUBLISHER}" "-DHOMEPAGE=${HOMEPAGE}" "-DOUTFILE=${OUTFILE}"
  "${CMAKE_CURRENT_LIST_DIR}/installer.nsi"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed (${status}):\n${output}")
endif()
