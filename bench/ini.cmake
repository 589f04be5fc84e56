nuv_add_bench(ini nuv_dal)
