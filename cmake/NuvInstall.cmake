# cmake --install <build> --prefix <prefix> lays out:
#   <prefix>/bin/                     Objwright, Codebench, dodtool (component Runtime)
#   <prefix>/include/nuvdod/<layer>/  the library's public headers, included as "dal/nuvDALConnection.h"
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

# The public headers: what a program includes. Only these are installed, so a program built against the
# package cannot reach the rest. Every header of a library layer is in one of the two lists; a new header
# stops the configuration until it is classed.
set(NUV_PUBLIC_HEADERS
    foundation/nuvCurrency.h foundation/nuvDateTime.h foundation/nuvException.h foundation/nuvFileUtil.h
    foundation/nuvFuncCommon.h foundation/nuvFuncDateUtil.h foundation/nuvOSProcedures.h foundation/nuvString.h
    foundation/nuvTypes.h foundation/nuvUUID.h foundation/nuvVariant.h
    xml/nuvXMLDocument.h xml/nuvXMLWriter.h
    xml/nuvXMLElementCopy.h
    dataset/nuvDataSet.h dataset/nuvDisplayFormat.h dataset/nuvField.h dataset/nuvFieldType.h
    dod/nuvDataObjectDefinition.h dod/nuvDataObjectTypes.h
    dod/nuvDODCheck.h dataobject/nuvDODVerifier.h
    dod/nuvDODFileExtras.h
    dal/nuvConnect.h dal/nuvDALConnection.h dal/nuvDALConnectionManager.h dal/nuvDALQuery.h
    dal/nuvDALStandardConnections.h dal/nuvDALTransaction.h
    dal/firebird/nuvDALConnectionFB.h dal/firebird/nuvDALConnectionFB_IB.h dal/firebird/nuvDALQueryFB.h
    dal/firebird/nuvDALQueryFB_IB.h dal/firebird/nuvFbQueryDataSet.h dal/firebird/nuvFirebirdConnections.h
    dal/odbc/nuvDALConnectionADO.h dal/odbc/nuvDALConnectionADO_MSSQL.h dal/odbc/nuvDALConnectionADO_PG.h dal/odbc/nuvDALQueryADO.h
    dal/odbc/nuvOdbcConnections.h
    dataobject/nuvDataObject.h dataobject/nuvDataObjectCSV.h dataobject/nuvDataObjectFields.h
    dataobject/nuvDataObjectManager.h dataobject/nuvDataObjectRows.h dataobject/nuvMemTable.h
    dataobject/nuvSQLTrace.h
    app/modMain.h app/modMainCommon.h app/nuvAppServiceProvider.h app/nuvAppServiceProviderDB.h app/nuvProtocol.h)
# Private: the Firebird and ODBC clients and the client's configuration root, the SQL scanner and the INI
# reader the layers use inside, and the message texts (a program tells errors apart by their classes).
set(NUV_PRIVATE_HEADERS
    dal/nuvSQLText.h dal/nuvIniFile.h
    dal/firebird/nuvFbAttach.h dal/firebird/nuvFbClient.h dal/firebird/nuvFbConfigRoot.h dal/firebird/nuvFbDatabase.h
    dal/firebird/nuvFbParams.h dal/firebird/nuvFbRef.h dal/firebird/nuvFbRowStorage.h dal/firebird/nuvFbScript.h dal/firebird/nuvFbStatement.h
    dal/firebird/nuvFbValues.h
    dal/odbc/nuvOdbc.h dal/odbc/nuvOdbcHandles.h dal/odbc/nuvOdbcImpl.h dal/odbc/nuvOdbcParams.h
    dal/odbc/nuvOdbcTypes.h dal/odbc/nuvOdbcValues.h
    xml/nuvXMLMessages.h dataset/nuvDataSetConsts.h dod/nuvDODMessages.h dal/nuvDALMessages.h
    dataobject/nuvDataObjectMessages.h app/nuvAppMessages.h)

foreach(Layer IN LISTS NUV_LIBRARY_LAYERS)
  set_target_properties(nuv_${Layer} PROPERTIES EXPORT_NAME ${Layer})
  file(GLOB_RECURSE LayerHeaders CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${Layer}/*.h)
  foreach(Header IN LISTS LayerHeaders)
    if(NOT Header IN_LIST NUV_PUBLIC_HEADERS AND NOT Header IN_LIST NUV_PRIVATE_HEADERS)
      message(FATAL_ERROR "src/${Header}: add it to NUV_PUBLIC_HEADERS (installed) or NUV_PRIVATE_HEADERS "
                          "in cmake/NuvInstall.cmake")
    endif()
  endforeach()
endforeach()
# A client this build lacks installs neither its headers nor its library.
foreach(Backend firebird odbc)
  if(NOT Backend IN_LIST NUV_DAL_BACKENDS)
    list(FILTER NUV_PUBLIC_HEADERS EXCLUDE REGEX "^dal/${Backend}/")
    list(FILTER NUV_PRIVATE_HEADERS EXCLUDE REGEX "^dal/${Backend}/")
  endif()
endforeach()

foreach(Header IN LISTS NUV_PUBLIC_HEADERS)
  get_filename_component(HeaderDir ${Header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/src/${Header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nuvdod/${HeaderDir}
          COMPONENT Development)
endforeach()
list(TRANSFORM NUV_LIBRARY_LAYERS PREPEND nuv_ OUTPUT_VARIABLE NuvLibraryTargets)
foreach(Backend IN LISTS NUV_DAL_BACKENDS)
  set_target_properties(nuv_dal_${Backend} PROPERTIES EXPORT_NAME dal_${Backend})
  list(APPEND NuvLibraryTargets nuv_dal_${Backend})
endforeach()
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
