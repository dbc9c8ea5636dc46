#pragma once
// The program's run, which main() calls: builds the real services (the host
// file system with its sandbox drive, the driver simulation, the message
// boxes, the master-password dialogs, the single-instance socket) and the
// application object, and runs it.
//
// With QVANTA_EXIT_AFTER_SHOW=1 in the environment (used by the start-up
// benchmark) it asks nothing (message boxes take their default answer,
// password questions are cancelled), writes "shown\n" to the standard output
// as soon as the main window has been shown and painted, and then exits the
// normal way.
int RunAdminApp(int argc, char** argv);
