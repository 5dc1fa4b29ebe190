// TMyDeskTop: the program's desktop, with the standard background.
#pragma once

#include "DeskTop.h"

class TMyDeskTop : public TDeskTop {
  public:
    using TDeskTop::TDeskTop;
};
