# cmake --install <build> --prefix <prefix> lays out:
#   <prefix>/bin/                     Objwright, Codebench, dodtool (component Runtime)
#   <prefix>/include/nuvdod/<layer>/  the library's headers, included as "dal/nuvDALConnection.h"
#   <prefix>/lib/                     the library's layers as static archives
#   <prefix>/lib/cmake/nuvdod/        the package: find_package(nuvdod) gives the target nuvdod::nuvdod
# The headers, archives and package form the component Development.
include(CMakePackageConfigHelpers)

# The data-access library, lowest layer first: the programs' GUI layers are not part of it.
set(NUV_LIBRARY_LAYERS foundation xml dataset dod dal dataobject app)

# The one target a user's project links: every layer, and through them the system libraries.
add_library(nuvdod INTERFACE)
add_library(nuvdod::nuvdod ALIAS nuvdod)
target_link_libraries(nuvdod INTERFACE nuv_app)
target_compile_features(nuvdod INTERFACE cxx_std_20)

foreach(Layer IN LISTS NUV_LIBRARY_LAYERS)
  set_target_properties(nuv_${Layer} PROPERTIES EXPORT_NAME ${Layer})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/${Layer}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nuvdod/${Layer}
          COMPONENT Development FILES_MATCHING PATTERN "*.h")
endforeach()
list(TRANSFORM NUV_LIBRARY_LAYERS PREPEND nuv_ OUTPUT_VARIABLE NuvLibraryTargets)
install(TARGETS nuvdod ${NuvLibraryTargets} EXPORT nuvdodTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)

set(NuvPackageDir ${CMAKE_INSTALL_LIBDIR}/cmake/nuvdod)
install(EXPORT nuvdodTargets NAMESPACE nuvdod:: DESTINATION ${NuvPackageDir} COMPONENT Development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/nuvdodConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/nuvdodConfig.cmake INSTALL_DESTINATION ${NuvPackageDir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/nuvdodConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/nuvdodConfig.cmake ${CMAKE_BINARY_DIR}/nuvdodConfigVersion.cmake
        DESTINATION ${NuvPackageDir} COMPONENT Development)

set(NuvPrograms dodtool)
if(NUV_BUILD_GUI)
  list(APPEND NuvPrograms Objwright Codebench)
endif()
install(TARGETS ${NuvPrograms} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
