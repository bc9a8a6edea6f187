# Fails when a folder of the user interface includes one above it: the dialog kit (forms) stands
# below every window, and the reports, editors and exchange folders below the main window (shell),
# which includes them all.
function(check_folder folder forbidden)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "no sources under src/${folder}: the check would pass on nothing")
  endif()
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})/")
    if(lines)
      message(SEND_ERROR "${source} includes a folder above src/${folder}: ${lines}")
    endif()
  endforeach()
endfunction()

check_folder(forms "reports|editors|exchange|shell|app")
foreach(folder reports editors exchange)
  check_folder(${folder} "shell|app")
endforeach()
