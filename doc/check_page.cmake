# Every link of the converted guide leads to an anchor of the same page, and
# nothing of the IPF source is left unconverted.
#
#   cmake -DPAGE=<file.html> -P check_page.cmake

file(READ ${PAGE} page)
string(REGEX MATCHALL "<A HREF=\"#[^\"]*\">" links "${page}")
if(NOT links)
  message(FATAL_ERROR "${PAGE}: no links, so no table of contents")
endif()
foreach(link IN LISTS links)
  string(REGEX REPLACE "<A HREF=\"#([^\"]*)\">" "\\1" target "${link}")
  string(FIND "${page}" "<A NAME=\"${target}\">" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PAGE}: link to #${target} has no anchor")
  endif()
endforeach()
foreach(leftover ":hp" ":ehp" ":link" ":h1" ":h2" ":p." ":li." ":xmp." "&amp;lt" "<! contents >")
  string(FIND "${page}" "${leftover}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${PAGE}: unconverted '${leftover}'")
  endif()
endforeach()
