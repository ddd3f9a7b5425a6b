# tirrow_forbid_sdl(TARGET): the configuration fails when TARGET links SDL,
# directly or through any library it links, at any depth. The check runs once
# the whole project is read, so a link added later in any CMakeLists.txt is
# seen too. A name counts as SDL when it holds "sdl" in any case: the imported
# targets (SDL2::SDL2, SDL2_ttf::SDL2_ttf, ...), a bare -lSDL2, a path to
# libSDL2.a, Emscripten's -sUSE_SDL=2.

# What TARGET links and hands on to whatever links it. A generator expression
# ($<LINK_ONLY:x>, $<$<CONFIG:Debug>:x>, ...) gives every name in it, so that
# whatever it may link is looked at.
function(_tirrow_link_items target out)
  set(items)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES LINK_OPTIONS INTERFACE_LINK_OPTIONS)
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    foreach(value ${values})
      if(value MATCHES "^\\$<")
        string(REGEX MATCHALL "[A-Za-z0-9_.+/=-]+(::[A-Za-z0-9_.+-]+)*" names "${value}")
        list(APPEND items ${names})
      else()
        list(APPEND items "${value}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

function(_tirrow_check_no_sdl target)
  set(seen)
  set(queue ${target})
  string(MAKE_C_IDENTIFIER "${target}" key)
  set(path_${key} ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    string(MAKE_C_IDENTIFIER "${current}" key)
    string(TOLOWER "${current}" lowered)
    if(lowered MATCHES "sdl")
      message(FATAL_ERROR "${target} must not link SDL, but links ${current} (${path_${key}}). "
                          "It is a library of its own that needs no window.")
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    set(next)
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND next ${aliased})
    endif()
    _tirrow_link_items(${current} items)
    list(APPEND next ${items})
    foreach(item ${next})
      string(MAKE_C_IDENTIFIER "${item}" item_key)
      if(NOT DEFINED path_${item_key})
        set(path_${item_key} "${path_${key}} -> ${item}")
      endif()
      list(APPEND queue "${item}")
    endforeach()
  endwhile()
endfunction()

function(tirrow_forbid_sdl target)
  # A deferred call reads its arguments when it runs, so the name goes in as text.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _tirrow_check_no_sdl [[${target}]])")
endfunction()
