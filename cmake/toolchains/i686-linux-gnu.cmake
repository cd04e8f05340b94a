# 32-bit x86: long double is the x87 format, doubles pass through the x87 unit.
set(CALCULATOR_TRIPLET i686-linux-gnu)
set(CALCULATOR_QEMU qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
