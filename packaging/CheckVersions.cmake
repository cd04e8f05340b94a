# Fails unless the Debian changelog's latest entry packages the project's version and the AppStream
# metainfo's latest release is the project's version.
# cmake -DVersion=1.0.0 -DChangelog=FILE -DMetainfo=FILE -P CheckVersions.cmake
file(STRINGS ${Changelog} heading LIMIT_COUNT 1)
if(NOT heading MATCHES "^calculator \\(([^)-]+)-[^)]+\\) ")
  message(FATAL_ERROR "${Changelog} does not begin with an entry for calculator: ${heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL Version)
  message(FATAL_ERROR "The changelog's latest entry packages ${CMAKE_MATCH_1}, the project is ${Version}")
endif()

file(READ ${Metainfo} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\"")
  message(FATAL_ERROR "${Metainfo} has no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL Version)
  message(FATAL_ERROR "The metainfo's latest release is ${CMAKE_MATCH_1}, the project is ${Version}")
endif()
