# Writes the notices of the libraries linked into the program (see
# cmake/Notices.cmake) from their licence files, at build time:
#
#   cmake -DLIST=FILE -DOUT=FILE -DFORM=text|debian [-DHEAD=FILE] -DROOT=BUILD_DIR
#         -P write-notices.cmake
#
# LIST holds a line for each library: "TITLE|FILE" for the text form, or
# "TITLE|LICENCE|FILE" for the debian form. The text form is
# THIRD-PARTY-NOTICES.txt, with CR LF line ends: a heading for each
# library and its licence file as it stands. The debian form is HEAD (a
# copyright file in Debian's format) followed by a stand-alone licence
# paragraph for each library, its file's text as the paragraph's body.

file(STRINGS ${LIST} entries)
if(FORM STREQUAL "text")
  set(rule "========================================================================")
  set(text "tavrin_csv.exe holds code of the libraries below, linked into it when it\n")
  string(APPEND text "was built. Each one's licence follows, as its package gives it.\n")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 title)
    list(GET parts 1 path)
    file(READ ${path} licence)
    string(REPLACE "\r\n" "\n" licence "${licence}")
    # A file the build made is named by its place in the build folder.
    string(REPLACE "${ROOT}/" "the build's " from "${path}")
    string(APPEND text "\n${rule}\n${title}\n(from ${from})\n${rule}\n\n${licence}")
    if(NOT licence MATCHES "\n$")
      string(APPEND text "\n")
    endif()
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
elseif(FORM STREQUAL "debian")
  file(READ ${HEAD} text)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 title)
    list(GET parts 1 licence)
    list(GET parts 2 path)
    # Each line of the body indented by a blank, an empty one written " .".
    file(READ ${path} body)
    string(REPLACE "\r\n" "\n" body "${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")
    string(REPLACE "\n" "\n " body " ${body}")
    string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
    string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
    string(REGEX REPLACE "^ \n" " .\n" body "${body}")
    string(APPEND text "\nLicense: ${licence}\n${body}\n")
    string(APPEND text "Comment: ${title}, linked into the program; from ${path}\n")
  endforeach()
else()
  message(FATAL_ERROR "write-notices.cmake: FORM is text or debian, not '${FORM}'")
endif()
file(WRITE ${OUT} "${text}")
