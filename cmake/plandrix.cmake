# One static library per folder below libs/: every .cpp beside its headers
# except the *_test.cpp files, which form the folder's one test program.
#
#   plandrix_library(doc DEPS plandrix::geom PUBLIC_DEPS nlohmann_json::nlohmann_json)
function(plandrix_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(sources "")
  set(tests "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cpp$")
      list(APPEND tests "${src}")
    else()
      list(APPEND sources "${src}")
    endif()
  endforeach()

  set(target plandrix_${name})
  if(NOT sources)
    # A folder of headers only (or not yet filled).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/libs")
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_DEPS})
    add_library(plandrix::${name} ALIAS ${target})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  add_library(plandrix::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/libs")
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})

  if(PLANDRIX_BUILD_TESTS AND tests)
    add_executable(${target}_test ${tests})
    target_compile_options(${target}_test PRIVATE -Wall -Wextra)
    target_compile_definitions(${target}_test PRIVATE
      PLANDRIX_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    target_link_libraries(${target}_test PRIVATE ${target} ${ARG_DEPS}
      ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target}_test DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
