#pragma once
// The program's per-user data folder: registry hives, the sandbox drive and
// the driver state live below it.
#include <QString>

// $QVANTA_HOME when set, else ~/.local/share/Quorvanta (the per-user data
// location). Created when missing; no trailing separator.
QString DataFolder();
