nuv_add_bench(verify nuv_dodtool ${NUV_FBCLIENT})
target_include_directories(bench_verify PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(bench_verify PRIVATE NUV_DEMO_DIR="${CMAKE_SOURCE_DIR}/demo")
