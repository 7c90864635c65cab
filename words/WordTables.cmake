# The word lists of words/ made into sorted C++ tables for `target`, which includes them as
# "words/NAME.inc" (app/names.cpp). The tables are made before the target is compiled and again
# whenever a list changes.
function(ondrel_word_tables target)
  set(words_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(tables_dir ${CMAKE_CURRENT_BINARY_DIR}/word_tables)
  file(GLOB lists CONFIGURE_DEPENDS ${words_dir}/*.txt)
  set(tables "")
  foreach(list_file IN LISTS lists)
    get_filename_component(name ${list_file} NAME_WE)
    set(table ${tables_dir}/words/${name}.inc)
    add_custom_command(OUTPUT ${table}
      COMMAND ${CMAKE_COMMAND} -DWORDS=${list_file} -DTABLE=${table}
              -P ${words_dir}/make_table.cmake
      DEPENDS ${list_file} ${words_dir}/make_table.cmake
      COMMENT "Word table ${name}"
      VERBATIM)
    list(APPEND tables ${table})
  endforeach()
  target_sources(${target} PRIVATE ${tables})
  target_include_directories(${target} PRIVATE ${tables_dir})
endfunction()
