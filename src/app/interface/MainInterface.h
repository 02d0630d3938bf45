#pragma once

namespace peregra {

// Starts Peregra: reads the command line and settings, runs the application loop with
// AppDelegate and loads the main interface. Returns the process's exit status.
int runApplication(int argc, char** argv);

}  // namespace peregra
