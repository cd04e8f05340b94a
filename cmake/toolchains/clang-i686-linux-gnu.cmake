# 32-bit x86 with clang, on the gcc cross toolchain's headers and libraries.
include(${CMAKE_CURRENT_LIST_DIR}/i686-linux-gnu.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${CALCULATOR_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${CALCULATOR_TRIPLET})
