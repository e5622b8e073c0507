# Adds every direct subfolder of the current folder that holds a CMakeLists.txt, in name
# order, so a new facility or test folder needs no edit of its parent. Where one folder
# must come before another (a library before its users), list it in ORDER first.
function(arena_add_subdirs)
  cmake_parse_arguments(A "" "" "ORDER" ${ARGN})
  set(done "")
  foreach(name IN LISTS A_ORDER)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
      add_subdirectory(${name})
      list(APPEND done ${name})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(name IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${name}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt
       AND NOT name IN_LIST done)
      add_subdirectory(${name})
    endif()
  endforeach()
endfunction()
