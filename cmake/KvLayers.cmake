# The libraries of the suite form layers without cycles. kv_check_link_cycles
# walks the link graph of every library target once all folders are added and
# stops the configuration (and so the build, which re-runs it) on a cycle;
# kv_check_includes adds a build step that fails when a library includes a
# header of a folder above it (KvCheckIncludes.cmake).

function(kv_check_includes)
  set(globs)
  foreach(folder platform tabulon geometry views settings draft interpreter operators model output masters
                 vuredaruzaz ladderon launcher administrator)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  set(stamp ${CMAKE_BINARY_DIR}/kv_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DKV_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DKV_STAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/KvCheckIncludes.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/KvCheckIncludes.cmake
    COMMENT "Checking the layer order of includes"
    VERBATIM)
  add_custom_target(kv_layer_check ALL DEPENDS ${stamp})
endfunction()

# Every target defined in dir and the folders below it.
function(_kv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _kv_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kv_check_link_cycles)
  _kv_targets_below(${CMAKE_SOURCE_DIR} all)
  set(libs)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND libs ${t})
    endif()
  endforeach()

  # Edges: the libraries of the suite a library links, directly.
  foreach(t ${libs})
    get_target_property(type ${t} TYPE)
    set(raw)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND raw ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND raw ${iface})
    endif()
    set(edges_${t})
    foreach(d ${raw})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
      if(d IN_LIST libs AND NOT d STREQUAL t)
        list(APPEND edges_${t} ${d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES edges_${t})
  endforeach()

  # Peel off libraries whose links all lead to peeled ones; what is left
  # holds a cycle.
  set(left ${libs})
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    set(keep)
    foreach(t ${left})
      set(open FALSE)
      foreach(d ${edges_${t}})
        if(d IN_LIST left)
          set(open TRUE)
          break()
        endif()
      endforeach()
      if(open)
        list(APPEND keep ${t})
      else()
        set(changed TRUE)
      endif()
    endforeach()
    set(left ${keep})
  endwhile()
  if(NOT left)
    return()
  endif()

  # Walk links inside what is left until a library repeats: that is the cycle.
  list(GET left 0 t)
  set(path)
  while(NOT t IN_LIST path)
    list(APPEND path ${t})
    foreach(d ${edges_${t}})
      if(d IN_LIST left)
        set(t ${d})
        break()
      endif()
    endforeach()
  endwhile()
  list(FIND path ${t} first)
  list(SUBLIST path ${first} -1 cycle)
  list(APPEND cycle ${t})
  list(JOIN cycle " -> " text)
  message(FATAL_ERROR "Library cycle: ${text}\n"
    "Libraries form layers (DESIGN.md, section 2): a lower library declares "
    "an interface where it needs something built above it.")
endfunction()
