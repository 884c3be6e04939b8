# Common flags for every target of ours, and the helpers that create modules and test executables.

function(velk_set_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
  if(VELK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # QT_NO_CAST_FROM_BYTEARRAY: where the string builder is not included, a byte array plus a
  # character would otherwise compile as pointer arithmetic on the array's implicit C string.
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
  velk_check_latin1_text(${target})
endfunction()

# Before anything of `target` compiles, its sources are checked for text beyond ASCII handed to a
# Latin-1 conversion (cmake/CheckLatin1Text.cmake): the compiler takes such text without a word.
function(velk_check_latin1_text target)
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.latin1-checked)
  # Our own headers and sources, as the target has them when the build is generated; not what
  # Qt's code generators write.
  set(ours "$<FILTER:$<TARGET_PROPERTY:${target},SOURCES>,INCLUDE,\\.(h|hpp|cpp)$>")
  set(ours "$<FILTER:${ours},EXCLUDE,_autogen/|^${CMAKE_BINARY_DIR}/>")
  file(GENERATE OUTPUT ${listed} CONTENT "$<JOIN:${ours},\n>\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES=${listed} -DBASE=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLatin1Text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/CheckLatin1Text.cmake ${listed} "${ours}"
    COMMAND_EXPAND_LISTS VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# Each test executable links the whole application library; with its debug information copied into
# every one, the build folder passed 14 GB and filled CI's disk. Their symbols stay, so a crash still
# names its functions; the sanitizers' reports keep their lines.
function(velk_strip_debug_information target)
  if(NOT VELK_SANITIZE AND NOT VELK_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# velk_add_module(NAME SOURCES ... LINK ...): a static library whose folder is its include root's child,
# so headers are included as <Module/Header.h>.
function(velk_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  velk_set_flags(${name})
endfunction()

# velk_add_loadable_module(NAME SOURCES ... LINK ...): a library that the application loads when it
# first needs it (Platform/BundledLibrary.h), installed beside the other such libraries.
include(GNUInstallDirs)
set(VELK_LOADABLE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/velk)
set(VELK_LOADABLE_MODULE_FULL_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/velk)
function(velk_add_loadable_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  velk_set_flags(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${VELK_LOADABLE_MODULE_DIR})
endfunction()

# What a test that makes web views needs to run as root on a machine without a GPU.
set(VELK_WEB_TEST_ENVIRONMENT
  "QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")

# velk_add_sanitizer_defaults(TARGET [WEB] [ASAN_OPTIONS OPTION ...]): in the sanitizer build, the
# test executable's leak suppressions for system libraries and its own address sanitizer options
# (ASAN_OPTIONS in the environment still overrides them one by one); WEB for one that makes web views.
function(velk_add_sanitizer_defaults target)
  cmake_parse_arguments(ARG "WEB" "" "ASAN_OPTIONS" ${ARGN})
  if(VELK_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/SanitizerDefaults.cpp)
    string(JOIN ":" options ${ARG_ASAN_OPTIONS})
    target_compile_definitions(${target} PRIVATE VELK_ASAN_DEFAULT_OPTIONS="${options}")
    if(ARG_WEB)
      target_compile_definitions(${target} PRIVATE VELK_WEB_TEST)
    endif()
  endif()
endfunction()

# velk_add_test_exe(NAME SOURCES ... LINK ... [GUI] [WEB] [WRAP xvfb|dbus|dbus-xvfb] [LABELS ...]
#                   [ASAN_OPTIONS ...]):
# one GoogleTest executable. Plain executables get one ctest entry per test; WRAP runs the whole
# executable under Xvfb or a private D-Bus session as a single ctest entry, labelled with the wrapper.
# WEB gives its tests the web view environment.
function(velk_add_test_exe name)
  cmake_parse_arguments(ARG "GUI;WEB" "WRAP;TIMEOUT" "SOURCES;LINK;LABELS;ASAN_OPTIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI OR ARG_WRAP MATCHES "xvfb")
    target_link_libraries(${name} PRIVATE VelkTestMainGui)
  else()
    target_link_libraries(${name} PRIVATE VelkTestMainCore)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} VelkTestSupport GTest::gtest GTest::gmock)
  velk_set_flags(${name})
  velk_strip_debug_information(${name})
  set(web)
  if(ARG_WEB)
    set(web WEB)
  endif()
  velk_add_sanitizer_defaults(${name} ${web} ASAN_OPTIONS ${ARG_ASAN_OPTIONS})
  if(ARG_WRAP)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/run-under-${ARG_WRAP} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_WRAP};${ARG_LABELS}" TIMEOUT 300)
    if(ARG_WEB)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VELK_WEB_TEST_ENVIRONMENT}")
    endif()
  else()
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 120)
    endif()
    set(properties TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
      list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    if(ARG_WEB)
      # One value for the discovery script, which would split a plain list into separate properties.
      string(REPLACE ";" "\\;" environment "${VELK_WEB_TEST_ENVIRONMENT}")
      list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    # The listing loads the whole executable, Qt and the web engine with it: on a loaded machine that
    # takes far longer than CMake's default of 5 s, and one listing that times out ends the whole
    # ctest run before any test.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 PROPERTIES ${properties})
  endif()
endfunction()
