# 32-bit ARM with hardware floating point: no 128-bit integer type.
set(CALCULATOR_TRIPLET arm-linux-gnueabihf)
set(CALCULATOR_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)  # the note that GCC 7.1 changed how some arguments pass
