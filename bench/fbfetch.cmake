# The peers fetch the same statement: Qt's Firebird driver (a plugin loaded at run time) and SOCI's
# Firebird backend, which Debian ships without a CMake package.
find_package(Qt6 REQUIRED COMPONENTS Sql)
find_library(NUV_SOCI_CORE soci_core REQUIRED)
find_library(NUV_SOCI_FIREBIRD soci_firebird REQUIRED)
nuv_add_bench(fbfetch nuv_dal ${NUV_FBCLIENT} Qt6::Sql ${NUV_SOCI_FIREBIRD} ${NUV_SOCI_CORE})
