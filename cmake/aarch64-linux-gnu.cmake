# Cross build for 64-bit ARM Linux (Debian's arm64) with Debian's cross compilers
# (crossbuild-essential-arm64), against the arm64 libraries installed beside the build
# machine's own, as multiarch lays them out: in /usr/lib/aarch64-linux-gnu, with the
# headers they share with the build machine's in /usr/include. Libraries are looked up
# only there and in the cross compilers' own tree, /usr/aarch64-linux-gnu, never among
# the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(crossTriplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${crossTriplet}-gcc)
set(CMAKE_CXX_COMPILER ${crossTriplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${crossTriplet})

# "/" is a root too, so that find_package looks in its multiarch folders; the library
# architecture keeps it to the arm64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/${crossTriplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config, through which CMake's FindGLEW and GLFW's own files may look, reads the
# arm64 libraries' .pc files alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${crossTriplet}/pkgconfig:/usr/share/pkgconfig)
