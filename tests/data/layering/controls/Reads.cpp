// A control that reads the model: refused although the model lies below.
#include "controls/ControlBar.h"
#include "model/AdminDoc.h"
