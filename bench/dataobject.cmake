nuv_add_bench(dataobject nuv_dataobject ${NUV_FBCLIENT})
