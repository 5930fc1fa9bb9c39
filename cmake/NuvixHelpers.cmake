# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(nuvix_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# nuvix_test(NAME name SOURCES ... LIBS ... [CORE] [LABELS ...] [FIXTURES ...] [ENVIRONMENT VAR=value ...])
# One GoogleTest executable; its cases run as separate CTest tests. CORE: the program shows no
# widgets and runs on a QCoreApplication, which starts much faster (each case is a process).
function(nuvix_test)
  cmake_parse_arguments(T "CORE" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${T_NAME} PRIVATE nuvix_testmain_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE nuvix_testsupport GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The environment every test needs is set by the shared test main (tests/support/TestMain.cpp),
  # so a test binary behaves the same under CTest and when started by hand.
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()

# The environment of tests that run QtWebEngine: under the sanitizers its own libraries report a
# new/delete mismatch and leaks that are not ours, so those checks are off for them (every other
# test fails on a leak, see tests/support/TestRun.cpp).
set(NUVIX_WEBENGINE_TEST_ENV "ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0:detect_odr_violation=0")
# The environment of tests that talk to the desktop keyring over D-Bus: GIO's D-Bus thread may
# still hold a message when the process ends, suppressed by a frame inside GIO; the system
# libraries keep no frame pointers, so only the slow unwinder reaches that frame.
set(NUVIX_DBUS_TEST_ENV "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_odr_violation=0")
