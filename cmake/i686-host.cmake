# The 32-bit Linux test host: static i386 programs run under qemu-i386.
# -malign-double gives doubles and 64-bit integers in structures the 8-byte
# alignment the i686 Windows image uses.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32 -malign-double -msse2")
set(CMAKE_CXX_FLAGS_INIT "-m32 -malign-double -msse2")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
