# 64-bit ARM: long double is the 128-bit IEEE format, and the unit tests' flush-to-zero assembly
# for this processor is built.
set(CALCULATOR_TRIPLET aarch64-linux-gnu)
set(CALCULATOR_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)  # the note that GCC 10.1 changed how some arguments pass
