# Adds every sub-folder of the current folder that has a CMakeLists.txt, so that an area of
# tests, benchmarks or fuzz targets can be added without editing the list above it.
function(add_area_subdirectories)
  file(GLOB areas LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(area ${areas})
    if(IS_DIRECTORY ${area} AND EXISTS ${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
