#pragma once
// The ids live in one header; this name stays for code written before it.
#include "platform/Resource.h"
