# The files of the Windows ZIP (cpack -G ZIP) beside tavrin_csv.exe, made at
# build time into the build folder's package/: the Windows quick start
# README.txt, the manual tavrin_csv.txt formatted from the man page,
# LICENSE.txt, THIRD-PARTY-NOTICES.txt from the licence files of what the
# program links (cmake/Notices.cmake), and the examples' notices, each with
# CR LF line ends; the example logs keep their bytes.

find_program(TAVRIN_GROFF groff)
if(NOT TAVRIN_GROFF)
  message(FATAL_ERROR "groff (Debian: groff-base) formats the manual of the Windows package")
endif()

set(package ${PROJECT_BINARY_DIR}/package)
set(made ${package}/THIRD-PARTY-NOTICES.txt)
tavrin_notices(${package}/THIRD-PARTY-NOTICES.txt text "${TAVRIN_WINDOWS_NOTICES}" 2 "")
# Each text file: where it is in the sources, and where in the package.
foreach(text "packaging/windows/README.txt|README.txt" "LICENSE|LICENSE.txt"
             "examples/NOTICE.md|examples/NOTICE.txt"
             "examples/Apache-2.0.txt|examples/Apache-2.0.txt")
  string(REPLACE "|" ";" paths "${text}")
  list(GET paths 0 from)
  list(GET paths 1 to)
  add_custom_command(OUTPUT ${package}/${to}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${from} -DOUT=${package}/${to}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${from} ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake)
  list(APPEND made ${package}/${to})
endforeach()
add_custom_command(OUTPUT ${package}/tavrin_csv.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/doc/tavrin_csv.1
          -DOUT=${package}/tavrin_csv.txt -DMANUAL=${TAVRIN_GROFF}
          -P ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/tavrin_csv.1 ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake)
list(APPEND made ${package}/tavrin_csv.txt)
add_custom_target(windows_package ALL DEPENDS ${made})

install(FILES ${package}/README.txt ${package}/tavrin_csv.txt ${package}/LICENSE.txt
              ${package}/THIRD-PARTY-NOTICES.txt DESTINATION .)
install(FILES ${package}/examples/NOTICE.txt ${package}/examples/Apache-2.0.txt
        DESTINATION examples)
install(DIRECTORY examples/ DESTINATION examples FILES_MATCHING PATTERN "*.csv")
