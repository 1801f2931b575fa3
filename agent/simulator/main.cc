// brenwick-agent: plays a scenario against the product in the substitute agent and prints what
// happened as it happens. See docs/scenarios.md.

#include <iostream>

#include "agent/simulator/command_line.h"

int main(int argc, char** argv) { return agent::RunCommandLine(argc, argv, std::cout, std::cerr); }
