# Fails when a source of the model library (or the platform layer outside its qt/ folder) includes Qt.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/platform/*.h ${SOURCE_DIR}/src/platform/*.cpp
  ${SOURCE_DIR}/src/project/*.h ${SOURCE_DIR}/src/project/*.cpp
  ${SOURCE_DIR}/src/runoff/*.h ${SOURCE_DIR}/src/runoff/*.cpp
  ${SOURCE_DIR}/src/routing/*.h ${SOURCE_DIR}/src/routing/*.cpp)
foreach(source ${sources})
  if(source MATCHES "/(forms|qt)/")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
  if(lines)
    message(FATAL_ERROR "${source} includes Qt: ${lines}")
  endif()
endforeach()
