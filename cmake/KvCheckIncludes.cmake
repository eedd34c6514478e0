# cmake -DKV_SOURCE_DIR=<root> [-DKV_STAMP=<file>] -P KvCheckIncludes.cmake
# Fails when a library includes a header of a folder above it: non-window
# code includes only its own and lower folders and never a window header
# (<folder>/ui/, tabulon/grid/); window code includes window headers of its
# own and lower folders only. Program folders stand above every library;
# tests, test mains, benchmarks and program entries (main.cpp) are not
# libraries and are left out.

cmake_minimum_required(VERSION 3.25)

set(KV_LAYERS platform tabulon geometry views settings draft interpreter operators model output masters)
set(KV_PROGRAM_FOLDERS vuredaruzaz ladderon launcher administrator)

# rank and window flag of a path relative to the root; rank -1 outside the layers.
function(_kv_layer_of path rank_out window_out)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  list(FIND KV_LAYERS "${folder}" rank)
  if(rank LESS 0 AND folder IN_LIST KV_PROGRAM_FOLDERS)
    list(LENGTH KV_LAYERS rank)
  endif()
  if(path MATCHES "^[^/]+/ui/" OR path MATCHES "^tabulon/grid/")
    set(${window_out} TRUE PARENT_SCOPE)
  else()
    set(${window_out} FALSE PARENT_SCOPE)
  endif()
  set(${rank_out} ${rank} PARENT_SCOPE)
endfunction()

set(globs)
foreach(folder ${KV_LAYERS} ${KV_PROGRAM_FOLDERS})
  list(APPEND globs ${KV_SOURCE_DIR}/${folder}/*.h ${KV_SOURCE_DIR}/${folder}/*.cpp)
endforeach()
file(GLOB_RECURSE files RELATIVE ${KV_SOURCE_DIR} ${globs})
list(FILTER files EXCLUDE REGEX "(^|/)(tests|testmain)/")
list(FILTER files EXCLUDE REGEX "^[^/]+/main\\.cpp$")

set(faults)
foreach(f ${files})
  _kv_layer_of("${f}" rank window)
  file(STRINGS ${KV_SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    _kv_layer_of("${header}" hrank hwindow)
    if(hrank LESS 0)
      continue()
    endif()
    if(NOT window AND hwindow)
      list(APPEND faults "${f}: window header ${header} in a non-window library")
    elseif((NOT window OR hwindow) AND hrank GREATER rank)
      list(APPEND faults "${f}: ${header} is in a folder above it")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN KV_LAYERS " -> " order)
  message(FATAL_ERROR "Layer order broken (DESIGN.md, section 2; lowest first: ${order}, "
    "then the window libraries, then the programs):\n  ${text}\n"
    "A lower library declares an interface where it needs something built above it.")
endif()
if(KV_STAMP)
  file(TOUCH ${KV_STAMP})
endif()
