#pragma once
// The driver's check of the rule files it is told to apply: every ".QVD"
// file of the working folder must read as a whole rule file, and Default.QVD
// must be among them.
#include "platform/DriverSim.h"

class WinFs;

// fs must outlive the validator.
DriverSim::Validator MakeRuleFileValidator(const WinFs& fs);
