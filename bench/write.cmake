# The peers write the same rows: Qt's Firebird driver and SOCI's Firebird backend (see fbfetch.cmake).
nuv_add_bench(write nuv_dataobject ${NUV_FBCLIENT} Qt6::Sql ${NUV_SOCI_FIREBIRD} ${NUV_SOCI_CORE})
