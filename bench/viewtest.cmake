# The view test of Objwright over the embedded demo's 100,000 order positions. The demo is laid out once
# in the build folder (bench/demo) by scripts/prepare-demo with the demo-builder built here.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
nuv_add_bench(viewtest nuv_objwright Qt6::Widgets ${NUV_FBCLIENT})
add_dependencies(bench_viewtest demo-builder)
target_compile_definitions(bench_viewtest PRIVATE NUV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  NUV_BUILD_DIR="${CMAKE_BINARY_DIR}")
