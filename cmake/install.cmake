# What `cmake --install` puts where. The agent's folder (lib/brenwick) holds everything it loads and
# starts, as the build's bin folder does: the module, the stand-ins of the suite's libraries and
# programs, the string modules, the simulator and its library. bin/brenwick-agent links to the
# simulator there. The public headers go to include/brenwick; a CMake package and a pkg-config file
# describe them and the module's place.
include(CMakePackageConfigHelpers)

set_target_properties(brenwick-agent PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS brenwick lethrin tiberon orvane sorvick grisholm pemberly brenwick_agent brenwick-agent halvorn trenlow QEL Dunmere Zellock
  brenwick-shell-open
  LIBRARY DESTINATION ${BRENWICK_INSTALL_DIR}
  RUNTIME DESTINATION ${BRENWICK_INSTALL_DIR})
install(DIRECTORY ${BRENWICK_BIN_DIR}/lang DESTINATION ${BRENWICK_INSTALL_DIR})
if(NOT WIN32)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${BRENWICK_INSTALL_DIR}/brenwick-agent\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brenwick-agent\" SYMBOLIC)")
endif()

foreach(folder host components)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brenwick
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/hub/ibrenwick.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brenwick/hub)

install(TARGETS brenwick_interface EXPORT BrenwickTargets)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Brenwick)
install(EXPORT BrenwickTargets NAMESPACE Brenwick:: DESTINATION ${package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BrenwickConfig.cmake.in
  ${PROJECT_BINARY_DIR}/BrenwickConfig.cmake INSTALL_DESTINATION ${package_dir}
  PATH_VARS BRENWICK_INSTALL_DIR)
# Before 1.0 a minor version may change the interfaces.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BrenwickConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BrenwickConfig.cmake ${PROJECT_BINARY_DIR}/BrenwickConfigVersion.cmake
  DESTINATION ${package_dir})

# The prefix as seen from the file's own folder, so that the installed tree can move.
file(RELATIVE_PATH BRENWICK_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/brenwick.pc.in ${PROJECT_BINARY_DIR}/brenwick.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/brenwick.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
