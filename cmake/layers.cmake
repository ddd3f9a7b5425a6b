# tirrow_layers(LIB...): the libraries from the bottom layer up. The
# configuration fails when one of them links a library named after it in the
# list, directly: each layer may use only the layers below it. Checked once the
# whole project is read, so a link added later anywhere is seen too.

function(_tirrow_check_layers)
  set(below)
  foreach(library ${ARGN})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${library} ${property})
      if(NOT links)
        continue()
      endif()
      foreach(link ${links})
        if(link IN_LIST ARGN AND NOT link IN_LIST below)
          message(FATAL_ERROR "${library} must not use ${link}: it may use only the libraries "
                              "below it (${below}). The layers are listed in CMakeLists.txt.")
        endif()
      endforeach()
    endforeach()
    list(APPEND below ${library})
  endforeach()
endfunction()

function(tirrow_layers)
  string(REPLACE ";" " " names "${ARGN}")
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _tirrow_check_layers ${names})")
endfunction()
