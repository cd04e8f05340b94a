# 64-bit RISC-V: long double is the 128-bit IEEE format in software, and no floating-point
# exception traps.
set(CALCULATOR_TRIPLET riscv64-linux-gnu)
set(CALCULATOR_QEMU qemu-riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
