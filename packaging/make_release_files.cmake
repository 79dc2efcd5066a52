# The build's target dist: the release files of this build (CPack's packages,
# and on Windows the setup program), made so that the same commit gives the
# same bytes wherever and whenever it is built, copied into dist/, and
# dist/SHA256SUMS written anew over every file there.
#   cmake -DSOURCE_DIR=<the source tree> -DBINARY_DIR=<the build folder>
#         -DFALLBACK_EPOCH=<seconds> -P make_release_files.cmake
#
# - Every time stamp in them is the commit's (SOURCE_DATE_EPOCH, which CPack
#   reads), or FALLBACK_EPOCH (the release date) outside a git checkout.
# - CPack runs with the umask 022, so that no file mode in a package depends
#   on the builder's.
cmake_minimum_required(VERSION 3.25)

set(epoch "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0)
    set(epoch "")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch ${FALLBACK_EPOCH})
endif()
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

# The Windows build's setup program, made by the build (NSIS writes no time
# of its own, and keeps no file's).
file(GLOB setup "${BINARY_DIR}/*-setup.exe")
list(APPEND made ${setup})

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
