// TKillDialog: "Kill Message By:", which asks whether the message's subject or its author goes
// on a kill list. Ends with cmYes (Subject), cmNo (From) or cmCancel.
#pragma once

#include "ui/Dialog.h"

class TKillDialog : public TDialog {
  public:
    TKillDialog();
};
