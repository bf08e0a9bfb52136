# The library that writes the workbook (--format xlsx): libxlsxwriter, with
# zlib. Sets TAVRIN_WORKBOOK_INCLUDE, TAVRIN_WORKBOOK_LIBRARIES (what to link
# in) and, for a shared library that is loaded when a workbook is made
# rather than linked (src/workbook_library.h), TAVRIN_WORKBOOK_SONAME.
#
# - A native build takes Debian's packages (libxlsxwriter-dev, which brings
#   zlib1g-dev).
# - A build for Windows builds libxlsxwriter from Debian's source package
#   (cmake/build-workbook-library.sh, once, into the build folder's
#   workbook-library), against Debian's libz-mingw-w64-dev, and links both
#   in statically.
# - A build for another processor of Linux (TAVRIN_MULTIARCH, set by its
#   toolchain file) takes Debian's packages of that processor, installed
#   beside the machine's own (multiarch: libxlsxwriter-dev:arm64); their
#   headers are shared with the machine's, so only theirs are put on the
#   compiler's path, through a folder of links, never all of /usr/include.

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(prefix ${PROJECT_BINARY_DIR}/workbook-library)
  if(NOT EXISTS ${prefix}/lib/libxlsxwriter.a)
    # A relative toolchain file is the build folder's, else the source's.
    set(toolchain ${CMAKE_TOOLCHAIN_FILE})
    if(NOT IS_ABSOLUTE ${toolchain})
      if(EXISTS ${PROJECT_BINARY_DIR}/${toolchain})
        set(toolchain ${PROJECT_BINARY_DIR}/${toolchain})
      else()
        set(toolchain ${PROJECT_SOURCE_DIR}/${toolchain})
      endif()
    endif()
    execute_process(
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/build-workbook-library.sh ${toolchain} ${prefix}
      RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
      message(FATAL_ERROR "libxlsxwriter could not be built for Windows (see above)")
    endif()
  endif()
  set(TAVRIN_WORKBOOK_INCLUDE ${prefix}/include)
  find_library(TAVRIN_ZLIB NAMES libz.a z)
  set(TAVRIN_WORKBOOK_LIBRARIES ${prefix}/lib/libxlsxwriter.a ${TAVRIN_ZLIB})
elseif(TAVRIN_MULTIARCH)
  set(libraries /usr/lib/${TAVRIN_MULTIARCH})
  find_library(TAVRIN_XLSXWRITER xlsxwriter PATHS ${libraries} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(TAVRIN_ZLIB z PATHS ${libraries} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TAVRIN_XLSXWRITER OR NOT TAVRIN_ZLIB OR NOT EXISTS /usr/include/xlsxwriter.h)
    message(FATAL_ERROR "libxlsxwriter and zlib for ${TAVRIN_MULTIARCH} are needed "
                        "(Debian: dpkg --add-architecture, then libxlsxwriter-dev and zlib1g-dev of it)")
  endif()
  set(TAVRIN_WORKBOOK_INCLUDE ${PROJECT_BINARY_DIR}/include-workbook)
  file(MAKE_DIRECTORY ${TAVRIN_WORKBOOK_INCLUDE})
  foreach(name xlsxwriter.h xlsxwriter zlib.h zconf.h)
    file(CREATE_LINK /usr/include/${name} ${TAVRIN_WORKBOOK_INCLUDE}/${name} SYMBOLIC)
  endforeach()
  set(TAVRIN_WORKBOOK_SHARED ${TAVRIN_XLSXWRITER})
else()
  find_path(TAVRIN_WORKBOOK_INCLUDE xlsxwriter.h)
  find_library(TAVRIN_XLSXWRITER xlsxwriter)
  find_package(ZLIB)
  if(NOT TAVRIN_WORKBOOK_INCLUDE OR NOT TAVRIN_XLSXWRITER OR NOT ZLIB_FOUND)
    message(FATAL_ERROR "libxlsxwriter and zlib are needed (Debian: libxlsxwriter-dev)")
  endif()
  set(TAVRIN_WORKBOOK_SHARED ${TAVRIN_XLSXWRITER})
endif()

# A shared library is loaded by its name when a workbook is made.
if(TAVRIN_WORKBOOK_SHARED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${TAVRIN_WORKBOOK_SHARED}
                  OUTPUT_VARIABLE dynamic ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" soname "${dynamic}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME in ${TAVRIN_WORKBOOK_SHARED}")
  endif()
  set(TAVRIN_WORKBOOK_SONAME ${CMAKE_MATCH_1})
  set(TAVRIN_WORKBOOK_LIBRARIES ${CMAKE_DL_LIBS})
endif()
