# Builds for 32-bit x86 Linux with the machine's own GCC and -m32 (Debian:
# lib32stdc++-12-dev lib32gcc-12-dev libc6-dev-i386, which, unlike
# g++-multilib, can stand beside the ARM64 cross-compiler), and runs the
# tests under qemu-i386 (Debian: qemu-user): a 64-bit kernel may not start
# 32-bit programs itself. -cpu max gives SSE4.1 and AVX2, not AVX-512.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# What gcc-multilib would add: the asm headers, the same for both.
set(wb_m32 "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_C_FLAGS_INIT "${wb_m32}")
set(CMAKE_CXX_FLAGS_INIT "${wb_m32}")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -cpu max)
