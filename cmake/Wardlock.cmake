# Shared compile settings for every Wardlock target.

# The programs' calls into their libraries are bound at start, before any
# secret is in memory: a lazy binding saves the vector registers on the stack,
# where the first call of a function just after a block was unsealed left the
# block's plaintext, unwiped.
add_link_options(LINKER:-z,now)

# Every build but Debug and the sanitizer builds is hardened as Debian builds
# its packages: the flags of dpkg-buildflags with hardening=+all (fortified
# calls, stack protector, format checks, relro, bind-now). The build type
# keeps its own -O and -g; fortify needs the optimiser, and the sanitizers
# check the same faults their own way.
option(WARDLOCK_HARDEN "Build with the hardening flags of Debian's packages (not Debug, not sanitized)" ON)
set(WARDLOCK_HARDENED OFF)
if(WARDLOCK_HARDEN AND NOT WARDLOCK_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(WARDLOCK_HARDENED ON)
  find_program(WARDLOCK_DPKG_BUILDFLAGS dpkg-buildflags)
  set(WARDLOCK_HARDEN_CPPFLAGS "-D_FORTIFY_SOURCE=2")
  set(WARDLOCK_HARDEN_CXXFLAGS "-fstack-protector-strong -Wformat -Werror=format-security")
  set(WARDLOCK_HARDEN_LDFLAGS "-Wl,-z,relro -Wl,-z,now")
  if(WARDLOCK_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
          ${WARDLOCK_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE WARDLOCK_HARDEN_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    separate_arguments(WARDLOCK_HARDEN_${kind} UNIX_COMMAND "${WARDLOCK_HARDEN_${kind}}")
    list(FILTER WARDLOCK_HARDEN_${kind} EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?)$")
  endforeach()
  # Debian's CFLAGS are its CXXFLAGS; the few C files take the same.
  add_compile_options(${WARDLOCK_HARDEN_CPPFLAGS} ${WARDLOCK_HARDEN_CXXFLAGS})
  add_link_options(${WARDLOCK_HARDEN_LDFLAGS})
  message(STATUS "Hardened: ${WARDLOCK_HARDEN_CPPFLAGS} ${WARDLOCK_HARDEN_CXXFLAGS} ${WARDLOCK_HARDEN_LDFLAGS}")
endif()

set(WARDLOCK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# WARDLOCK_SANITIZE=thread builds with ThreadSanitizer instead, for the code
# that runs on several threads.
if(WARDLOCK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(WARDLOCK_SANITIZE)
  add_compile_options(${WARDLOCK_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings on for our own targets; errors on warnings when asked (the test build asks).
function(wardlock_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(WARDLOCK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest program registered with CTest, one CTest entry per test.
# Usage: wardlock_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI] [LABEL label])
# A LABEL lets `ctest -L label` pick the program's tests out (or leave them out with -LE).
function(wardlock_test name)
  cmake_parse_arguments(ARG "GUI" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  wardlock_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock test_main)
  # One value per property: gtest_discover_tests splits a list value apart.
  set(gui_env "QT_QPA_PLATFORM=reset:")
  if(ARG_GUI)
    set(gui_env "QT_QPA_PLATFORM=set:offscreen")
  endif()
  set(label_property "")
  if(ARG_LABEL)
    set(label_property LABELS ${ARG_LABEL})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      ENVIRONMENT "WARDLOCK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
      ENVIRONMENT_MODIFICATION "${gui_env}"
      ${label_property}
    DISCOVERY_TIMEOUT 60)
endfunction()
