# Installs the build into a temporary prefix, builds the tiny host against it with find_package,
# runs it, and reads the pkg-config file. Run by CTest: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGV}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/brenwick/host/serv_main.h include/brenwick/components/fyr_statistics.h
             include/brenwick/hub/ibrenwick.h lib/brenwick/brenwick.so lib/brenwick/lethrin.so
             lib/brenwick/lang/en-us/brenwick.txtui lib/cmake/Brenwick/BrenwickConfig.cmake
             lib/pkgconfig/brenwick.pc bin/brenwick-agent)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/host -B ${WORK_DIR}/host -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
run(${WORK_DIR}/host/tiny_host)
message(STATUS "${output}")

run(${prefix}/bin/brenwick-agent --version)
message(STATUS "${output}")

find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${PKG_CONFIG} --cflags brenwick)
string(STRIP "${output}" cflags)
if(NOT cflags MATCHES "-I.*/include/brenwick$")
  message(FATAL_ERROR "unexpected cflags: ${cflags}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
