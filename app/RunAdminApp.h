#pragma once
// The program's run, which main() calls: builds the real services (the host
// file system with its sandbox drive, the driver simulation, the message
// boxes, the master-password and file dialogs, the keyboard, the
// single-instance socket) and the application object, and runs it. The
// application makes its own document template: the configuration document
// over the settings the main frame holds.
//
// With QVANTA_EXIT_AFTER_SHOW=1 in the environment (used by the start-up
// benchmark) it asks nothing (message boxes take their default answer,
// password questions and file dialogs are cancelled), writes "shown\n" to the standard output
// as soon as the main window has been shown and painted, and then exits the
// normal way.
int RunAdminApp(int argc, char** argv);
