#pragma once
// The command line of brenwick-agent (see docs/scenarios.md), run in-process so that tests can drive
// it as a user would.

#include <ostream>

namespace agent {

// Answers the exit code (the kSimulation* codes of simulation.h; --help and --version answer 0).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& errors);

}  // namespace agent
