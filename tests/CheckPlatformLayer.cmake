# Fails when a source of the platform layer (its qt/ folder included) includes anything above it:
# the model's folders or the user interface's.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/platform/*.h ${SOURCE_DIR}/src/platform/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"(project|runoff|routing|exchange|forms|reports|shell|editors|app)/")
  if(lines)
    message(FATAL_ERROR "${source} includes a layer above the platform: ${lines}")
  endif()
endforeach()
