# Turns an IPF source into one HTML page with helpxlat: its standard output is
# the body, its standard error the table of contents, which takes the place
# of the comment line ".*contents" (or stands first when there is none). The
# stylesheet is put into the page, which stays one file.
#
#   cmake -DHELPXLAT=<program> -DSOURCE=<file.ipf> -DOUTPUT=<file.html>
#         -DTITLE=<text> -DSTYLESHEET=<file.css> -P ipf_to_page.cmake

foreach(var HELPXLAT SOURCE OUTPUT TITLE STYLESHEET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ipf_to_page: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${HELPXLAT}
  INPUT_FILE ${SOURCE}
  OUTPUT_VARIABLE body
  ERROR_VARIABLE contents
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ipf_to_page: helpxlat failed (${status}): ${contents}")
endif()

set(contents_block "<H2>Contents</H2>\n<PRE>\n${contents}</PRE>")
string(FIND "${body}" "<! contents >" marker)
if(marker EQUAL -1)
  set(body "${contents_block}\n${body}")
else()
  string(REPLACE "<! contents >" "${contents_block}" body "${body}")
endif()

file(READ ${STYLESHEET} style)
file(WRITE ${OUTPUT}.tmp
  "<!DOCTYPE html>\n"
  "<HTML><HEAD><META charset=\"utf-8\">\n"
  "<META name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
  "<TITLE>${TITLE}</TITLE>\n<STYLE>\n${style}</STYLE></HEAD>\n"
  "<BODY>\n${body}</BODY></HTML>\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
