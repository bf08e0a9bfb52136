# The notices of the libraries linked into the program, made at build time
# from the licence files that the toolchain's and the libraries' packages
# install, never retyped: one entry a library.
#
# TAVRIN_WINDOWS_NOTICES: what tavrin_csv.exe links statically, for the
# ZIP's THIRD-PARTY-NOTICES.txt. An entry is "TITLE|SOURCE".
# TAVRIN_DEBIAN_NOTICES: what the Linux binary links statically, for the
# copyright file of the Debian package. An entry is "TITLE|LICENCE|SOURCE",
# LICENCE the short name Debian's copyright format gives the licence.
#
# SOURCE is a licence file, or "package-of:FILE": the copyright file of the
# Debian package that installed FILE, a library the compiler links (found
# with the compiler's -print-file-name and dpkg-query).

set(TAVRIN_WINDOWS_NOTICES
  "the mingw-w64 runtime (its start-up code and C library) and winpthreads|package-of:libwinpthread.a"
  "the GCC runtime libraries, libgcc and libstdc++, under the GCC Runtime Library Exception|package-of:libstdc++.a"
  "the GNU General Public License, version 3, to which that exception is an additional permission|/usr/share/common-licenses/GPL-3"
  "libxlsxwriter, with the zip code of zlib's minizip and the other code it carries|${PROJECT_BINARY_DIR}/workbook-library/share/licenses/libxlsxwriter/License.txt"
  "the Mozilla Public License 2.0 of tmpfileplus, which libxlsxwriter carries (its source is in Debian's source package of libxlsxwriter, third_party/tmpfileplus)|/usr/share/common-licenses/MPL-2.0"
  "zlib|/usr/share/doc/libz-mingw-w64-dev/copyright"
)
# The Linux binary uses its libraries (libstdc++, and libxlsxwriter with
# zlib, loaded for a workbook) as the shared libraries of Debian's packages,
# on which its package depends.
set(TAVRIN_DEBIAN_NOTICES)

# The licence file `source` names, in `variable`; a file that is missing
# stops the configuration.
function(tavrin_notice_file variable source)
  set(file ${source})
  if(source MATCHES "^package-of:(.*)$")
    set(linked ${CMAKE_MATCH_1})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${linked}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found "${found}" REALPATH)
    execute_process(COMMAND dpkg-query -S "${found}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX REPLACE "[:,].*$" "" package "${owner}")
    if(failed OR package STREQUAL "")
      message(FATAL_ERROR "the package that installed ${linked} (${found}) is not known to "
                          "dpkg: its notice cannot be found")
    endif()
    set(file /usr/share/doc/${package}/copyright)
  endif()
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the licence file ${file} is missing: its notice cannot be made")
  endif()
  set(${variable} ${file} PARENT_SCOPE)
endfunction()

# Makes `output` from `entries` (a list as above, with `fields` fields an
# entry) at build time, by cmake/write-notices.cmake in its `form` ("text"
# or "debian", the latter after the file `head`). A target that depends on
# `output` makes it.
function(tavrin_notices output form entries fields head)
  set(list ${output}.list)
  set(lines "")
  set(files ${PROJECT_SOURCE_DIR}/cmake/write-notices.cmake)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(LENGTH parts count)
    if(NOT count EQUAL fields)
      message(FATAL_ERROR "a notice entry needs ${fields} fields: ${entry}")
    endif()
    math(EXPR last "${fields} - 1")
    list(GET parts ${last} source)
    tavrin_notice_file(file ${source})
    list(REMOVE_AT parts ${last})
    list(APPEND parts ${file})
    list(JOIN parts "|" resolved)
    string(APPEND lines "${resolved}\n")
    list(APPEND files ${file})
  endforeach()
  file(WRITE ${list} "${lines}")
  if(head)
    list(APPEND files ${head})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DOUT=${output} -DFORM=${form} "-DHEAD=${head}"
            -DROOT=${PROJECT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/write-notices.cmake
    DEPENDS ${files} ${list})
endfunction()
