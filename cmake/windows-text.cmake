# Copies the text file IN to OUT with CR LF line ends, as Windows programs
# read text; with MANUAL (the path of groff), IN is the manual page, which
# groff first formats as plain UTF-8 text, and any warning of groff fails
# the build, as the manual page's own check does.
#
#   cmake -DIN=FILE -DOUT=FILE [-DMANUAL=GROFF] -P cmake/windows-text.cmake

if(MANUAL)
  execute_process(COMMAND ${MANUAL} -man -Tutf8 -ww -P-cbou ${IN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff cannot format ${IN} without a warning:\n${warnings}")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
