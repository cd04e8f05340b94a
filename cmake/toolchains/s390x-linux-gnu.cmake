# 64-bit IBM Z: big-endian, long double is the 128-bit IEEE format.
set(CALCULATOR_TRIPLET s390x-linux-gnu)
set(CALCULATOR_QEMU qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
