# Debian packages: cmake --build <build> --target package writes into <build>/packages/
#   nuvdod-dev  the component Development (headers, static libraries, CMake package) and the examples
#   dodtool     /usr/bin/dodtool and its man page
#   objwright   Objwright with its man page, menu entry (opening .dod files), icon, the MIME type of .dod files (XML,
#               *.dod) and AppStream data
#   codebench   Codebench with its man page, menu entry, icon and AppStream data
# The packages' own rules below carry EXCLUDE_FROM_ALL: a plain `cmake --install` keeps the prefix layout of
# NuvInstall.cmake (bin/ beside Config/) and only adds the man pages; the packages, installed component by
# component, get the rest.
#
# A desktop program derives its folders from its own file (<dir>/bin/Program reads <dir>/Config/AppConfig.ini),
# so a package puts each one in a folder of its own, /usr/lib/nuvdod/<package>/bin, starts it through a link
# in /usr/bin, and links <dir>/Config to /etc/nuvdod: the machine's configuration, written by its
# administrator, with the definitions in /etc/nuvdod/DOD.

set(NuvPackageStage ${CMAKE_BINARY_DIR}/package-files)
set(NuvPackageData ${CMAKE_SOURCE_DIR}/packaging)
set(NuvPackageMaintainer "nuvdod maintainers <maintainers@nuvdod.example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(NuvPackageRelease 1)
set(NuvPackageVersion ${PROJECT_VERSION}-${NuvPackageRelease})

# Every package carries the copyright file and a changelog, as Debian's policy asks.
function(nuv_package_docs Component Package)
  set(Changelog ${NuvPackageStage}/${Package}/changelog.Debian)
  configure_file(${NuvPackageData}/changelog.Debian.in ${Changelog} @ONLY)
  # -n leaves the name and time out of the archive, so that a rebuild gives the same file.
  add_custom_command(OUTPUT ${Changelog}.gz COMMAND gzip -9nf -k ${Changelog} DEPENDS ${Changelog})
  add_custom_target(package_docs_${Package} ALL DEPENDS ${Changelog}.gz)
  install(FILES ${NuvPackageData}/copyright ${Changelog}.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${Package}
          COMPONENT ${Component} EXCLUDE_FROM_ALL)
endfunction()

# The man page of a program (packaging/<Program>.1, with the project's version), installed with the program by
# both kinds of installation; the target <Program>_man makes it.
function(nuv_man_page Program Package)
  set(Page ${NuvPackageStage}/man/${Program}.1)
  configure_file(${NuvPackageData}/${Program}.1 ${Page} @ONLY)
  add_custom_command(OUTPUT ${Page}.gz COMMAND gzip -9nf -k ${Page} DEPENDS ${Page})
  add_custom_target(${Program}_man ALL DEPENDS ${Page}.gz)
  install(FILES ${Page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${Package} EXCLUDE_FROM_ALL)
  install(FILES ${Page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endfunction()

# A desktop program in /usr/lib/nuvdod/<package>/bin, started through /usr/bin/<Program>, its Config linked to
# /etc/nuvdod; its menu entry, icon and AppStream data named by its id org.nuvdod.<Program>.
function(nuv_package_desktop_program Target Package)
  set(Id org.nuvdod.${Target})
  configure_file(${NuvPackageData}/${Id}.metainfo.xml ${NuvPackageStage}/${Package}/${Id}.metainfo.xml @ONLY)
  install(FILES ${NuvPackageData}/${Id}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
          COMPONENT ${Package} EXCLUDE_FROM_ALL)
  install(FILES ${NuvPackageData}/${Id}.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          COMPONENT ${Package} EXCLUDE_FROM_ALL)
  install(FILES ${NuvPackageStage}/${Package}/${Id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
          COMPONENT ${Package} EXCLUDE_FROM_ALL)
  set(ProgramDir ${CMAKE_INSTALL_LIBDIR}/nuvdod/${Package})
  install(TARGETS ${Target} RUNTIME DESTINATION ${ProgramDir}/bin COMPONENT ${Package} EXCLUDE_FROM_ALL)
  set(Links ${NuvPackageStage}/${Package}/links)
  file(MAKE_DIRECTORY ${Links}/bin)
  file(CREATE_LINK ../${ProgramDir}/bin/${Target} ${Links}/bin/${Target} SYMBOLIC)
  file(CREATE_LINK /etc/nuvdod ${Links}/Config SYMBOLIC)
  install(FILES ${Links}/bin/${Target} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${Package} EXCLUDE_FROM_ALL)
  install(FILES ${Links}/Config DESTINATION ${ProgramDir} COMPONENT ${Package} EXCLUDE_FROM_ALL)
  nuv_man_page(${Target} ${Package})
  nuv_package_docs(${Package} ${Package})
endfunction()

install(TARGETS dodtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dodtool EXCLUDE_FROM_ALL)
nuv_man_page(dodtool dodtool)
nuv_package_docs(dodtool dodtool)

# The examples as the source folder holds them: consumer/ builds every example against the package.
file(GLOB NuvExampleSources ${CMAKE_SOURCE_DIR}/examples/*.cpp)
set(NuvExamplesDir ${CMAKE_INSTALL_DATAROOTDIR}/doc/nuvdod-dev/examples)
install(FILES ${NuvExampleSources} DESTINATION ${NuvExamplesDir} COMPONENT Development EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/examples/consumer/CMakeLists.txt DESTINATION ${NuvExamplesDir}/consumer
        COMPONENT Development EXCLUDE_FROM_ALL)
# The archives without their debugging sections: a program built against them gets its own.
install(CODE "file(GLOB Archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libnuv_*.a\")
              execute_process(COMMAND strip --strip-debug \${Archives} COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT Development EXCLUDE_FROM_ALL)
nuv_package_docs(Development nuvdod-dev)

set(NuvPackageComponents Development dodtool)
if(NUV_BUILD_GUI)
  nuv_package_desktop_program(Objwright objwright)
  # The type of .dod files, which the menu entry of Objwright opens.
  install(FILES ${NuvPackageData}/org.nuvdod.Objwright.mime.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
          RENAME org.nuvdod.Objwright.xml COMPONENT objwright EXCLUDE_FROM_ALL)
  nuv_package_desktop_program(Codebench codebench)
  list(APPEND NuvPackageComponents objwright codebench)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nuvdod)
set(CPACK_PACKAGE_VENDOR "nuvdod")
set(CPACK_PACKAGE_CONTACT "${NuvPackageMaintainer}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${NuvPackageComponents})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${NuvPackageRelease})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NuvPackageMaintainer}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME nuvdod-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# What a program built against the package links: the Firebird client, unixODBC and pugixml.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "firebird-dev, unixodbc-dev, libpugixml-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_RECOMMENDS "cmake (>= 3.25), g++ (>= 4:12), firebird3.0-server-core")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "library for Data Object Definitions - development files
nuvdod reads Data Object Definitions (.dod XML files), generates their SQL
and runs it on Firebird (embedded or server) and on SQL Server and
PostgreSQL through ODBC: data objects read views and write single records.
.
This package holds the public headers, the static libraries, the CMake
package (find_package(nuvdod), target nuvdod::nuvdod) and the examples.")

set(CPACK_DEBIAN_DODTOOL_PACKAGE_NAME dodtool)
set(CPACK_DEBIAN_DODTOOL_PACKAGE_SECTION database)
set(CPACK_DEBIAN_DODTOOL_PACKAGE_RECOMMENDS "firebird3.0-server-core")
set(CPACK_COMPONENT_DODTOOL_DESCRIPTION
    "command-line tool for Data Object Definitions (.dod files)
dodtool loads definition files and reports their errors, prints the SQL of
a view, writes a definition back in the library's format, exports a view's
rows as CSV and checks definitions against their database, for shells,
builds and CI systems.")

set(CPACK_DEBIAN_OBJWRIGHT_PACKAGE_NAME objwright)
set(CPACK_DEBIAN_OBJWRIGHT_PACKAGE_SECTION database)
set(CPACK_DEBIAN_OBJWRIGHT_PACKAGE_RECOMMENDS "firebird3.0-server-core")
set(CPACK_DEBIAN_OBJWRIGHT_PACKAGE_SUGGESTS "tdsodbc, odbc-postgresql, dodtool")
set(CPACK_COMPONENT_OBJWRIGHT_DESCRIPTION
    "editor for Data Object Definitions (.dod files)
Objwright opens, creates, edits and saves Data Object Definitions: tables
and their joins, table fields proposed from the database's columns, views
with aggregates, group-by and order-by, and the key settings. A view can be
tested on the database, its rows shown and exported.")

set(CPACK_DEBIAN_CODEBENCH_PACKAGE_NAME codebench)
set(CPACK_DEBIAN_CODEBENCH_PACKAGE_SECTION database)
set(CPACK_DEBIAN_CODEBENCH_PACKAGE_RECOMMENDS "firebird3.0-server-core")
set(CPACK_DEBIAN_CODEBENCH_PACKAGE_SUGGESTS "objwright")
set(CPACK_COMPONENT_CODEBENCH_DESCRIPTION
    "developer toolbox for Data Object Definitions (.dod files)
Codebench keeps a navigator of recently used definition files, shows each
definition's views and the fields of a view with their data types, SQL
expressions and captions, and copies field names and generated assignment
code to the clipboard.")

include(CPack)
