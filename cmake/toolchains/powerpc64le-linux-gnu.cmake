# 64-bit POWER, little-endian: long double is IBM's double-double, a pair of doubles with a
# 106-bit significand.
set(CALCULATOR_TRIPLET powerpc64le-linux-gnu)
set(CALCULATOR_QEMU qemu-ppc64le)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)  # the note that GCC 10.1 changed how some arguments pass
