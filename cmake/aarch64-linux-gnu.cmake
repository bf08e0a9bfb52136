# A Linux build for 64-bit ARM from an x86-64 machine, with Debian's cross
# compiler (g++-aarch64-linux-gnu). Tests and the binaries they start run
# under qemu-user (qemu-user package) when it is installed:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#     -DTAVRIN_GTEST_SOURCE=/usr/src/googletest
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's packages for the processor, installed beside the machine's own
# (multiarch), for the workbook's library (cmake/WorkbookLibrary.cmake).
set(TAVRIN_MULTIARCH aarch64-linux-gnu)

find_program(TAVRIN_QEMU qemu-aarch64)
if(TAVRIN_QEMU)
  # With Debian's arm64 C and C++ libraries installed beside the machine's
  # (multiarch, as the workbook's library brings them), the programs run on
  # those, their loader and libraries of one build; the cross compiler's
  # loader with them would mix two builds of the C library, which hangs
  # under the emulator.
  if(EXISTS /lib/ld-linux-aarch64.so.1 AND EXISTS /usr/lib/aarch64-linux-gnu/libstdc++.so.6)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_QEMU})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_QEMU} -L /usr/aarch64-linux-gnu)
  endif()
endif()
