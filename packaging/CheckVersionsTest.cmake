# CheckVersions.cmake against a table of changelog headings and source names, for the version
# 1.0.0: each row passes or fails as it says.
# cmake -DScript=CheckVersions.cmake -DWork=FOLDER -P CheckVersionsTest.cmake
set(rows
  # expected | Source: in debian/control | the changelog's first line, before its urgency
  "pass|calculator|calculator (1.0.0-1) unstable"
  "pass|calculator|calculator (2:1.0.0-1) unstable"
  "pass|calculator|calculator (1.0.0+ds-1) unstable"
  "pass|calculator|calculator (1:1.0.0+dfsg1-3) unstable"
  "pass|calculator|calculator (1.0.0~ds1-1) unstable"
  "pass|deskcalc|deskcalc (1.0.0-1) unstable"
  "pass|calculator|calculator (1.0.0-1+deb13u1) trixie"
  "fail|calculator|calculator (1.0.1-1) unstable"
  "fail|calculator|calculator (1.0.0+git20261201-1) unstable"
  "fail|calculator|calculator (11.0.0-1) unstable"
  "fail|calculator|deskcalc (1.0.0-1) unstable"
  "fail|calculator|not a changelog")
file(MAKE_DIRECTORY ${Work})
file(WRITE ${Work}/metainfo.xml "<component><releases><release version=\"1.0.0\" date=\"2026-12-15\"/></releases></component>\n")
set(wrong)
string(ASCII 59 semicolon)  # a list would split at a literal one
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 expected)
  list(GET fields 1 source)
  list(GET fields 2 heading)
  file(WRITE ${Work}/control "Source: ${source}\nSection: math\n")
  file(WRITE ${Work}/changelog "${heading}${semicolon} urgency=medium\n\n  * An entry.\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DVersion=1.0.0 -DChangelog=${Work}/changelog
    -DControl=${Work}/control -DMetainfo=${Work}/metainfo.xml -P ${Script}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(outcome pass)
  else()
    set(outcome fail)
  endif()
  if(NOT outcome STREQUAL expected)
    list(APPEND wrong "  ${outcome}s, should ${expected}: Source: ${source}, ${heading}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "\n" wrong)
  message(FATAL_ERROR "CheckVersions.cmake decided wrongly:\n${wrong}")
endif()
