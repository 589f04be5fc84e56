nuv_add_bench(fbfetch nuv_dal ${NUV_FBCLIENT})
