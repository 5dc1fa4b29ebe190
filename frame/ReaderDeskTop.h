// TReaderDeskTop: the program's desktop, with the standard background.
#pragma once

#include "ui/DeskTop.h"

class TReaderDeskTop : public TDeskTop {
  public:
    using TDeskTop::TDeskTop;
};
