# nuv_add_layer(<layer> [PUBLIC deps...] [PRIVATE deps...])
# One static library per layer folder, named nuv_<layer>, built from every .cpp in the folder.
# Includes name the layer folder: #include "foundation/nuvString.h", in the source tree as in an
# installation (<prefix>/include/nuvdod/foundation/nuvString.h).
include(GNUInstallDirs)

function(nuv_add_layer Layer)
  file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(nuv_${Layer} STATIC ${Sources})
  target_include_directories(nuv_${Layer} PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src>
                                                 $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/nuvdod>)
  target_link_libraries(nuv_${Layer} ${ARGN})
endfunction()

# nuv_add_layer_tests(<layer> [deps...])
# One GoogleTest program per layer, test_<layer>, from every .cpp in tests/<layer>.
function(nuv_add_layer_tests Layer)
  file(GLOB Sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${Layer} ${Sources})
  target_include_directories(test_${Layer} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${Layer} PRIVATE nuv_${Layer} GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  target_compile_definitions(test_${Layer} PRIVATE NUV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # NO_PRETTY_VALUES: test names stay short and stable (parameter structs would print as raw bytes).
  gtest_discover_tests(test_${Layer} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
