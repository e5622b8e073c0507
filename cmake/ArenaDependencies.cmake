# Every third-party library is found here once and exposed as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)

# Debian's BulletConfig.cmake is broken; pkg-config works.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(deps_bullet INTERFACE)
target_link_libraries(deps_bullet INTERFACE PkgConfig::BULLET)

pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
add_library(deps_enet INTERFACE)
target_link_libraries(deps_enet INTERFACE PkgConfig::ENET)

# Recast/Detour ships no CMake or pkg-config files on Debian.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(deps_recast INTERFACE)
target_include_directories(deps_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(deps_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

if(ARENA_BUILD_RENDER)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(SDL2_ttf CONFIG REQUIRED)
  pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
  pkg_check_modules(EGL IMPORTED_TARGET egl)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  find_package(glm CONFIG REQUIRED)
endif()

if(ARENA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
