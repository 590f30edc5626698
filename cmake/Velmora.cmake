# Helpers shared by every folder's CMakeLists.txt.
#
# velmora_core_library(name src...)  logic library: Qt6::Core + Qt6::Gui only.
# velmora_ui_library(name src...)    window library: adds Qt6::Widgets.
# velmora_cli_sources(src...)        files that register velmora-cli subcommands.
# velmora_test(name SOURCES .. LIBS .. [GUI] [LOGIC] [LEAKS])
# velmora_fuzz(name SOURCES .. LIBS ..)  libFuzzer target (clang + VELMORA_FUZZ only), run
#                                       for VELMORA_FUZZ_SECONDS by the test command.

set(VELMORA_STRICT_DEFS
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)

# With VELMORA_LENIENT (a developer's option while folders are half-written) a target whose
# sources are not all there yet is skipped with a warning instead of failing the configure.
function(_velmora_sources_missing out)
  set(missing "")
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      list(APPEND missing ${src})
    endif()
  endforeach()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

macro(_velmora_lenient_skip name)
  if(VELMORA_LENIENT)
    _velmora_sources_missing(_missing ${ARGN})
    if(_missing)
      message(WARNING "skipping ${name}: missing ${_missing}")
      return()
    endif()
  endif()
endmacro()

function(velmora_core_library name)
  _velmora_lenient_skip(${name} ${ARGN})
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The fence goes before Qt's include folders: see cmake/corefence.
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/corefence)
  target_compile_definitions(${name} PRIVATE ${VELMORA_STRICT_DEFS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_CORE_LIBS ${name})
endfunction()

function(velmora_ui_library name)
  _velmora_lenient_skip(${name} ${ARGN})
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY VELMORA_UI_LIBS ${name})
endfunction()

function(velmora_cli_sources)
  foreach(src ${ARGN})
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY VELMORA_CLI_SOURCES ${abs})
  endforeach()
endfunction()

function(velmora_test name)
  cmake_parse_arguments(T "GUI;LOGIC;LEAKS;NOQT" "" "SOURCES;LIBS" ${ARGN})
  _velmora_lenient_skip(${name} ${T_SOURCES})
  if(VELMORA_LENIENT)
    foreach(lib ${T_LIBS})
      if(lib MATCHES "^vm_" AND NOT TARGET ${lib})
        message(WARNING "skipping ${name}: no ${lib} yet")
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_NOQT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_testmain)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen"
          "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-home"
          "VELMORA_HALDEX=$<TARGET_FILE:haldex>")
  # Under the sanitizers, window tests look for leaks as well: a window or dialog left without
  # an owner shows up there.
  if(T_LEAKS OR T_GUI)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_LOGIC)
    set_tests_properties(${name} PROPERTIES LABELS logic)
    set_property(GLOBAL APPEND PROPERTY VELMORA_LOGIC_TESTS ${name})
  else()
    set_tests_properties(${name} PROPERTIES LABELS gui)
    set_property(GLOBAL APPEND PROPERTY VELMORA_GUI_TESTS ${name})
  endif()
endfunction()

function(velmora_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  _velmora_lenient_skip(${name} ${F_SOURCES})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZ_TARGETS ${name})
  # A short run per target is part of the test command; the corpus stays in the build tree.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${VELMORA_FUZZ_SECONDS} -rss_limit_mb=2048 ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
