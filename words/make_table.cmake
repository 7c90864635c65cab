# Makes the C++ table of one word list: run as
#   cmake -DWORDS=list.txt -DTABLE=list.inc -P make_table.cmake
# The list holds one identifier a line, in any order. The table holds them sorted, as the
# binary search of the names wants, one quoted word a line; a line that is no identifier and a
# word that stands twice stop the build with the file and line named.
cmake_minimum_required(VERSION 3.25)

file(READ "${WORDS}" text)
if(NOT text MATCHES "\n$")
  message(FATAL_ERROR "${WORDS}: the last line has no line end")
endif()
string(REGEX REPLACE "\n$" "" text "${text}")
if(text MATCHES ";")
  message(FATAL_ERROR "${WORDS}: a line holds a semicolon, which no identifier does")
endif()
string(REPLACE "\n" ";" lines "${text}")

set(words "")
set(number 0)
foreach(word IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(NOT word MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${WORDS}:${number}: \"${word}\" is not one identifier")
  endif()
  if(word IN_LIST words)
    message(FATAL_ERROR "${WORDS}:${number}: \"${word}\" stands twice")
  endif()
  list(APPEND words "${word}")
endforeach()
if(number EQUAL 0)
  message(FATAL_ERROR "${WORDS}: the list is empty")
endif()

# Byte order, as std::string_view compares.
list(SORT words COMPARE STRING CASE SENSITIVE)
get_filename_component(list_name "${WORDS}" NAME)
set(table "// Made from words/${list_name} at build time; change that file, not this one.\n")
foreach(word IN LISTS words)
  string(APPEND table "\"${word}\",\n")
endforeach()
file(WRITE "${TABLE}" "${table}")
