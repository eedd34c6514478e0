# Report templates that a first start puts into the documents folder. Each
# set is kept here under a plain name (its parts "head", "band"…, and ".keep"
# for the empty folder the report is written into) and goes out under the
# report folder and report name the programs look for, as
# "documents/<folder>/<report>.<part>".
set(KV_REPORT_SETS
  "pieces=Spec/Спецификация"
  "norms=Norms/Нормы"
  "measures=Table/Табель мер")

# Fills <files> with the template files and <names> with the matching paths
# under the defaults root.
function(kv_report_templates files names)
  set(_files)
  set(_names)
  foreach(_set IN LISTS KV_REPORT_SETS)
    string(REPLACE "=" ";" _pair "${_set}")
    list(GET _pair 0 _key)
    list(GET _pair 1 _report)
    file(GLOB _parts CONFIGURE_DEPENDS LIST_DIRECTORIES false
      "${CMAKE_SOURCE_DIR}/resources/reports/${_key}/*"
      "${CMAKE_SOURCE_DIR}/resources/reports/${_key}/.keep")
    list(REMOVE_DUPLICATES _parts)
    foreach(_part IN LISTS _parts)
      get_filename_component(_name "${_part}" NAME)
      if(_name STREQUAL ".keep")
        list(APPEND _names "documents/${_report}/.keep")
      else()
        list(APPEND _names "documents/${_report}.${_name}")
      endif()
      list(APPEND _files "${_part}")
    endforeach()
  endforeach()
  set(${files} "${_files}" PARENT_SCOPE)
  set(${names} "${_names}" PARENT_SCOPE)
endfunction()
