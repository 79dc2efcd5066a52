# The build's target dist: the release files of this build (CPack's packages,
# and on Windows the setup program), made so that the same commit gives the
# same bytes wherever and whenever it is built, copied into dist/, and
# dist/SHA256SUMS written anew over every file there.
#   cmake -DSOURCE_DIR=<the source tree> -DBINARY_DIR=<the build folder>
#         -DFALLBACK_EPOCH=<seconds> [-DSETUP_ARGUMENTS=<a|b|...>]
#         -P make_release_files.cmake
# SETUP_ARGUMENTS: make_setup_program.cmake's arguments, for a Windows build.
#
# - Every time stamp in them is the commit's (SOURCE_DATE_EPOCH, which CPack
#   reads), or FALLBACK_EPOCH (the release date) outside a git checkout.
# - CPack runs with the umask 022, so that no file mode in a package depends
#   on the builder's.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/commit_epoch.cmake)
release_epoch(epoch "${SOURCE_DIR}" "${FALLBACK_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

set(dist "${SOURCE_DIR}/dist")
set(cpack_folder "${BINARY_DIR}/cpack")

# run_under_umask(<what> <command...>): the command with the umask 022; a
# failure stops the target with what it printed.
function(run_under_umask what)
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${cpack_folder}")
run_under_umask("CPack" "${CMAKE_CPACK_COMMAND}" -B "${cpack_folder}" --config "${BINARY_DIR}/CPackConfig.cmake")
file(GLOB made "${cpack_folder}/*.deb" "${cpack_folder}/*.tar.gz" "${cpack_folder}/*.zip")
if(NOT made)
  message(FATAL_ERROR "CPack made no package in ${cpack_folder}")
endif()

# The Windows build's setup program, made again here with the commit's time
# (make_setup_program.cmake; NSIS writes no time of its own, and keeps no
# file's).
if(SETUP_ARGUMENTS)
  string(REPLACE "|" ";" arguments "${SETUP_ARGUMENTS}")
  file(GLOB built "${BINARY_DIR}/*-setup.exe")
  get_filename_component(name "${built}" NAME)
  run_under_umask("The setup program" "${CMAKE_COMMAND}" ${arguments} "-DFILES=${cpack_folder}/setup-files"
    "-DOUTFILE=${cpack_folder}/${name}" -P "${CMAKE_CURRENT_LIST_DIR}/make_setup_program.cmake")
  list(APPEND made "${cpack_folder}/${name}")
endif()

file(MAKE_DIRECTORY "${dist}")
foreach(file IN LISTS made)
  file(COPY "${file}" DESTINATION "${dist}")
endforeach()

# The checksums of every release file in dist/, in the form sha256sum -c reads.
file(GLOB released RELATIVE "${dist}" "${dist}/*")
list(REMOVE_ITEM released SHA256SUMS)
list(SORT released)
set(sums "")
foreach(name IN LISTS released)
  if(IS_DIRECTORY "${dist}/${name}")
    continue()
  endif()
  file(SHA256 "${dist}/${name}" sum)
  file(SIZE "${dist}/${name}" size)
  string(APPEND sums "${sum}  ${name}\n")
  message("dist/${name}: ${size} bytes, SHA-256 ${sum}")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")
