nuv_add_bench(dodfile nuv_dod pugixml)
