# Holds one layer of src/ to the order of the layers: every #include "..." of
# its files names a header of its own folder or of a folder it stands on.
# Run by the build (cmake -P) before the layer's library is compiled:
#   -DLAYER=<folder> -DALLOWED=<folders> -DFILES=<files> -DROOT=<src> -DSTAMP=<file>
# Lists are passed with "|" between their items. On a breach it names each
# offending line and fails, so that the build stops there.
cmake_minimum_required(VERSION 3.25)
cmake_policy(SET CMP0007 NEW)

string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" files "${FILES}")
list(JOIN allowed ", " allowed_text)

set(breaches "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines)
  file(RELATIVE_PATH shown "${ROOT}/.." "${file}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      get_filename_component(folder "${included}" DIRECTORY)
      if(NOT folder IN_LIST allowed)
        string(APPEND breaches
          "${shown}:${number}: #include \"${included}\" reaches ${folder}, which ${LAYER} does not stand on (only ${allowed_text})\n")
      endif()
    endif()
  endforeach()
endforeach()

if(breaches)
  message(FATAL_ERROR "An include breaks the order of the layers of src/ (README.md, Layout):\n${breaches}")
endif()
file(WRITE "${STAMP}" "")
