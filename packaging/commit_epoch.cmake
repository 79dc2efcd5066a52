# release_epoch(<variable> <source tree> <fallback>): the time of the source
# tree's commit in seconds (git log -1 --format=%ct), or the fallback (the
# release date) where the source tree is not a git checkout of its own (a
# release tarball, git archive), even one unpacked inside another checkout.
# Every time stamp in a release file is this one (SOURCE_DATE_EPOCH), so that
# the same commit gives the same bytes.
function(release_epoch variable source_dir fallback)
  set(epoch "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} -C "${source_dir}" rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_status)
    if(git_status EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" source_path)
      if(top STREQUAL source_path)
        execute_process(COMMAND ${GIT} -C "${source_dir}" log -1 --format=%ct
          OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch ${fallback})
  endif()
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()
