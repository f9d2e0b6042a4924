cmake_minimum_required(VERSION 3.20)
# Checks that the project's top folders ("rooms") include one another only one way: each room
# may include the rooms listed for it and nothing else, so that a new include that would tie
# two rooms together fails the tests instead of growing a cycle unnoticed.
#   cmake -DROOT=<source folder> -P CheckRooms.cmake
# The rows: a room, then the rooms it may include. A room not listed may include nothing of
# the others' (tests, fuzz targets and benchmarks are listed with what they reach).
set(rooms
  "platform:"
  "protocol:platform"
  "engine:platform,protocol"
  "movie:engine,platform"
  "files:engine,platform"
  "imaged:protocol,platform"
  "frontend:engine,files,platform"
  "desktop:frontend,engine,files,platform"
  "control:frontend,engine,files,platform"
  "console:frontend,engine,files,platform"
  "samples:engine,files,platform"
  "artwork:engine,platform"
  "testkit:engine,movie,files,protocol,platform"
  "bench:testkit,control,frontend,desktop,console,engine,movie,files,protocol,platform"
  "fuzz:control,desktop,frontend,files,imaged,engine,movie,protocol,platform"
  "tests:testkit,control,desktop,frontend,console,files,imaged,engine,movie,protocol,platform")

set(known "")
foreach(row IN LISTS rooms)
  string(REPLACE ":" ";" parts "${row}")
  list(GET parts 0 room)
  list(APPEND known ${room})
endforeach()

set(faults 0)
foreach(row IN LISTS rooms)
  string(REPLACE ":" ";" parts "${row}")
  list(GET parts 0 room)
  list(LENGTH parts n)
  set(allowed "")
  if(n GREATER 1)
    list(GET parts 1 allowedText)
    string(REPLACE "," ";" allowed "${allowedText}")
  endif()
  file(GLOB_RECURSE sources "${ROOT}/${room}/*.h" "${ROOT}/${room}/*.c" "${ROOT}/${room}/*.cpp"
       "${ROOT}/${room}/*.def")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      if(target STREQUAL room)
        continue()
      endif()
      list(FIND known ${target} isRoom)
      if(isRoom EQUAL -1)
        continue()
      endif()
      list(FIND allowed ${target} isAllowed)
      if(isAllowed EQUAL -1)
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        message(SEND_ERROR "${shown}: ${room}/ may not include ${target}/ (${line})")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the rooms the wrong way")
endif()
message(STATUS "every room includes only the rooms below it")
