# Windows x86: the shipped installer skin.
set(QUILLARBY_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
