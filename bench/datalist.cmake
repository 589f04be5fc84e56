find_package(Qt6 REQUIRED COMPONENTS Widgets)
nuv_add_bench(datalist nuv_forms Qt6::Widgets)
