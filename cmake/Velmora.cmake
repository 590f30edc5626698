# Targets and helpers shared by every folder's CMakeLists.txt.
#
# velmora_toolchain   INTERFACE: warnings and the sanitizer or fuzzer instrumentation; every
#                     target built here links it (the PCX plug-in only this one).
# velmora_settings    INTERFACE: velmora_toolchain, the source root as include folder, C++20,
#                     Qt's strictness macros; every target of the program and its tests links it.
#
# velmora_core_library(name src...)  logic library: Qt6::Core + Qt6::Gui only (a widget include
#                                    fails the build, see cmake/corefence).
# velmora_ui_library(name src...)    window library: adds Qt6::Widgets.
# velmora_test(name SOURCES .. LIBS .. [GUI] [LOGIC] [LEAKS] [NOQT] [WINDOWS])
#                                    a test program; logic tests join the logic_tests target,
#                                    the others gui_tests (WINDOWS: neither, labelled windows).
#                                    Every test runs with VELMORA_HALDEX naming the image
#                                    component, which is built before it.
# velmora_fuzz(name SOURCES .. LIBS .. [SEEDS dir])  libFuzzer target (clang + VELMORA_FUZZ
#                                       only), run for VELMORA_FUZZ_SECONDS by the test command,
#                                       starting from the files in SEEDS when given; joins the
#                                       fuzz_targets target.
# Each library names what it uses with target_link_libraries; nothing is gathered behind the
# folders' backs, so the order of add_subdirectory() does not matter.

set(VELMORA_STRICT_DEFS
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)

add_library(velmora_toolchain INTERFACE)
target_compile_options(velmora_toolchain INTERFACE -Wall -Wextra -Wshadow)
if(VELMORA_SANITIZE)
  target_compile_options(velmora_toolchain INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velmora_toolchain INTERFACE -fsanitize=address,undefined)
endif()
if(VELMORA_FUZZ)
  target_compile_options(velmora_toolchain INTERFACE
    -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  target_link_options(velmora_toolchain INTERFACE -fsanitize=address,undefined)
endif()

add_library(velmora_settings INTERFACE)
target_link_libraries(velmora_settings INTERFACE velmora_toolchain)
target_compile_features(velmora_settings INTERFACE cxx_std_20)
target_include_directories(velmora_settings INTERFACE ${PROJECT_SOURCE_DIR})
# Qt's strictness on every target: no implicit conversion of 8-bit text either way (each text
# says whether it is UTF-8, Latin-1 or a file name; a QByteArray hands out its bytes only through
# constData()), no narrowing in connections, no deprecated calls.
target_compile_definitions(velmora_settings INTERFACE ${VELMORA_STRICT_DEFS})

function(velmora_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC velmora_settings Qt6::Core Qt6::Gui)
  # The fence goes before Qt's include folders: see cmake/corefence.
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/corefence)
endfunction()

function(velmora_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC velmora_settings Qt6::Core Qt6::Gui Qt6::Widgets)
endfunction()

function(velmora_test name)
  cmake_parse_arguments(T "GUI;LOGIC;LEAKS;NOQT;WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_NOQT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_settings GTest::gtest GTest::gtest_main)
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_testmain)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # The component module is loaded at run time, not linked: building a test alone builds it too.
  add_dependencies(${name} haldex)
  set(env "QT_QPA_PLATFORM=offscreen"
          "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-home"
          "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state-home"
          "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home"
          "VELMORA_HALDEX=$<TARGET_FILE:haldex>")
  # Under the sanitizers, window tests look for leaks as well: a window or dialog left without
  # an owner shows up there.
  if(T_LEAKS OR T_GUI)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_WINDOWS)
    # Cross-built Windows checks: nothing of ours runs natively there.
    set_tests_properties(${name} PROPERTIES LABELS windows)
  elseif(T_LOGIC)
    set_tests_properties(${name} PROPERTIES LABELS logic)
    add_dependencies(logic_tests ${name})
  else()
    set_tests_properties(${name} PROPERTIES LABELS gui)
    add_dependencies(gui_tests ${name})
  endif()
endfunction()

function(velmora_fuzz name)
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} velmora_settings)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
  # A short run per target is part of the test command; the corpus stays in the build tree.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  # Seed files are only read: what the run finds goes into the corpus.
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${VELMORA_FUZZ_SECONDS} -rss_limit_mb=2048
    ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
