# The dependencies of the Windows build. Debian ships them as Linux binaries, so they come from what a
# Debian package ships as sources or headers: GoogleTest built from its sources, nlohmann/json, CLI11,
# spdlog, fmt and FlatBuffers header-only. The registry needs no SQLite: Windows has a registry.
#
# The header-only libraries live in /usr/include among the Linux system headers, which must not reach
# the cross compiler; a folder of links exposes those libraries alone.
set(third_party_include ${PROJECT_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${third_party_include})
foreach(folder nlohmann CLI spdlog fmt flatbuffers)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/deps")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${third_party_include}/${folder} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(fmt::fmt INTERFACE IMPORTED)
add_library(spdlog::spdlog INTERFACE IMPORTED)
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11 fmt::fmt spdlog::spdlog)
  set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${third_party_include}
    INTERFACE_INCLUDE_DIRECTORIES ${third_party_include})
endforeach()
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_LINK_LIBRARIES fmt::fmt)

# GoogleTest from its sources (which name its targets GTest::gtest and so on), compiled with its own options rather than the project's warnings
# (a sub-folder starts with the options its parent folder has when it is added).
macro(brenwick_add_googletest)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest is missing: run scripts/deps")
  endif()
  get_directory_property(project_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${project_compile_options}")
endmacro()

# The modules the suite ships (the product, the stand-ins of its libraries and programs) carry the
# compiler's run-time libraries inside, as a plug-in must: the agent's folder holds no MinGW files. The
# agent, the simulator and the test programs share C++ objects across their own libraries, so they use
# one copy of the run-time libraries, copied next to them.
function(brenwick_self_contained)
  foreach(target ${ARGN})
    target_link_options(${target} PRIVATE -static)
  endforeach()
endfunction()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE libstdcxx_dll
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll OUTPUT_VARIABLE libgcc_dll
  OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(winpthread_dll libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)
file(COPY ${libstdcxx_dll} ${libgcc_dll} ${winpthread_dll} DESTINATION ${BRENWICK_BIN_DIR})
