# 32-bit x86: long double is the x87 format, doubles pass through the x87 unit. The tests run
# under qemu-i386 or natively (cmake/toolchains/run-i686).
set(CALCULATOR_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-i686)
