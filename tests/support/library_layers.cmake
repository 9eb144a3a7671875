# Checks the headless libraries against their own files (cmake -P): a library links exactly the
# libraries of this project that its files include, and it includes only libraries below it in
# platform <- thermogram <- analysis, acquisition <- head <- mainwindow.
#
# ROOT is the source folder; LINKS_<folder> lists (comma-separated, without the "calidarix_" prefix)
# the project libraries that calidarix_<folder> links. A folder without LINKS_<folder> is not built
# and not checked.

cmake_minimum_required(VERSION 3.25)

set(order platform thermogram analysis acquisition head mainwindow)
set(allowed_platform "")
set(allowed_thermogram platform)
set(allowed_analysis platform thermogram)
set(allowed_acquisition platform thermogram)
set(allowed_head platform thermogram analysis acquisition)
set(allowed_mainwindow platform thermogram analysis acquisition head)

set(problems "")
foreach(library ${order})
  if(NOT DEFINED LINKS_${library})
    continue()
  endif()
  string(REPLACE "," ";" linked "${LINKS_${library}}")
  list(REMOVE_ITEM linked ${library})

  # The library's own files: its folder and formats/, not the windows in ui/.
  file(GLOB files "${ROOT}/${library}/*.cpp" "${ROOT}/${library}/*.h" "${ROOT}/${library}/formats/*.cpp"
       "${ROOT}/${library}/formats/*.h")
  set(included "")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX MATCH "\"([a-z_]+)/" match "${line}")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder IN_LIST order OR folder STREQUAL library)
        continue()
      endif()
      list(APPEND included ${folder})
      if(NOT folder IN_LIST allowed_${library})
        file(RELATIVE_PATH name "${ROOT}" "${file}")
        list(APPEND problems "${name} includes ${folder}/, which is not below ${library}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES included)

  foreach(folder ${included})
    if(NOT folder IN_LIST linked)
      list(APPEND problems "${library} includes ${folder}/ but does not link calidarix_${folder}")
    endif()
  endforeach()
  foreach(folder ${linked})
    if(NOT folder IN_LIST included)
      list(APPEND problems "${library} links calidarix_${folder} but includes nothing from ${folder}/")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The library links do not follow the includes:\n  ${text}")
endif()
message(STATUS "Every headless library links what it includes, and only libraries below it.")
