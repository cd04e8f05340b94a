# Fails unless the Debian changelog's latest entry, for the source package that debian/control
# names, packages the project's version, and the AppStream metainfo's latest release is the
# project's version. The changelog's version may carry an epoch and a repack suffix (+ds, +dfsg,
# ~…), which name the same upstream release.
# cmake -DVersion=1.0.0 -DChangelog=FILE -DControl=FILE -DMetainfo=FILE -P CheckVersions.cmake
file(STRINGS ${Control} source REGEX "^Source:" LIMIT_COUNT 1)
string(REGEX REPLACE "^Source:[ \t]*" "" source "${source}")
string(STRIP "${source}" source)
if(source STREQUAL "")
  message(FATAL_ERROR "${Control} names no source package")
endif()

file(STRINGS ${Changelog} heading LIMIT_COUNT 1)
if(NOT heading MATCHES "^([^ ]+) \\(([^) ]+)\\) ")
  message(FATAL_ERROR "${Changelog} does not begin with an entry: ${heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL source)
  message(FATAL_ERROR "The changelog's latest entry is for ${CMAKE_MATCH_1}, ${Control} names ${source}")
endif()
# The upstream version: without the epoch, the Debian revision and a repack suffix.
set(packaged ${CMAKE_MATCH_2})
string(REGEX REPLACE "^[0-9]+:" "" packaged "${packaged}")
string(REGEX REPLACE "-[^-]*$" "" packaged "${packaged}")
string(REGEX REPLACE "~.*$" "" packaged "${packaged}")
string(REGEX REPLACE "\\+(ds|dfsg)[0-9.]*$" "" packaged "${packaged}")
if(NOT packaged STREQUAL Version)
  message(FATAL_ERROR "The changelog's latest entry packages ${packaged} (${CMAKE_MATCH_2}), the project is ${Version}")
endif()

file(READ ${Metainfo} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\"")
  message(FATAL_ERROR "${Metainfo} has no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL Version)
  message(FATAL_ERROR "The metainfo's latest release is ${CMAKE_MATCH_1}, the project is ${Version}")
endif()
