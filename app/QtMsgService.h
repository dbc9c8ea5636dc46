#pragma once
// The message service of a real run: a QMessageBox with the Win32 style's
// buttons, icon and default button, answering the Win32 button id.
#include "platform/MsgService.h"

class QtMsgService : public MsgService {
public:
    int Show(const MsgRequest& request) override;
};
