# One static library per src/ folder. Sources are collected from the folder so that adding a
# file needs no edit here; main.cpp files belong to programs, not to the library.
function(kelvaro_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _src)
    # Folder whose subsystem is not built yet: an empty interface keeps the dependency chain intact.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  set_property(GLOBAL APPEND PROPERTY KELVARO_STATIC_LIBS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# The helpers of tests/common, compiled once for all test programs.
function(kelvaro_test_common)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/common/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/common/*.h)
  add_library(kelvaro_testcommon STATIC ${_src})
  target_link_libraries(kelvaro_testcommon PUBLIC kelvaro_all Qt6::Test)
  target_include_directories(kelvaro_testcommon PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(kelvaro_testcommon PRIVATE KELVARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# The settings and data locations of one test run: machine-wide (XDG_CONFIG_DIRS, where the
# program's machine-wide settings live), the user's, and the default database's, all in a folder of
# the test's own, so no test reads or writes this machine's or this user's.
function(kelvaro_test_home_env out name)
  set(_h ${CMAKE_BINARY_DIR}/test-homes/${name})
  file(MAKE_DIRECTORY ${_h})
  set(${out} "HOME=${_h};XDG_CONFIG_HOME=${_h}/config;XDG_CONFIG_DIRS=${_h}/xdg;XDG_DATA_HOME=${_h}/data;XDG_CACHE_HOME=${_h}/cache" PARENT_SCOPE)
endfunction()

# Every tests/<folder>/tst_*.cpp is one Qt Test program run by CTest on the offscreen platform.
function(kelvaro_tests folder)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_helper*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${folder}_${_n})
    add_executable(${_target} ${_t} ${_helpers})
    target_link_libraries(${_target} PRIVATE kelvaro_testcommon kelvaro_all Qt6::Test)
    target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${_target} PRIVATE
      KELVARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KELVARO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${folder}/${_n} COMMAND ${_target})
    kelvaro_test_home_env(_home ${_target})
    set_tests_properties(${folder}/${_n} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${_home}" TIMEOUT 600
      FIXTURES_REQUIRED kelvaro_settings_guard)
  endforeach()
endfunction()

# Modules register their statements, server procedures, database extensions and admin commands
# from static initialisers, so programs take every object of our libraries, not only those
# referenced by name.
function(kelvaro_whole_archive target)
  get_property(_libs GLOBAL PROPERTY KELVARO_STATIC_LIBS)
  set(_files)
  foreach(_l ${_libs})
    list(APPEND _files $<TARGET_FILE:${_l}>)
  endforeach()
  if(MSVC)
    foreach(_f ${_files})
      target_link_options(${target} INTERFACE "/WHOLEARCHIVE:${_f}")
    endforeach()
  else()
    target_link_options(${target} INTERFACE "LINKER:--whole-archive" ${_files} "LINKER:--no-whole-archive")
  endif()
endfunction()
